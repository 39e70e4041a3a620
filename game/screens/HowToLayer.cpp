#include "screens/HowToLayer.h"

#include "core/EventNames.h"
#include "core/ZentriSprite.h"

#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"
#include "base/Touch.h"

using namespace kaze;

namespace {

constexpr int kSlideTag = 1;
constexpr float kSlideSeconds = 0.4f;
// A touch that ends more than this far right of where it began is a swipe back.
constexpr float kSwipeBackDistance = 10.0f;
// The root layer's header along the window's top, and the dots' half height.
constexpr float kHeaderHeight = 54.0f;
constexpr float kDotsHalfHeight = 7.0f;
// Where the dots sit in a page's bottom margin, below its last line of words.
constexpr float kDotsAbovePageBottom = 22.0f;

} // namespace

HowToLayer* HowToLayer::create(GameShell& shell)
{
    auto* layer = new HowToLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HowToLayer::~HowToLayer()
{
    unloadSpriteSheet("howTo.plist");
}

bool HowToLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    loadSpriteSheet("howTo.png", "howTo.plist");
    _gameStatus = GameStatus::getInstance();
    setLayerName("howTo");
    _page = 1;
    // The guide answers touches only once it is on screen.
    setTouchActive(false);
    _pageMoving = false;
    setupLayout();
    buildPages();
    return true;
}

void HowToLayer::setupLayout()
{
    _pagePosition = Vec2(160.0f, 270.0f);
    _offScreenPosition = Vec2(-160.0f, 270.0f);
    _pageSize = Size(239.0f, 319.0f);
    // Between the page and the header where the window leaves room there (568 points high).
    // On a 480-point window that is the header's money figure: the dots go into the page's
    // bottom margin, under its words.
    _dotsPosition = Vec2(160.0f, 450.0f);
    if (_dotsPosition.y + kDotsHalfHeight > _winSize.height - kHeaderHeight)
        _dotsPosition.y = _pagePosition.y - _pageSize.height / 2 + kDotsAbovePageBottom;
    // The page's top-right corner.
    _closePosition = Vec2(_pagePosition.x + _pageSize.width / 2 - 2, _pagePosition.y + _pageSize.height / 2 - 2);
}

void HowToLayer::buildPages()
{
    const Size& window = _winSize;
    _dimLayer = LayerColor::create(Color4B(0, 0, 0, 192), window.width, window.height);
    addChildAtZ(_dimLayer, 0);

    // A lower page lies above a higher one, so the next page waits under the current one.
    for (int page = 1; page <= kPageCount; ++page) {
        Sprite* sprite = ZentriSprite::create(formatString("howto%d.png", page));
        sprite->setPosition(_pagePosition);
        sprite->setVisible(page == 1);
        addChildAtZ(sprite, kPageCount + 1 - page);
        _pageSprites[page - 1] = sprite;
    }

    _dotsSprite = ZentriSprite::create("how_dot1.png");
    _dotsSprite->setPosition(_dotsPosition);
    addChildAtZ(_dotsSprite, 6);

    _closeButton = createMenuItem("batu.png", "batu.png", true, "batu.png", true,
                                  [this](Ref* sender) { closeCallback(sender); }, _closePosition);
    Menu* menu = Menu::create(_closeButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChildAtZ(menu, 7);
}

void HowToLayer::onEnter()
{
    ZentriLayer::onEnter();
    addTouchListener();
}

void HowToLayer::onEnterTransitionDidFinish()
{
    ZentriLayer::onEnterTransitionDidFinish();
    setTouchActive(true);
}

void HowToLayer::onExit()
{
    removeTouchListener();
    ZentriLayer::onExit();
}

void HowToLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesEnded(touches, event);
    if (!isTouchActive())
        return;
    for (Touch* touch : touches) {
        const float dx = touch->getLocation().x - touch->getStartLocation().x;
        if (dx <= kSwipeBackDistance)
            nextPage();
        else if (_page > 1)
            prevPage();
    }
}

void HowToLayer::nextPage()
{
    if (_pageMoving)
        return;
    _pageMoving = true;

    const bool last = _page == kPageCount;
    if (!last) {
        _pageSprites[_page]->setVisible(true);
        setSpriteFrame(_dotsSprite, "how_dot0.png");
    } else {
        _dotsSprite->setVisible(false);
        _closeButton->setVisible(false);
    }

    auto* arrived = CallFunc::create([this, last]() {
        playEffect("Tap.mp3");
        if (last) {
            // The root layer removes the guide; it stays "moving" until then.
            getEventDispatcher()->dispatchCustomEvent(events::kCloseHowTo);
            return;
        }
        ++_page;
        updateDots();
        _pageMoving = false;
    });
    Action* slide = Sequence::create(MoveTo::create(kSlideSeconds, _offScreenPosition), arrived, nullptr);
    slide->setTag(kSlideTag);
    _pageSprites[_page - 1]->runAction(slide);
}

void HowToLayer::prevPage()
{
    if (_pageMoving)
        return;
    _pageMoving = true;

    // The previous page waits off screen, still visible, and slides back over the current one,
    // which is hidden once covered.
    auto* arrived = CallFunc::create([this]() {
        --_page;
        updateDots();
        _pageMoving = false;
        playEffect("Tap.mp3");
    });
    Action* back = Sequence::create(MoveTo::create(kSlideSeconds, _pagePosition), arrived, nullptr);
    back->setTag(kSlideTag);
    _pageSprites[_page - 2]->runAction(back);

    Action* hide = Sequence::create(DelayTime::create(kSlideSeconds), Hide::create(), nullptr);
    hide->setTag(kSlideTag);
    _pageSprites[_page - 1]->runAction(hide);
}

void HowToLayer::updateDots()
{
    if (_page >= 1 && _page <= kPageCount)
        setSpriteFrame(_dotsSprite, formatString("how_dot%d.png", _page).c_str());
}

void HowToLayer::closeCallback(Ref*)
{
    playEffect("Tap.mp3");
    getEventDispatcher()->dispatchCustomEvent(events::kCloseHowTo);
}
