/*
 * Tests menus and sprite menu items by sending hand-built touches into a running scene. The
 * fixture makes a retained scene running and entered, and holds two touches for fingers 0 and 1.
 * It builds 100 x 50 items whose callbacks append their names to log, and each test compares log
 * with the sequence it expects. listenBelow adds a claiming listener at fixed priority 1, so
 * touches the menu leaves unclaimed show up in log as "below". Hit testing, selection while the
 * finger moves, cancellation, item state images and a callback that removes its own menu are each
 * checked.
 */
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

namespace {

using Log = std::vector<std::string>;

Node* image(float w, float h)
{
    // A plain sized node, used as an item image so that the item takes its content size.
    Node* node = Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

class MenuTest : public EngineContextTest
{
protected:
    void SetUp() override
    {
        EngineContextTest::SetUp();
        scene = Scene::create();
        scene->retain();
        engine->runningScene = scene;
        scene->onEnter();
        for (int i = 0; i < 2; ++i) {
            touches[i] = new Touch();
            // Both touches start at the origin, with ids 0 and 1 matching their slots.
            touches[i]->setTouchInfo(i, 0, 0);
        }
    }
    void TearDown() override
    {
        scene->onExit();
        scene->release();
        for (Touch* t : touches)
            t->release();
        EngineContextTest::TearDown();
    }

    // A 100 x 50 item centred on (x, y) that writes its name when activated.
    MenuItemSprite* item(const std::string& name, float x, float y)
    {
        // Normal and selected images share one size, so the item is 100 x 50 in either state. The
        // lambda captures name by value, so log gets a copy that does not depend on the caller's
        // string.
        MenuItemSprite* it = MenuItemSprite::create(image(100, 50), image(100, 50),
                                                    [this, name](Ref*) { log.push_back(name); });
        it->setName(name);
        it->setPosition(Vec2(x, y));
        return it;
    }

    Menu* menuOf(std::initializer_list<MenuItem*> items)
    {
        Vector<MenuItem*> list;
        for (MenuItem* i : items)
            list.pushBack(i);
        // createWithArray takes the items in list order, which sets their z order 0, 1, 2 and so
        // on.
        Menu* menu = Menu::createWithArray(list);
        // At the origin, so that item positions are window positions.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
        return menu;
    }

    void send(EventTouch::EventCode code, float x, float y, int finger = 0)
    {
        // Moves the finger before dispatch, so that MOVED and ENDED carry the new location.
        touches[finger]->setTouchInfo(finger, x, y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({touches[finger]});
        dispatcher->dispatchEvent(&event);
    }
    void tap(float x, float y)
    {
        send(EventTouch::EventCode::BEGAN, x, y);
        send(EventTouch::EventCode::ENDED, x, y);
    }

    // A claiming listener under the menus that writes "below" for every touch it hears begin.
    void listenBelow()
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            // Claims every touch it hears begin, which keeps it as the receiver of that touch's
            // later events.
            log.push_back("below");
            return true;
        };
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    Scene* scene = nullptr;
    Touch* touches[2] = {};
    Log log;
};

} // namespace

TEST_F(MenuTest, ItemsTakeTheirIndexAsZAndTheMenuCentresOnTheWindow)
{
    MenuItem* a = item("a", 0, 0);
    MenuItem* b = item("b", 0, 0);
    MenuItem* c = item("c", 0, 0);
    // Menu::create takes a nullptr-terminated list, so Menu::create(nullptr) below makes an empty
    // menu.
    Menu* menu = Menu::create(a, b, c, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 3);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(c->getLocalZOrder(), 2);
    // (160, 240) is the centre of the 320 x 480 window.
    EXPECT_EQ(menu->getPosition(), Vec2(160, 240));
    EXPECT_TRUE(menu->getContentSize().equals(Size(320, 480)));
    EXPECT_EQ(Menu::create(nullptr)->getChildrenCount(), 0);
}

TEST_F(MenuTest, TouchesHitItemsEdgesIncludedAndTheTopmostWins)
{
    // a covers [50, 150] x [75, 125]; b lies over its right part, [100, 200] x [75, 125].
    menuOf({item("a", 100, 100), item("b", 150, 100)});
    struct Case
    {
        float x, y;
        const char* activated; // null: nothing
    };
    // Edges count as hits: (50, 75) is a's bottom-left corner and (200, 125) is b's top-right
    // corner. At (100, 100) both items cover the point, and b wins because it has the higher z.
    // The last four points lie 0.1 outside an edge.
    const Case cases[] = {
        {50, 75, "a"},        {50, 125, "a"},    {99, 100, "a"},  {100, 100, "b"}, {200, 125, "b"},
        {49.9f, 100, nullptr}, {100, 74.9f, nullptr}, {100, 125.1f, nullptr}, {200.1f, 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        log.clear();
        tap(c.x, c.y);
        // A null in activated means an empty log.
        EXPECT_EQ(log, c.activated ? Log{c.activated} : Log{});
    }
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndReleaseActivatesWhatIsUnderIt)
{
    MenuItemSprite* a = item("a", 100, 100);
    MenuItemSprite* b = item("b", 100, 300);
    Menu* menu = menuOf({a, b});

    send(EventTouch::EventCode::BEGAN, 100, 100);
    EXPECT_TRUE(a->isSelected());
    // The state goes to TRACKING_TOUCH once an item claims the touch.
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    send(EventTouch::EventCode::MOVED, 100, 300);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // Release activates only the item under the finger, which is b, and deselects it.
    send(EventTouch::EventCode::ENDED, 100, 300);
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    // Moved off every item before release: nothing.
    log.clear();
    send(EventTouch::EventCode::BEGAN, 100, 100);
    // With no item under (300, 10), a is deselected and ENDED has nothing to activate.
    send(EventTouch::EventCode::MOVED, 300, 10);
    EXPECT_FALSE(a->isSelected());
    send(EventTouch::EventCode::ENDED, 300, 10);
    EXPECT_TRUE(log.empty());

    // Cancelled: unselected, not activated.
    send(EventTouch::EventCode::BEGAN, 100, 100);
    send(EventTouch::EventCode::CANCELLED, 100, 100);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, UnclaimedTouchesFallThroughToLowerListeners)
{
    listenBelow();
    MenuItem* disabled = item("disabled", 100, 300);
    disabled->setEnabled(false);
    MenuItem* hidden = item("hidden", 100, 400);
    hidden->setVisible(false);
    Menu* menu = menuOf({item("a", 100, 100), disabled, hidden});

    // Because the menu claims and swallows the touch, "below" is missing from log.
    tap(100, 100); // claimed and swallowed
    EXPECT_EQ(log, (Log{"a"}));

    // These are empty space, the disabled item and the hidden item in turn. In each case the menu
    // claims nothing.
    const std::pair<float, float> unclaimed[] = {{300, 10}, {100, 300}, {100, 400}};
    for (const auto& p : unclaimed) {
        log.clear();
        tap(p.first, p.second);
        EXPECT_EQ(log, (Log{"below"})) << p.first << ", " << p.second;
    }

    // A second finger while one is tracked goes past the menu.
    log.clear();
    send(EventTouch::EventCode::BEGAN, 100, 100, 0);
    // While finger 0 is tracked, finger 1 goes to the listener below. Finger 0 still activates a
    // when it ends.
    send(EventTouch::EventCode::BEGAN, 100, 100, 1);
    EXPECT_EQ(log, (Log{"below"}));
    send(EventTouch::EventCode::ENDED, 100, 100, 0);
    EXPECT_EQ(log, (Log{"below", "a"}));

    // A disabled menu, an invisible one and one under an invisible parent claim nothing.
    struct Case
    {
        const char* name;
        std::function<void(bool)> set; // true: the condition holds
    };
    Node* holder = Node::create();
    scene->addChild(holder);
    menu->retain();
    // Retained across the move so that removal does not free it. Removal without cleanup keeps the
    // menu as it was when it joins holder.
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    menu->release();
    const Case cases[] = {
        {"disabled menu", [menu](bool on) { menu->setEnabled(!on); }},
        {"invisible menu", [menu](bool on) { menu->setVisible(!on); }},
        {"invisible ancestor", [holder](bool on) { holder->setVisible(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // set(true) makes the condition hold and set(false) undoes it. The second tap proves the
        // menu claims again afterwards.
        c.set(true);
        tap(100, 100);
        EXPECT_EQ(log, (Log{"below"}));
        c.set(false);
        log.clear();
        tap(100, 100);
        EXPECT_EQ(log, (Log{"a"}));
    }
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu)
{
    Menu* menu = nullptr;
    MenuItemSprite* it = MenuItemSprite::create(image(100, 50), nullptr, [&](Ref*) {
        log.push_back("removed");
        menu->removeFromParent();
    });
    it->setPosition(Vec2(100, 100));
    menu = menuOf({it});
    // After this clear, the removal inside the callback drops the last reference while the menu is
    // still handling the tap. The test expects the tap to finish and the scene to end empty.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); // the scene alone holds it
    tap(100, 100);
    EXPECT_EQ(log, (Log{"removed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST_F(MenuTest, LeavingTheSceneDropsTheSelection)
{
    MenuItemSprite* a = item("a", 100, 100);
    Menu* menu = menuOf({a});
    send(EventTouch::EventCode::BEGAN, 100, 100);
    ASSERT_TRUE(a->isSelected());
    // onExit clears both the item's selection and the menu's tracking state.
    menu->onExit();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    // Re-entered so that the menu is running again when TearDown makes the scene exit.
    menu->onEnter();
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState)
{
    Node* normal = image(60, 30);
    Node* selected = image(60, 30);
    Node* disabled = image(60, 30);
    MenuItemSprite* it = MenuItemSprite::createWithDisabledImage(normal, selected, disabled, nullptr);
    ASSERT_NE(it, nullptr);
    EXPECT_TRUE(it->getContentSize().equals(Size(60, 30)));
    // Tags 1, 2 and 3 hold the normal, selected and disabled images, and the item takes the normal
    // image's size.
    EXPECT_EQ(it->getChildByTag(1), normal);
    EXPECT_EQ(it->getChildByTag(2), selected);
    EXPECT_EQ(it->getChildByTag(3), disabled);

    auto shown = [&] {
        // Builds a string of the visible images, so each state must show exactly one.
        return std::string(normal->isVisible() ? "n" : "") + (selected->isVisible() ? "s" : "")
            + (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ(shown(), "n");
    it->selected();
    EXPECT_EQ(shown(), "s");
    it->unselected();
    EXPECT_EQ(shown(), "n");
    it->setEnabled(false);
    EXPECT_EQ(shown(), "d");
    it->setEnabled(true);
    EXPECT_EQ(shown(), "n");

    // Without a selected image the normal one stays while pressed.
    Node* only = image(10, 10);
    MenuItemSprite* plain = MenuItemSprite::create(only, nullptr, nullptr);
    plain->selected();
    EXPECT_TRUE(only->isVisible());

    // Replacing an image removes the former one; re-using a held image changes nothing.
    Node* other = image(80, 40);
    // Replacing the normal image detaches the old one and resizes the item to the new image, 80 x
    // 40.
    it->setNormalImage(other);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(it->getChildByTag(1), other);
    EXPECT_TRUE(it->getContentSize().equals(Size(80, 40)));
    // An image already held as the normal one is refused as the selected one, and so is a null
    // normal image. The child count stays at 3.
    it->setSelectedImage(other);
    EXPECT_EQ(it->getSelectedImage(), selected);
    it->setNormalImage(nullptr);
    EXPECT_EQ(it->getNormalImage(), other);
    EXPECT_EQ(it->getChildrenCount(), 3);
}

TEST_F(MenuTest, SpriteItemWithoutANormalImageIsNotMade)
{
    // A missing normal image is enough for both factories to return nullptr, whatever the other
    // images are.
    EXPECT_EQ(MenuItemSprite::create(nullptr, image(1, 1), nullptr), nullptr);
    EXPECT_EQ(MenuItemSprite::createWithDisabledImage(nullptr, nullptr, image(1, 1), nullptr), nullptr);
}
