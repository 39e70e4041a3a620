#pragma once

#include "math/Rect.h"
#include "ui/Widget.h"

#include <string>

namespace kaze {
namespace ui {

// A progress bar from 0 to 100 percent that fills from its left or its right end: a plain
// sprite whose image is cut to the share shown, or a nine-slice sprite cut to that width. No
// events; touch handling stays off until asked for. Created by class name as "LoadingBar".
class LoadingBar : public Widget
{
public:
    enum class Direction : int { LEFT = 0, RIGHT = 1 };

    // A new autoreleased bar at 100 percent, without an image; null when its init fails.
    static LoadingBar* create();

    std::string getDescription() const override;

    // Shows the image, fitted at once and cut to the stored percent. An empty name changes
    // nothing; while ignore-size is on the widget takes the image's size.
    void loadTexture(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    // The end the bar grows from; the bar is placed and mirrored at once.
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // Keeps and shows a share from 0 to 100; other values change nothing. A value set before
    // the bar has an image or a size shows once it has.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    // Switches the renderer to a nine-slice sprite (true) or a plain sprite and loads the image
    // again. Scale-9 forces ignore-size off; turning it off gives back the earlier setting.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // While scale-9 is on a request to turn ignore-size on is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // Kept; they take effect while scale-9 is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // The bar's renderer and the size of the image last loaded.
    Node* getVirtualRenderer() override { return _barRenderer; }
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }

protected:
    LoadingBar();

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    // Anchors, mirrors and places the renderer at the end the bar grows from.
    void placeAtDirection();
    // Fits the renderer to the content size, then shows the stored percent.
    void fitBar();
    // Cuts the renderer to the stored percent.
    void showPercent();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    // The bar's full width, set by fitting.
    float _totalLength = 0.0f;
    Node* _barRenderer = nullptr;
    TextureSource _renderBarTexType = TextureSource::LOCAL_FILE;
    Size _barRendererTextureSize;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    std::string _textureFile;
    bool _needsFitting = true;
};

} // namespace ui
} // namespace kaze
