#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/Ref.h"

#include <gtest/gtest.h>

#include <string>

using namespace kaze;

namespace {

class Widget : public Ref
{
public:
    static int created;
    static Ref* create()
    {
        ++created;
        auto* widget = new Widget();
        widget->autorelease();
        return widget;
    }
};
int Widget::created = 0;

class Gadget : public Ref
{
public:
    static Ref* create()
    {
        auto* gadget = new Gadget();
        gadget->autorelease();
        return gadget;
    }
};

Ref* failingCreate()
{
    return nullptr;
}

// Registered while statics are constructed, as engine classes register.
const ObjectFactory::TypeEntry g_widgetEntry("FactoryTestWidget", &Widget::create);

bool isAutoreleased(Ref* object)
{
    return AutoreleasePoolStack::getInstance()->getCurrentPool()->contains(object);
}

} // namespace

TEST(ObjectFactory, CreatesANewAutoreleasedObjectByClassName)
{
    Ref* first = ObjectFactory::getInstance()->createObject("FactoryTestWidget");
    Ref* second = ObjectFactory::getInstance()->createObject("FactoryTestWidget");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<Widget*>(first), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_TRUE(isAutoreleased(first));
    EXPECT_TRUE(isAutoreleased(second));
}

TEST(ObjectFactory, UnknownNamesAndFailedCreationsGiveNull)
{
    for (const char* name : {"FactoryTestUnknown", "FactoryTestUnknown", "", "factorytestwidget"})
        EXPECT_EQ(ObjectFactory::getInstance()->createObject(name), nullptr) << name;

    const ObjectFactory::TypeEntry failing("FactoryTestFailing", &failingCreate);
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("FactoryTestFailing"), nullptr);
    ObjectFactory::getInstance()->unregisterType("FactoryTestFailing");
}

TEST(ObjectFactory, TheFirstRegistrationOfANameWins)
{
    const int before = Widget::created;
    const ObjectFactory::TypeEntry again("FactoryTestWidget", &Gadget::create);
    ObjectFactory::getInstance()->registerType(ObjectFactory::TypeEntry("FactoryTestWidget", &Gadget::create));
    Ref* object = ObjectFactory::getInstance()->createObject("FactoryTestWidget");
    EXPECT_NE(dynamic_cast<Widget*>(object), nullptr);
    EXPECT_EQ(Widget::created, before + 1);

    // An unknown name asked for earlier can still be registered afterwards.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("FactoryTestLate"), nullptr);
    const ObjectFactory::TypeEntry late("FactoryTestLate", &Gadget::create);
    EXPECT_NE(dynamic_cast<Gadget*>(ObjectFactory::getInstance()->createObject("FactoryTestLate")), nullptr);

    // Forgotten, the name is free for a new first registration.
    ObjectFactory::getInstance()->unregisterType("FactoryTestLate");
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("FactoryTestLate"), nullptr);
    ObjectFactory::getInstance()->registerType(ObjectFactory::TypeEntry("FactoryTestLate", &Widget::create));
    EXPECT_NE(dynamic_cast<Widget*>(ObjectFactory::getInstance()->createObject("FactoryTestLate")), nullptr);
    ObjectFactory::getInstance()->unregisterType("FactoryTestLate");
}

// The sample classes live in static libraries that nothing here references. The one linked
// whole, as programs link the engine, is found by name; the control linked plainly shows that
// an ordinary link would have dropped the registration.
TEST(ObjectFactory, RegistrationsInAnUnreferencedArchiveSurviveAWholeArchiveLink)
{
    Ref* sample = ObjectFactory::getInstance()->createObject("wholeArchiveSample");
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(isAutoreleased(sample));
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("plainArchiveSample"), nullptr);
}
