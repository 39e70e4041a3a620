#pragma once

namespace kaze {

class Label;

// The steps of a label's layout: letter placement, line breaking and horizontal alignment.
// Positions are computed in whole pixels from the atlas's letter definitions and stored in
// points.
class LabelTextFormatter
{
public:
    // Places every letter of the label's text on its lines (top-left corners, label space),
    // aligns the block vertically in the label's height and sets the content size. False for
    // an empty text.
    static bool createStringSprites(Label* label);
    // Rewrites the label's text with line breaks so that no line is wider than its wrap width:
    // between words, or anywhere in CJK text (or when the label allows it). A word wider than
    // the whole line stays whole; a single glyph wider than the line stays alone on its line.
    static bool multilineText(Label* label);
    // Shifts each line for centre or right alignment within the label's width.
    static bool alignText(Label* label);
};

} // namespace kaze
