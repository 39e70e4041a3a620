#pragma once

#include "base/Types.h"
#include "ui/Widget.h"

#include <string>

namespace kaze {

class Label;

namespace ui {

// Text in a TrueType file or a system font, drawn by one label. While ignore-size is on the
// widget takes the size of its text; off, the text wraps inside the widget's size and is
// stretched to it. With touch-scale on (and touch handling on) the text grows by 0.5 while
// pressed. Created by class name as "Text"; its description is "Label".
class Text : public Widget
{
public:
    // A new autoreleased text widget without text; null when its init fails.
    static Text* create();

    std::string getDescription() const override;

    void setString(const std::string& text);
    const std::string& getString() const;
    // The name of an existing file makes the text a TrueType label of that file at the stored
    // size; any other name is a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }

    // The area the text wraps in, in whole points (fractions dropped).
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;

    // Grow the text while pressed.
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    // The label and the size of its text.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    Text();

    // Widget init with the text in that font; for a new text widget, in place of init.
    virtual bool initWithString(const std::string& text, const std::string& fontName, int fontSize);

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    // The content size follows the label's new text; the label is fitted before the next draw.
    void labelChanged();
    // Gives the label this scale, mirrored along the flipped axes.
    void setLabelScale(float scaleX, float scaleY);

    bool _touchScaleChangeEnabled = false;
    // The label's fitted scale, which the normal look gives back.
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    // Added to the fitted scale while pressed.
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _needsFitting = true;
    bool _isTrueType = false;
};

} // namespace ui
} // namespace kaze
