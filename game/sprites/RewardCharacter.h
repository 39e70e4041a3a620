#pragma once

#include "core/ZentriSprite.h"

#include "math/Vec2.h"

#include <functional>

namespace kaze {
class Menu;
class MenuItemSprite;
} // namespace kaze

// The movie-reward character, the cleaning lady who brings the movie ad: she walks once across a
// floor of the office or the smoking room at 5 points a second, in two frames of 0.2 s each,
// with an invisible button as large as herself on her. What a tap on her does, and what happens
// when she reaches the end of her walk, is her owner's: both are handed in.
class RewardCharacter : public ZentriSprite
{
public:
    static constexpr float kSpeed = 5.0f;
    static constexpr float kFrameSeconds = 0.2f;

    // Where she walks in her owner, and the tags her actions carry there.
    struct Walk
    {
        kaze::Vec2 start;
        // She walks straight to this x, at the start's height.
        float endX;
        int z;
        int walkTag;
        int animationTag;
    };

    // Added to `owner` at the walk's start, walking at once; null when she cannot be made.
    // `tapped` runs when her button is pressed, `arrived` when she reaches the walk's end; each
    // may make her leave.
    static RewardCharacter* create(kaze::Node* owner, const Walk& walk, std::function<void()> tapped,
                                   std::function<void()> arrived);

    // Stops her and takes her and her button off her owner, with their actions; the next movie
    // offer is counted from now. She may be gone once this returns: her owner forgets her first.
    void leave();

    kaze::MenuItemSprite* getButton() const { return _button; }

private:
    RewardCharacter() = default;
    // Her button, then her walk and her steps.
    void setOff(const Walk& walk, std::function<void()> tapped, std::function<void()> arrived);

    kaze::MenuItemSprite* _button = nullptr;
    kaze::Menu* _menu = nullptr;
};
