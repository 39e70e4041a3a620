#pragma once

// Steps that the leaf widgets share to make, load and fit their renderer nodes. A renderer is
// either a plain sprite or, with scale-9 on, a nine-slice sprite; the widget knows which.

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/Widget.h"

#include <string>

namespace kaze {

class Label;
class Node;
class Sprite;

namespace ui::leaf {

// A new empty renderer of the kind: a nine-slice sprite for scale-9, else a plain sprite.
Node* makeRenderer(bool scale9);

// Loads the image into the renderer: a nine-slice sprite is initialised again from the file or
// frame and gets `capInsets`; a plain sprite takes the file or frame. Other sources load
// nothing.
void loadRenderer(Node* renderer, bool scale9, const std::string& name, Widget::TextureSource source,
                  const Rect& capInsets);

// Stretches a renderer whose image is `image` big to fill `content`. False, with the scale
// reset to 1, when the image has a side that is not above 0: there is nothing to stretch.
bool scaleToFit(Node* renderer, const Size& image, const Size& content);

// Fits a renderer by its own content size: scale 1 while ignore-size is on, else stretched to
// the content size (left at scale 1, and not moved, when it has a side not above 0); then it
// is centred.
void fitByOwnSize(Node* renderer, bool ignoreSize, const Size& content);

// A size in whole points for a text area: fractions dropped, negative sizes 0.
unsigned int wholePoints(float size);

// A font size in whole points, truncated toward zero: sizes an int cannot hold, and NaN, are
// brought into its range (NaN to 0) rather than converted with undefined results.
int wholeFontSize(float size);

// The renderer as a plain sprite, or null when it is a nine-slice sprite.
Sprite* asSprite(Node* renderer);

// Sets the cap insets of a nine-slice renderer; nothing for a plain sprite.
void setCapInsets(Node* renderer, const Rect& capInsets);
// Sets the preferred size of a nine-slice renderer; nothing for a plain sprite.
void setPreferredSize(Node* renderer, const Size& size);

// The middle of a content rectangle, where most renderers sit.
Vec2 centreOf(const Size& content);

// The kinds of font a text widget keeps.
enum class FontKind : int { SYSTEM = 0, TRUE_TYPE = 1 };

// Gives the label the font of that name: the TrueType file at `size` when the file utilities
// find it, else the system font of that name. The kind it became.
FontKind applyFontName(Label* label, const std::string& name, int size);
// Sets the size of the label's font of that kind: TrueType sizes are whole points.
void applyFontSize(Label* label, FontKind kind, float size);

// The ignore-size half of switching a widget's renderers to nine slices or back: turning them
// on forces ignore-size off and keeps the setting it had in `previousIgnoreSize`; turning them
// off gives that setting back.
void switchIgnoreSize(Widget* widget, bool scale9, bool& previousIgnoreSize);

// Runs a new widget's init: the widget autoreleased, or null (and destroyed) when init fails.
template <class W>
W* initialised(W* widget)
{
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    widget->release();
    return nullptr;
}

} // namespace ui::leaf
} // namespace kaze
