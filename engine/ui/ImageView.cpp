/*
 * A single-image widget whose renderer is rebuilt whenever scale-9 is toggled: setScale9Enabled
 * swaps the node, reloads the stored file and source, and reapplies the cap insets. loadTexture
 * records the file for those reloads and flags the renderer, and adaptRenderers fits it on the
 * next pass, scaling a plain sprite but cutting a nine-slice one to size.
 */
#include "ui/ImageView.h"

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/internal/LeafRenderers.h"

namespace kaze::ui {

namespace {

Ref* createImageView()
{
    return ImageView::create();
}

const ObjectFactory::TypeEntry g_imageViewEntry("ImageView", &createImageView);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

ImageView* ImageView::create()
{
    return leaf::initialised(new ImageView());
}

ImageView::ImageView() = default;

bool ImageView::init()
{
    if (!Widget::init())
        return false;
    _imageTexType = TextureSource::LOCAL_FILE;
    return true;
}

bool ImageView::initWithTexture(const std::string& name, TextureSource source)
{
    // Widget::init rather than init, so the source reset there is skipped; loadTexture sets the
    // source unless the name is empty.
    if (!Widget::init())
        return false;
    loadTexture(name, source);
    return true;
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

void ImageView::initRenderer()
{
    _imageRenderer = Sprite::create();
    addProtectedChildWithTag(_imageRenderer, kRendererZ, kRendererTag);
}

void ImageView::loadTexture(const std::string& name, TextureSource source)
{
    if (name.empty())
        return;
    _textureFile = name;
    _imageTexType = source;
    leaf::loadRenderer(_imageRenderer, _scale9Enabled, name, source, _capInsets);
    _imageTextureSize = _imageRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _needsFitting = true;
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (enabled == _scale9Enabled)
        return;
    _scale9Enabled = enabled;
    // The old renderer is dropped before the new kind is made, then the stored image loads into
    // it; an empty stored name leaves it blank.
    removeProtectedChild(_imageRenderer, true);
    _imageRenderer = leaf::makeRenderer(enabled);
    loadTexture(_textureFile, _imageTexType);
    addProtectedChildWithTag(_imageRenderer, kRendererZ, kRendererTag);
    leaf::switchIgnoreSize(this, enabled, _prevIgnoreSize);
    // Insets go to the new renderer last, once it holds its image.
    setCapInsets(_capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    if (_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    // The last accepted request, which turning scale-9 off gives back.
    _prevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    if (_scale9Enabled)
        leaf::setCapInsets(_imageRenderer, capInsets);
}

void ImageView::updateFlippedX()
{
    if (_scale9Enabled)
        _imageRenderer->setScaleX(_flippedX ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(_imageRenderer)->setFlippedX(_flippedX);
}

void ImageView::updateFlippedY()
{
    if (_scale9Enabled)
        _imageRenderer->setScaleY(_flippedY ? -1.0f : 1.0f);
    else
        static_cast<Sprite*>(_imageRenderer)->setFlippedY(_flippedY);
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    _needsFitting = true;
}

void ImageView::adaptRenderers()
{
    if (!_needsFitting)
        return;
    _needsFitting = false;
    if (!_scale9Enabled) {
        leaf::fitByOwnSize(_imageRenderer, _ignoreSize, _contentSize);
        return;
    }
    // A nine-slice image is never scaled: it is cut to the size instead.
    if (!_ignoreSize)
        leaf::setPreferredSize(_imageRenderer, _contentSize);
    _imageRenderer->setPosition(leaf::centreOf(_contentSize));
}

Widget* ImageView::createCloneInstance()
{
    return create();
}

void ImageView::copySpecialProperties(Widget* model)
{
    auto* view = dynamic_cast<ImageView*>(model);
    if (!view)
        return;
    setScale9Enabled(view->_scale9Enabled);
    // After the switch, which takes the setting from the clone's own ignore-size flag, already
    // copied from the model's current one.
    _prevIgnoreSize = view->_prevIgnoreSize;
    // Loaded again: the switch above reloaded the clone's own stored file, not the model's.
    loadTexture(view->_textureFile, view->_imageTexType);
    setCapInsets(view->_capInsets);
}

} // namespace kaze::ui
