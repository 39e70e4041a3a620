#pragma once

#include "core/ZentriLayer.h"

namespace kaze {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace kaze

class GameStatus;

// The opening story, shown over everything while the tutorial is unfinished: the premise scrolls
// up the screen in 35 seconds, with a skip button. The end of the scroll or the skip button
// sends "endOpening"; the root layer starts play then and calls close(), which fades the opening
// out and removes it two seconds later.
class OpeningLayer : public ZentriLayer
{
public:
    static constexpr int kScrollTag = 1;
    static constexpr int kCloseTag = 2;
    static constexpr float kScrollSeconds = 35.0f;
    // The story's text size: its widest line ends left of the skip button it scrolls past.
    static constexpr float kStoryFontSize = 12.0f;

    static OpeningLayer* create(GameShell& shell);

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void startStoryScroll();
    void close();
    void skipCallback(kaze::Ref* sender);

    kaze::Sprite* getBackground() const { return _openingBack; }
    kaze::Label* getStoryLabel() const { return _storyLabel; }
    kaze::MenuItemSprite* getSkipButton() const { return _skipButton; }

    // The story text, lines separated by line feeds.
    static const char* storyText();

private:
    explicit OpeningLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    GameStatus* _gameStatus = nullptr;
    kaze::Sprite* _openingBack = nullptr;
    kaze::Label* _storyLabel = nullptr;
    kaze::MenuItemSprite* _skipButton = nullptr;
    kaze::Menu* _skipMenu = nullptr;
    kaze::Vec2 _skipPosition;
};
