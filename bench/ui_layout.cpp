// Creating 1,000 widgets and laying them out in a vertical layout, without drawing: the time per
// widget to create one (with its size and its layout parameter) and add it, and to place all of
// them once. Medians of 20 rounds. Figures only; nothing here is checked.
#include "base/AutoreleasePool.h"
#include "ui/Layout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kaze;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidgets = 1000;
constexpr int kRounds = 20;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
    std::vector<double> create, layout, total;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        ui::Layout* column = ui::Layout::create();
        column->setLayoutType(ui::Layout::Type::VERTICAL);
        column->setContentSize(Size(320, 40.0f * kWidgets));
        for (int i = 0; i < kWidgets; ++i) {
            ui::Widget* widget = ui::Widget::create();
            widget->ignoreContentAdaptWithSize(false);
            widget->setContentSize(Size(300, 36));
            auto* parameter = ui::LinearLayoutParameter::create();
            parameter->setGravity(ui::LinearLayoutParameter::Gravity::CENTER_HORIZONTAL);
            parameter->setMargin(ui::Margin(0, 4, 0, 0));
            widget->setLayoutParameter(parameter);
            column->addChild(widget);
        }
        const double created = microsecondsSince(start);
        const auto placing = Clock::now();
        column->doLayout();
        const double placed = microsecondsSince(placing);
        create.push_back(created / kWidgets);
        layout.push_back(placed / kWidgets);
        total.push_back((created + placed) / kWidgets);
        pool->clear();
    }
    std::printf("%d widgets in a vertical layout, medians of %d rounds, per widget:\n", kWidgets, kRounds);
    std::printf("  create and add   %7.3f us\n", median(create));
    std::printf("  lay out          %7.3f us\n", median(layout));
    std::printf("  together         %7.3f us\n", median(total));
    return 0;
}
