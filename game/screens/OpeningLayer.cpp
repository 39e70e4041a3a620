/*
 * Scrolls the opening story up the screen and reports its end as kEndOpening. init builds the
 * background, the story label and the skip button with touches off. The scroll starts only in
 * onEnterTransitionDidFinish, so it runs once the layer is fully shown. The skip button sends the
 * same event, whichever comes first. close() then fades the three visible nodes over one second
 * and removes the layer a second later, and both actions carry kCloseTag.
 */
#include "screens/OpeningLayer.h"

#include "core/EventNames.h"
#include "core/ZentriSprite.h"

#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"

using namespace kaze;

OpeningLayer* OpeningLayer::create(GameShell& shell)
{
    auto* layer = new OpeningLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

const char* OpeningLayer::storyText()
{
    return "没有固定工作、也不打工、还不去学校…\n\n周围看来是完全没有工作的人\n\n却有着某种程度的收入。\n\n"
           "也有人比父母或者同龄人\n\n赚的更多。\n\n\n\n人们称他们为「新戈布族」。\n\n\n\n"
           "即使进了大公司也看不到为了…\n\n在这种时代\n\n在网上自主经营的他们\n\n"
           "成了这个时代独树一帜的新风…\n\n希望你作为统领新戈布族的公司社长\n\n"
           "将公司带领成为实际第一的企业。\n\n目标是１京円！\n\n";
}

bool OpeningLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    setLayerName("opening");
    setTouchActive(false);
    _skipPosition = Vec2(290.0f, _winSize.height - 20.0f);

    _openingBack = ZentriSprite::create("op_bg.png");
    // The background is centred on its own half size, which puts its bottom-left corner at the
    // layer's origin.
    const Size back = _openingBack->getContentSize();
    _openingBack->setPosition(Vec2(back.width / 2, back.height / 2));
    addChildAtZ(_openingBack, 0);

    _storyLabel = Label::createWithTTF(storyText(), "mplus-1c-heavy.ttf", kStoryFontSize);
    // If the label cannot be made, init fails and create deletes the layer.
    if (!_storyLabel)
        return false;
    _storyLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    _storyLabel->setAlignment(TextHAlignment::CENTER, _storyLabel->getVerticalAlignment());
    // The text starts below the bottom edge.
    _storyLabel->setPosition(Vec2(160.0f, -_storyLabel->getContentSize().height / 2));
    addChildAtZ(_storyLabel, 1);

    _skipButton = createMenuItem("skip_b.png", "skip_b.png", true, "skip_b.png", true,
                                 [this](Ref* sender) { skipCallback(sender); }, _skipPosition);
    _skipMenu = Menu::create(_skipButton, nullptr);
    _skipMenu->setPosition(Vec2::ZERO);
    addChildAtZ(_skipMenu, 2);
    return true;
}

void OpeningLayer::onEnter()
{
    ZentriLayer::onEnter();
    addTouchListener();
}

void OpeningLayer::onEnterTransitionDidFinish()
{
    ZentriLayer::onEnterTransitionDidFinish();
    startStoryScroll();
}

void OpeningLayer::onExit()
{
    removeTouchListener();
    ZentriLayer::onExit();
}

void OpeningLayer::startStoryScroll()
{
    const float height = _storyLabel->getContentSize().height;
    auto* ended = CallFunc::create([this]() { getEventDispatcher()->dispatchCustomEvent(events::kEndOpening); });
    // With the top-centre anchor, a top edge at window height plus label height puts the label's
    // bottom at the window's top, so the text has just left the screen. For example, a 600-point
    // label in a 480-point window starts with its top at -300 and ends at 1080, so it travels 1380
    // points in 35 seconds, about 39 points a second.
    Action* scroll = Sequence::create(MoveTo::create(kScrollSeconds, Vec2(160.0f, _winSize.height + height)), ended, nullptr);
    scroll->setTag(kScrollTag);
    _storyLabel->runAction(scroll);
}

void OpeningLayer::close()
{
    // The casts give the initializer list one element type, Node*, across the sprite, label and
    // menu item.
    for (Node* node : {static_cast<Node*>(_openingBack), static_cast<Node*>(_storyLabel), static_cast<Node*>(_skipButton)}) {
        Action* fade = FadeOut::create(1.0f);
        fade->setTag(kCloseTag);
        node->runAction(fade);
    }
    // The two-second delay outlasts the one-second fades, so the nodes are fully transparent
    // before the layer removes itself.
    Action* removal = Sequence::create(DelayTime::create(2.0f), RemoveSelf::create(true), nullptr);
    removal->setTag(kCloseTag);
    runAction(removal);
}

void OpeningLayer::skipCallback(Ref*)
{
    // The skip button works whatever the touch switch says.
    getEventDispatcher()->dispatchCustomEvent(events::kEndOpening);
    playEffect("Tap.mp3");
}
