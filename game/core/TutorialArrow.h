#pragma once

namespace kaze {
class Sprite;
}

// The one tutorial pointer that the office screen and the tutorial dialogs share: a
// "yajirushi.png" sprite that a caller places and adds to a screen, bobbing up and down. The
// model keeps no drawing, so the pointer lives here rather than with the tutorial's state.
namespace TutorialArrow {

// Made when there is none; its rotation is reset to 0 (pointing up).
kaze::Sprite* get();
// The pointer exists and is on a screen.
bool isShown();
// Stops it and takes it off its screen; the next get() makes a new one.
void remove();
// Bobs it 20 points up and down, for ever.
void runBobbing();

} // namespace TutorialArrow
