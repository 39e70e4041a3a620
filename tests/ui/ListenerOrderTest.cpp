// The containers tell their older target-and-selector listener first and their callback second,
// the other way round from a widget's touch events.
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"

#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;

namespace {

// Each of the three handlers journals "target" whatever the event type, so only the order of the
// entries is compared.
class Recorder : public Ref
{
public:
    explicit Recorder(std::vector<std::string>* journal) : _journal(journal) {}
    void onScroll(Ref*, ScrollView::EventType) { _journal->push_back("target"); }
    void onSelection(Ref*, ListView::EventType) { _journal->push_back("target"); }
    void onPage(Ref*, PageView::EventType) { _journal->push_back("target"); }

private:
    std::vector<std::string>* _journal;
};

using ListenerOrderTest = UiTest;

} // namespace

TEST_F(ListenerOrderTest, ContainersTellTheTargetBeforeTheCallback)
{
    struct Case
    {
        const char* name;
        std::function<void(Recorder* target, std::vector<std::string>* journal)> run;
    };
    // Returns a generic lambda that accepts any event type, so one helper serves all three
    // callback signatures.
    auto note = [](std::vector<std::string>* journal) {
        return [journal](Ref*, auto) { journal->push_back("callback"); };
    };
    const Case cases[] = {
        {"scroll view",
         [&](Recorder* target, std::vector<std::string>* journal) {
             ScrollView* view = ScrollView::create();
             view->setContentSize(Size(100, 100));
             // Converts Recorder's member function to the view's selector type. It is only ever
             // invoked on target, which is a Recorder.
             view->setScrollTarget(target, static_cast<ScrollView::ScrollSelector>(&Recorder::onScroll));
             view->setScrollCallback(note(journal));
             scene->addChild(view);
             frames();
             press(50, 50);
             // A 10-unit drag between press and release, to make the view raise scroll events.
             moveTo(50, 40);
             release(50, 40);
         }},
        {"list view",
         [&](Recorder* target, std::vector<std::string>* journal) {
             ListView* list = ListView::create();
             list->setContentSize(Size(100, 100));
             list->setSelectionTarget(target, static_cast<ListView::SelectionSelector>(&Recorder::onSelection));
             list->setSelectionCallback(note(journal));
             auto* item = ProbeWidget::create(nullptr, Size(100, 40));
             list->pushBackCustomItem(item);
             scene->addChild(list);
             frames();
             // The single 40-high item sits at the top of the 100-high list, at 60 to 100, so y 80
             // is on it.
             press(50, 80);
             release(50, 80);
         }},
        {"page view",
         [&](Recorder* target, std::vector<std::string>* journal) {
             PageView* pages = PageView::create();
             pages->setContentSize(Size(100, 100));
             pages->addPage(Layout::create());
             pages->setPageTarget(target, static_cast<PageView::PageSelector>(&Recorder::onPage));
             pages->setPageCallback(note(journal));
             scene->addChild(pages);
             frames();
             // A page event is asked for, and the frame that follows lets it be delivered.
             pages->scrollToPage(0);
             frames();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        // Created with new and released by hand at the end of each case, after the views are
        // removed from the scene.
        auto* target = new Recorder(&journal);
        c.run(target, &journal);
        // Only the first two entries are compared, because a case may raise more than one event.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[0], "target");
        EXPECT_EQ(journal[1], "callback");
        scene->removeAllChildren();
        target->release();
    }
}
