#pragma once

#include "math/Rect.h"
#include "ui/Widget.h"

#include <functional>
#include <string>

namespace kaze {

class Sprite;

namespace ui {

// Picks a whole percent from 0 to 100 with a ball dragged along a bar. The bar (the track),
// the progress bar (the share filled, drawn over the bar from its left end) and the ball with
// its normal, pressed and disabled images draw it. Only the ball can be grabbed; grabbing and
// every move of the finger put the ball under it and tell the listeners the percent. Touch
// handling is on from the start. Created by class name as "Slider".
class Slider : public Widget
{
public:
    enum class EventType : int { PERCENT_CHANGED = 0 };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;
    // The older listener: a member function of a target object.
    using EventSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased slider at 0 percent, without images; null when its init fails.
    static Slider* create();

    std::string getDescription() const override;

    // ---- Images ------------------------------------------------------------------------------
    // The track; while ignore-size is on the slider takes its size. An empty name changes
    // nothing, here and below. Loads apply no cap insets.
    void loadBarTexture(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadProgressBarTexture(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    // The three ball loads below, in that order, with one source.
    void loadBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureSource source = TextureSource::LOCAL_FILE);
    void loadBallTextureNormal(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadBallTexturePressed(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);
    void loadBallTextureDisabled(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    // Switches the bar and the progress bar to nine-slice sprites (true) or plain sprites and
    // loads them again. Scale-9 forces ignore-size off; turning it off gives back the earlier
    // setting.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // While scale-9 is on a request to turn ignore-size on is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // Kept; they take effect while scale-9 is on.
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetsProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // ---- Percent -----------------------------------------------------------------------------
    // Keeps the percent, clamped to 0..100, and moves the ball and the progress bar to it.
    // Tells no listener.
    void setPercent(int percent);
    int getPercent() const { return _percent; }

    // Called first with each percent a touch sets: selector on target. Not retained.
    void setEventTarget(Ref* target, EventSelector selector)
    {
        _eventTarget = target;
        _eventSelector = selector;
    }
    // Called second.
    void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }

    // ---- Touches -----------------------------------------------------------------------------
    // Only the normal ball's rectangle is hit.
    bool hitTest(const Vec2& worldPoint) const override;
    // A grab of the ball sets the percent under it.
    bool onTouchBegan(Touch* touch, Event* event) override;
    // Every move sets the percent under the finger and tells the listeners, without the
    // widget's own move handling.
    void onTouchMoved(Touch* touch, Event* event) override;

    // The track's renderer and its size.
    Node* getVirtualRenderer() override { return _barRenderer; }
    Size getVirtualRendererSize() const override;
    // The node that carries the ball images; its position is the ball's.
    Node* getBallRenderer() const { return _slidBallRenderer; }

protected:
    Slider();

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    // The percent at a point of the slider's space: the share of the bar left of it, truncated
    // and clamped to 0..100; the stored percent while the bar has no length.
    int percentAt(const Vec2& worldPoint) const;
    void percentChangedEvent();
    void showBall(bool normal, bool pressed, bool disabled);
    void loadBall(Sprite* ball, std::string& storedName, TextureSource& storedSource, const std::string& name,
                  TextureSource source);
    void fitBar();
    void fitProgressBar();
    void addBars();

    Node* _barRenderer = nullptr;
    Node* _progressBarRenderer = nullptr;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    int _percent = 0;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    Ref* _eventTarget = nullptr; // not retained
    EventSelector _eventSelector = nullptr;
    EventCallback _eventCallback;
    TextureSource _barTexType = TextureSource::LOCAL_FILE;
    TextureSource _progressBarTexType = TextureSource::LOCAL_FILE;
    TextureSource _ballNTexType = TextureSource::LOCAL_FILE;
    TextureSource _ballPTexType = TextureSource::LOCAL_FILE;
    TextureSource _ballDTexType = TextureSource::LOCAL_FILE;
    bool _barNeedsFitting = true;
    bool _progressBarNeedsFitting = true;
};

} // namespace ui
} // namespace kaze
