#pragma once

#include "base/Value.h"
#include "math/Rect.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kaze {

// The values a text-input view and the platform's input system talk about: places in the view's
// text, runs between them, directions and rectangles. The input system asks the view about its
// text through them; the view answers for the text it keeps.

// A place in a text-input view's text: characters from its start.
struct KZTextPosition
{
    int64_t offset = 0;

    bool operator==(const KZTextPosition& other) const { return offset == other.offset; }
    bool operator!=(const KZTextPosition& other) const { return offset != other.offset; }
};

// The text between two places; empty when they are the same place.
struct KZTextRange
{
    KZTextPosition start;
    KZTextPosition end;

    bool isEmpty() const { return start == end; }
    bool operator==(const KZTextRange& other) const { return start == other.start && end == other.end; }
    bool operator!=(const KZTextRange& other) const { return !(*this == other); }
};

// Which way a place moves on the screen.
enum class KZTextLayoutDirection : int
{
    RIGHT = 2,
    LEFT = 3,
    UP = 4,
    DOWN = 5,
};

// Which way a place moves through the stored text.
enum class KZTextStorageDirection : int
{
    FORWARD = 0,
    BACKWARD = 1,
};

// Which way text is written; NATURAL is the way its language is.
enum class KZWritingDirection : int
{
    NATURAL = -1,
    LEFT_TO_RIGHT = 0,
    RIGHT_TO_LEFT = 1,
};

// How a first place stands to a second one in the text.
enum class KZTextOrder : int
{
    BEFORE = -1,
    SAME = 0,
    AFTER = 1,
};

// Which letters the keyboard makes capitals by itself.
enum class KZTextAutocapitalizationType : int
{
    NONE = 0,
    WORDS = 1,
    SENTENCES = 2,
    ALL_CHARACTERS = 3,
};

// How marked text looks: attributes by name.
using KZTextStyle = ValueMap;

// One rectangle of a selection as it is drawn.
struct KZTextSelectionRect
{
    Rect rect;
    KZWritingDirection writingDirection = KZWritingDirection::NATURAL;
    bool containsStart = false;
    bool containsEnd = false;
    bool isVertical = false;
};

// Told by a text-input view when its text or its selection changes other than by the input
// system's own requests.
class KZTextInputDelegate
{
public:
    virtual ~KZTextInputDelegate() = default;
    virtual void selectionWillChange() = 0;
    virtual void selectionDidChange() = 0;
    virtual void textWillChange() = 0;
    virtual void textDidChange() = 0;
};

// What splits a text-input view's text into characters, words, sentences and lines for the
// input system. A view holds one for whoever set it; the engine asks nothing of it.
class KZTextInputTokenizer
{
public:
    virtual ~KZTextInputTokenizer() = default;
};

// The rectangle that is nowhere (an infinite origin, no size), as opposed to Rect::ZERO, which
// is a place.
inline constexpr Rect kKZRectNull{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0, 0};

inline bool KZRectIsNull(const Rect& rect)
{
    return std::isinf(rect.origin.x) || std::isinf(rect.origin.y);
}

} // namespace kaze
