/*
 * Makes, loads and sizes the node that draws a leaf widget: a nine-slice sprite when scale-9 is
 * on, else a plain sprite. The caller makes the node with makeRenderer, fills it with
 * loadRenderer, then fits it to the content size and centres it. The scale-9 flag passed to
 * loadRenderer must match the kind of node made, since the node is cast without a type check.
 * Float sizes are turned into whole numbers, with out-of-range cases clamped, and label fonts are
 * set as TrueType or system fonts.
 */
#include "ui/internal/LeafRenderers.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "extensions/Scale9Sprite.h"
#include "platform/FileUtils.h"

namespace kaze::ui::leaf {

using extension::Scale9Sprite;

Node* makeRenderer(bool scale9)
{
    if (scale9)
        return Scale9Sprite::create();
    return Sprite::create();
}

void loadRenderer(Node* renderer, bool scale9, const std::string& name, Widget::TextureSource source,
                  const Rect& capInsets)
{
    if (scale9) {
        auto* nine = static_cast<Scale9Sprite*>(renderer);
        if (source == Widget::TextureSource::LOCAL_FILE)
            nine->initWithFile(name);
        else if (source == Widget::TextureSource::SPRITE_FRAME)
            nine->initWithSpriteFrameName(name);
        else
            return;
        // Reached only after a file or frame was loaded; an unknown source returns before the
        // insets are touched.
        nine->setCapInsets(capInsets);
        return;
    }
    auto* sprite = static_cast<Sprite*>(renderer);
    if (source == Widget::TextureSource::LOCAL_FILE)
        sprite->setTextureWithFile(name);
    else if (source == Widget::TextureSource::SPRITE_FRAME)
        sprite->setSpriteFrameWithName(name);
}

bool scaleToFit(Node* renderer, const Size& image, const Size& content)
{
    if (image.width <= 0.0f || image.height <= 0.0f) {
        renderer->setScale(1.0f);
        return false;
    }
    // Example: a 50x20 image in 100x40 content gets scale 2 on both axes; each side scales on its
    // own, so the aspect can change.
    renderer->setScaleX(content.width / image.width);
    renderer->setScaleY(content.height / image.height);
    return true;
}

void fitByOwnSize(Node* renderer, bool ignoreSize, const Size& content)
{
    if (ignoreSize)
        renderer->setScale(1.0f);
    else if (!scaleToFit(renderer, renderer->getContentSize(), content))
        return;
    renderer->setPosition(centreOf(content));
}

unsigned int wholePoints(float size)
{
    constexpr float kLargest = 4294967040.0f; // the largest float below 2^32
    // Written negated so NaN, zero and negatives all give 0; casting a negative or too-large float
    // to unsigned would be undefined.
    if (!(size > 0.0f))
        return 0;
    return size >= kLargest ? 4294967040u : static_cast<unsigned int>(size);
}

int wholeFontSize(float size)
{
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    // NaN is the only value unequal to itself. Example: -3.9 gives -3 and 12.7 gives 12.
    if (!(size == size))
        return 0;
    if (size >= kLimit)
        return 2147483520;
    if (size <= -kLimit)
        return -2147483520;
    return static_cast<int>(size);
}

Sprite* asSprite(Node* renderer)
{
    return dynamic_cast<Sprite*>(renderer);
}

void setCapInsets(Node* renderer, const Rect& capInsets)
{
    if (auto* nine = dynamic_cast<Scale9Sprite*>(renderer))
        nine->setCapInsets(capInsets);
}

void setPreferredSize(Node* renderer, const Size& size)
{
    if (auto* nine = dynamic_cast<Scale9Sprite*>(renderer))
        nine->setPreferredSize(size);
}

Vec2 centreOf(const Size& content)
{
    return Vec2(content.width * 0.5f, content.height * 0.5f);
}

void switchIgnoreSize(Widget* widget, bool scale9, bool& previousIgnoreSize)
{
    if (scale9) {
        // Read before forcing it off; otherwise the saved value would always be false.
        const bool before = widget->isIgnoreContentAdaptWithSize();
        widget->ignoreContentAdaptWithSize(false);
        previousIgnoreSize = before;
    } else {
        widget->ignoreContentAdaptWithSize(previousIgnoreSize);
    }
}

FontKind applyFontName(Label* label, const std::string& name, int size)
{
    // A name that exists as a file is taken as a TrueType font; the config is copied so its other
    // fields stay as they were.
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = label->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = size;
        label->setTTFConfig(config);
        return FontKind::TRUE_TYPE;
    }
    label->setSystemFontName(name);
    return FontKind::SYSTEM;
}

void applyFontSize(Label* label, FontKind kind, float size)
{
    if (kind == FontKind::TRUE_TYPE) {
        TTFConfig config = label->getTTFConfig();
        config.fontSize = wholeFontSize(size);
        label->setTTFConfig(config);
    } else {
        label->setSystemFontSize(size);
    }
}

} // namespace kaze::ui::leaf
