/*
 * Table test of formatMoney: an amount shows in its two highest units of 万 (10^4), 亿, 兆, 京, 垓 and
 * 𥝱, each four powers of ten above the last, with a zero lower unit dropped. Below 10,000 the
 * decimal flag adds one place; from 10^28 the amount shows in 穣 with one decimal.
 */
#include "model/MoneyFormat.h"

#include <gtest/gtest.h>

namespace {

struct MoneyCase
{
    bool withDecimal;
    double amount;
    const char* text;
};

TEST(MoneyFormatTest, ShowsTheTwoHighestUnits)
{
    // 3e8 + 9999 shows 3亿 because the second unit shown is 万, which is zero; the 9999 below it is
    // cut, not rounded.
    const MoneyCase cases[] = {
        {false, 0, "0"},
        {true, 0, "0.0"},
        {true, 0.1, "0.1"},
        {false, 0.1, "0"},
        {false, -25, "-25"},
        {false, 9999.4, "9999"},
        // The unit is chosen on the raw amount, before rounding.
        {false, 9999.6, "10000"},
        {true, 9999.6, "9999.6"},
        {false, 10000, "1万"},
        {true, 10000, "1万"},
        {false, 10005, "1万5"},
        {false, 15000, "1万5000"},
        {false, 99999999, "9999万9999"},
        {false, 123456789, "1亿2345万"},
        {false, 3e8 + 9999, "3亿"},
        {false, 1e12, "1兆"},
        {false, 1.2345e15, "1234兆5000亿"},
        {false, 5e16 + 7e12, "5京7兆"},
        {false, 2.5e20, "2垓5000京"},
        {false, 1.5e24, "1𥝱5000垓"},
        {false, 9.9e27, "9900𥝱"},
        {false, 1e28, "1.0穣"},
        {false, 1.5e30, "150.0穣"},
    };
    for (const MoneyCase& c : cases)
        EXPECT_EQ(formatMoney(c.withDecimal, c.amount), c.text) << c.amount;
}

} // namespace
