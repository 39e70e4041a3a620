#pragma once

#include "math/Rect.h"
#include "ui/Widget.h"

#include <string>

namespace kaze {
namespace ui {

// One image, as a plain sprite stretched to the widget's size or, with scale-9 on, as a
// nine-slice sprite whose borders keep their pixels. No looks or events of its own; touch
// handling stays off until asked for. Created by class name as "ImageView".
class ImageView : public Widget
{
public:
    // A new autoreleased image view without an image; null when its init fails.
    static ImageView* create();

    bool init() override;
    std::string getDescription() const override;

    // Shows the image. An empty name changes nothing; while ignore-size is on the widget takes
    // the image's size.
    void loadTexture(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    // Switches the renderer to a nine-slice sprite (true) or a plain sprite and loads the image
    // again. Scale-9 forces ignore-size off; turning it off gives back the earlier setting.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // While scale-9 is on a request to turn ignore-size on is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // Kept; they take effect while scale-9 is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    // The image's renderer and the size of the image last loaded.
    Node* getVirtualRenderer() override { return _imageRenderer; }
    Size getVirtualRendererSize() const override { return _imageTextureSize; }

protected:
    ImageView();

    // Widget init with the image loaded; for a new image view, in place of init.
    virtual bool initWithTexture(const std::string& name, TextureSource source = TextureSource::LOCAL_FILE);

    void initRenderer() override;
    void onSizeChanged() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Node* _imageRenderer = nullptr;
    std::string _textureFile;
    TextureSource _imageTexType = TextureSource::LOCAL_FILE;
    Size _imageTextureSize;
    bool _needsFitting = true;
};

} // namespace ui
} // namespace kaze
