#pragma once

#include "base/Types.h"
#include "math/Rect.h"
#include "ui/Widget.h"

#include <string>

namespace kaze {

class Label;

namespace ui {

// A push button with three images, normal, pressed and disabled, each drawn by a renderer of
// its own (plain sprites, or nine-slice sprites with scale-9 on), and a title label centred on
// it. Touches and the touch events come from the widget base, which switches the look. A
// button without a pressed image shows its normal image zoomed by 0.1 while pressed, or grey
// with scale-9 on. Touch handling is on from the start. Created by class name as "Button".
class Button : public Widget
{
public:
    // A new autoreleased button without images; null when its init fails.
    static Button* create();

    std::string getDescription() const override;

    // ---- Images ------------------------------------------------------------------------------
    // The three loads below, in that order, with one source.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureSource source = TextureSource::LOCAL_FILE);
    // Shows the image in that state. An empty name changes nothing; a name that finds no image
    // still counts as loaded. The normal image gives the button its size while ignore-size is on.
    void loadTextureNormal(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTexturePressed(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadTextureDisabled(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    // Switches every renderer to nine-slice sprites (true) or plain sprites and loads the images
    // again. Scale-9 forces ignore-size off; turning it off gives back the earlier setting.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // While scale-9 is on a request to turn ignore-size on is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;

    // The same insets for the three images.
    void setCapInsets(const Rect& capInsets);
    // Kept for the state's image; they take effect while scale-9 is on.
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _states[NORMAL].capInsets; }
    const Rect& getCapInsetsPressedRenderer() const { return _states[PRESSED].capInsets; }
    const Rect& getCapInsetsDisabledRenderer() const { return _states[DISABLED].capInsets; }

    // With a pressed image, zoom between the two images (0.05 s) instead of swapping them.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }

    // ---- Title -------------------------------------------------------------------------------
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const;
    // Truncated to whole points, in the title's current kind of font.
    void setTitleFontSize(float size);
    int getTitleFontSize() const { return _fontSize; }
    // The name of an existing file makes the title a TrueType label of that file at the stored
    // size; any other name is a system font.
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return _fontName; }
    Label* getTitleRenderer() const { return _titleRenderer; }

    // ---- Renderers ---------------------------------------------------------------------------
    // The renderer of the current look: normal or pressed while bright, disabled while not;
    // null while the look is being rebuilt.
    Node* getVirtualRenderer() override;
    // The normal image's size.
    Size getVirtualRendererSize() const override;
    Node* getNormalRenderer() const { return _states[NORMAL].renderer; }
    Node* getPressedRenderer() const { return _states[PRESSED].renderer; }
    Node* getDisabledRenderer() const { return _states[DISABLED].renderer; }

protected:
    Button();

    // Widget init with the three images loaded from `source`; for a new button, in place of init.
    virtual bool initWithTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureSource source = TextureSource::LOCAL_FILE);

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    enum StateIndex { NORMAL = 0, PRESSED = 1, DISABLED = 2, STATE_COUNT = 3 };

    // One image of the button and what fitting it keeps.
    struct State
    {
        Node* renderer = nullptr;
        std::string name;
        TextureSource source = TextureSource::LOCAL_FILE;
        Rect capInsets;
        Size textureSize;
        // The scale that fits the renderer to the content size.
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        bool loaded = false;
        bool needsFitting = true;
    };

    void loadTexture(StateIndex index, const std::string& name, TextureSource source);
    void setStateCapInsets(StateIndex index, const Rect& capInsets);
    void fitRenderer(StateIndex index);
    void addRenderers();
    void setRendererScale(StateIndex index, float scaleX, float scaleY);
    void showOnly(bool normal, bool pressed, bool disabled);

    State _states[STATE_COUNT];
    Label* _titleRenderer = nullptr;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    bool _titleIsTrueType = false;
};

} // namespace ui
} // namespace kaze
