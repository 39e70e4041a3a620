#pragma once

#include "core/ZentriLayer.h"

#include <array>

namespace kaze {
class LayerColor;
class MenuItemSprite;
class Sprite;
} // namespace kaze

class GameStatus;

// The five-page picture guide opened from the status screen. A tap or a swipe to the left slides
// the page out and shows the next one, a swipe to the right brings the previous page back, and
// the close button or paging past the last page sends "closeHowTo"; the root layer removes the
// guide then, so every opening starts at page 1.
class HowToLayer : public ZentriLayer
{
public:
    static constexpr int kPageCount = 5;

    static HowToLayer* create(GameShell& shell);
    ~HowToLayer() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onTouchesEnded(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;

    void nextPage();
    void prevPage();
    void updateDots();
    void closeCallback(kaze::Ref* sender);

    int getPage() const { return _page; }
    bool isPageMoving() const { return _pageMoving; }
    // Page 1 to 5.
    kaze::Sprite* getPageSprite(int page) const { return _pageSprites[page - 1]; }
    kaze::Sprite* getDotsSprite() const { return _dotsSprite; }
    kaze::MenuItemSprite* getCloseButton() const { return _closeButton; }

private:
    explicit HowToLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    void setupLayout();
    void buildPages();

    GameStatus* _gameStatus = nullptr;
    int _page = 1;
    bool _pageMoving = false;
    std::array<kaze::Sprite*, kPageCount> _pageSprites{};
    kaze::Sprite* _dotsSprite = nullptr;
    kaze::MenuItemSprite* _closeButton = nullptr;
    kaze::LayerColor* _dimLayer = nullptr;

    kaze::Vec2 _pagePosition;
    kaze::Vec2 _offScreenPosition;
    kaze::Size _pageSize;
    kaze::Vec2 _dotsPosition;
    kaze::Vec2 _closePosition;
};
