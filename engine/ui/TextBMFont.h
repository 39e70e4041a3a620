#pragma once

#include "ui/Widget.h"

#include <string>

namespace kaze {

class Label;

namespace ui {

// Text in a bitmap font, one label. Text set before the font file is kept and shown once the
// font arrives. While ignore-size is on the widget takes the size of its text; off, the text is
// stretched to the widget's size. Created by class name as "TextBMFont".
class TextBMFont : public Widget
{
public:
    // A new autoreleased bitmap-font text without a font; null when its init fails.
    static TextBMFont* create();

    std::string getDescription() const override;

    // Takes the bitmap font of that file and shows the kept text in it. An empty name changes
    // nothing.
    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return _fntFileName; }
    // Keeps the text; shown only once there is a font.
    void setString(const std::string& text);
    const std::string& getString() const { return _stringValue; }

    // The label and the size of its text.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    TextBMFont();

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    Label* _labelBMFontRenderer = nullptr;
    bool _fntFileHasInit = false;
    std::string _fntFileName;
    std::string _stringValue;
    bool _needsFitting = true;
};

} // namespace ui
} // namespace kaze
