#pragma once

#include "2d/AtlasNode.h"

#include <string>

namespace kaze {

// Shows a byte string as one tile per byte of a character-map texture whose first cell is
// `startChar` (the Director's statistics labels).
class LabelAtlas : public AtlasNode
{
public:
    // An empty label. Autoreleased.
    static LabelAtlas* create();
    // Autoreleased; null when the texture is null or an item size is not above 0.
    static LabelAtlas* create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                              int startChar);

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

private:
    std::string _string;
    int _mapStartChar = 0;
};

} // namespace kaze
