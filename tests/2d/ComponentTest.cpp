/*
 * Tests how a node holds named components: adding and removing them by name, their onEnter and
 * onExit calls, updates that depend on the node's scheduled update, and detaching when the node is
 * destroyed. LoggingComponent appends a line for each call to a Log the fixture owns, so tests
 * compare the exact sequence of calls.
 */
#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <algorithm>
#include <vector>

using namespace kaze;

namespace {

using Log = std::vector<std::string>;

// Writes "<name> enter", "<name> exit" and "<name> update <owner's name>".
class LoggingComponent : public Component
{
public:
    static LoggingComponent* create(Log* log, const std::string& name)
    {
        auto* component = new LoggingComponent();
        component->_log = log;
        component->setName(name);
        component->autorelease();
        return component;
    }
    void onEnter() override { _log->push_back(getName() + " enter"); }
    void onExit() override { _log->push_back(getName() + " exit"); }
    void update(float) override
    {
        // Writes "none" when the component has no owner.
        _log->push_back(getName() + " update " + (getOwner() ? getOwner()->getName() : "none"));
    }

private:
    Log* _log = nullptr;
};

// The engine-context fixture supplies the scheduler the update test ticks.
class ComponentTest : public EngineContextTest
{
protected:
    Log log;
};

} // namespace

TEST_F(ComponentTest, AddEntersAtOnceAndRefusesASecondOfTheSameName)
{
    Node* node = Node::create();
    EXPECT_EQ(node->getComponent("a"), nullptr);
    EXPECT_FALSE(node->removeComponent("a")); // never had one

    Component* first = LoggingComponent::create(&log, "a");
    EXPECT_TRUE(node->addComponent(first)); // the node is not running: enters all the same
    EXPECT_EQ(log, (Log{"a enter"}));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(node->getComponent("a"), first);

    Component* second = LoggingComponent::create(&log, "a");
    // A second component with a taken name is refused and is left without an owner.
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("a"), first);
    EXPECT_EQ(log, (Log{"a enter"}));

    EXPECT_FALSE(node->removeComponent("b"));
    EXPECT_EQ(node->getComponent("b"), nullptr);

    // The extra reference keeps `first` alive after removal; the count dropping by one shows the
    // node released its own reference.
    first->retain();
    const uint32_t held = first->getReferenceCount();
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(log, (Log{"a enter", "a exit"}));
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), held - 1);
    first->release();
    EXPECT_FALSE(node->removeComponent("a"));
}

TEST_F(ComponentTest, UpdatesFollowTheNodesOwnScheduledUpdate)
{
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setName("owner");
    scene->addChild(node);
    scene->onEnter();

    auto* disabled = LoggingComponent::create(&log, "d");
    disabled->setEnabled(false);
    node->addComponent(disabled);
    // Cleared to drop the "d enter" line written by addComponent.
    log.clear();

    // Not scheduled: components get nothing.
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());

    // Scheduled: every component, disabled ones too.
    node->scheduleUpdate();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (Log{"d update owner"}));

    // Removing them all unschedules the node's update.
    log.clear();
    node->removeAllComponents();
    EXPECT_EQ(log, (Log{"d exit"}));
    EXPECT_EQ(disabled->getOwner(), nullptr);
    log.clear();
    // After removeAllComponents the node's update is no longer scheduled, so the new component "e"
    // gets no update.
    node->addComponent(LoggingComponent::create(&log, "e"));
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
    scene->onExit();
}

TEST_F(ComponentTest, ComponentsStillAttachedLeaveWhenTheNodeGoes)
{
    Node* node = Node::create();
    node->retain();
    Component* a = LoggingComponent::create(&log, "a");
    a->retain();
    node->addComponent(a);
    node->addComponent(LoggingComponent::create(&log, "b"));
    log.clear();

    // The node is freed with both components still attached, and each is told to exit.
    node->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Sorted because the test does not depend on the order in which the components exit.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"a exit", "b exit"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    // The one reference left is the test's own retain of `a`.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}
