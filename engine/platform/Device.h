#pragma once

#include "base/Data.h"

namespace kaze {

struct FontDefinition;

// The engine's static platform services: the screen's density, the accelerometer switch, the
// idle timer and the system-font text rasteriser.
class Device
{
public:
    // Where a text sits in its bitmap: the low four bits give the horizontal alignment
    // (1 left, 2 right, 3 centre), the next four the vertical one (1 top, 2 bottom, 3 centre).
    enum class TextAlign
    {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Dots per inch of the screen: its scale times the phone's 163 dots per point, computed on
    // the first call and kept.
    static int getDPI();

    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // The idle timer: while it is disabled the screen does not blank, lock or start its saver
    // on its own. It is enabled until a program disables it; a wish made before the first
    // window takes effect when the video system starts.
    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();

    // The text as an RGBA bitmap, 4 bytes a pixel, rows top to bottom, colours premultiplied by
    // alpha. Empty data on failure, the out-parameters then untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    Device() = delete;
};

} // namespace kaze
