#pragma once

namespace kazestudio {

// Editor data versions from which a file's records are read and applied differently.
// Keyframes are relative to the bone's rest transform, and store their start frames.
constexpr float kVersionRelativeKeyframes = 0.3f;
// Skews are stored unwrapped.
constexpr float kVersionUnwrappedSkews = 1.0f;
// A node's colour is stored in an object of its own.
constexpr float kVersionColorObject = 1.1f;

} // namespace kazestudio
