#pragma once

#include "ui/Widget.h"

#include <string>

namespace kaze {

class Label;

namespace ui {

// Text drawn from a character-map image of fixed-size cells, one label. While ignore-size is on
// the widget takes the size of its text; off, the text is stretched to the widget's size.
// Created by class name as "TextAtlas".
class TextAtlas : public Widget
{
public:
    // A new autoreleased text atlas without a character map; null when its init fails.
    static TextAtlas* create();

    std::string getDescription() const override;

    // Shows `stringValue` from the character map `charMapFile`, cut into cells of itemWidth x
    // itemHeight points whose first cell is the character of the first byte of
    // `startCharMap` (0 for an empty text).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    const std::string& getStringValue() const { return _stringValue; }
    const std::string& getCharMapFileName() const { return _charMapFileName; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    const std::string& getStartCharMap() const { return _startCharMap; }

    // The label and the size of its text.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    TextAtlas();

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    Label* _labelAtlasRenderer = nullptr;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _needsFitting = true;
};

} // namespace ui
} // namespace kaze
