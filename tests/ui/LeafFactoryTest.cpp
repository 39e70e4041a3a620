/*
 * Checks that the object factory builds each leaf widget from its class name, and that the result
 * and its clone belong to that class. The table below pairs each factory name with the description
 * the widget reports and a dynamic_cast check for its class. One widget per row is made and then
 * cloned inside a single loop, and SCOPED_TRACE names the failing row. Text differs from the rest:
 * it is made as "Text" but describes itself as "Label".
 */
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include "base/ObjectFactory.h"
#include "ui/UiTestSupport.h"

#include <functional>

using namespace kaze;
using namespace kaze::ui;

namespace {

using LeafFactoryTest = uitest::UiTest;

} // namespace

TEST_F(LeafFactoryTest, EveryLeafWidgetIsMadeByItsClassNameAndClonesToItsClass)
{
    // One row per leaf class. isOfClass is a dynamic_cast test, so it accepts the class and
    // anything derived from it.
    struct Case
    {
        const char* name;
        const char* description;
        std::function<bool(Ref*)> isOfClass;
    };
    const Case cases[] = {
        {"Button", "Button", [](Ref* r) { return dynamic_cast<Button*>(r) != nullptr; }},
        {"CheckBox", "CheckBox", [](Ref* r) { return dynamic_cast<CheckBox*>(r) != nullptr; }},
        {"ImageView", "ImageView", [](Ref* r) { return dynamic_cast<ImageView*>(r) != nullptr; }},
        {"Text", "Label", [](Ref* r) { return dynamic_cast<Text*>(r) != nullptr; }},
        {"TextAtlas", "TextAtlas", [](Ref* r) { return dynamic_cast<TextAtlas*>(r) != nullptr; }},
        {"TextBMFont", "TextBMFont", [](Ref* r) { return dynamic_cast<TextBMFont*>(r) != nullptr; }},
        {"LoadingBar", "LoadingBar", [](Ref* r) { return dynamic_cast<LoadingBar*>(r) != nullptr; }},
        {"Slider", "Slider", [](Ref* r) { return dynamic_cast<Slider*>(r) != nullptr; }},
        {"TextField", "TextField", [](Ref* r) { return dynamic_cast<TextField*>(r) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // createObject returns a Ref, and the cast to Widget yields null for an unknown name or a
        // non-widget, which the next assertion stops on.
        auto* widget = dynamic_cast<Widget*>(ObjectFactory::getInstance()->createObject(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(c.isOfClass(widget));
        EXPECT_EQ(widget->getDescription(), c.description);
        // A count of 1 means the factory's object is held only by the autorelease pool, so this
        // loop never has to release it.
        EXPECT_EQ(widget->getReferenceCount(), 1u) << "autoreleased, held by nothing else";
        Widget* copy = widget->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(c.isOfClass(copy));
    }
}
