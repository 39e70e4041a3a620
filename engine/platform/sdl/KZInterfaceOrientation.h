#pragma once

namespace kaze {

// Which way up the interface is drawn, as the platform's status bar reports it.
enum class KZInterfaceOrientation : int
{
    UNKNOWN = 0,
    PORTRAIT = 1,
    PORTRAIT_UPSIDE_DOWN = 2,
    LANDSCAPE_RIGHT = 3,
    LANDSCAPE_LEFT = 4,
};

// Windows here never rotate with the device: the interface always stands upright in portrait.
inline KZInterfaceOrientation statusBarOrientation()
{
    return KZInterfaceOrientation::PORTRAIT;
}

} // namespace kaze
