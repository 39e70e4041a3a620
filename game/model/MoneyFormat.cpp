#include "model/MoneyFormat.h"

#include "base/Formatter.h"

#include <cmath>

namespace {

struct Unit
{
    double below;  // the first amount that no longer uses this unit
    double scale;  // the value of the higher unit
    double lowerScale;
    const char* higher;
    const char* lower;
};

// The higher unit and the one below it, by the range the amount falls in.
const Unit kUnits[] = {
    {1e8, 1e4, 1, "万", ""},
    {1e12, 1e8, 1e4, "亿", "万"},
    {1e16, 1e12, 1e8, "兆", "亿"},
    {1e20, 1e16, 1e12, "京", "兆"},
    {1e24, 1e20, 1e16, "垓", "京"},
    {1e28, 1e24, 1e20, "𥝱", "垓"},
};

} // namespace

std::string formatMoney(bool withDecimal, double amount)
{
    // The branch is chosen on the raw amount, so 9999.6 prints as "10000" without a unit.
    if (amount < 1e4)
        return kaze::formatString(withDecimal ? "%.1lf" : "%.0lf", amount);
    for (const Unit& unit : kUnits) {
        if (amount >= unit.below)
            continue;
        const int higher = static_cast<int>(amount / unit.scale);
        const int lower = static_cast<int>((amount - higher * unit.scale) / unit.lowerScale);
        if (lower == 0)
            return kaze::formatString("%d%s", higher, unit.higher);
        return kaze::formatString("%d%s%d%s", higher, unit.higher, lower, unit.lower);
    }
    return kaze::formatString("%.1lf穣", amount / 1e28);
}
