/*
 * Implements the per-floor economy formulas as reads of FloorTable rows, combined with the
 * caller's worker counts and multipliers. Income is workers times a per-worker figure. Hire prices
 * grow geometrically with the staff. The remaining functions return or format single row fields.
 */
#include "model/FacilityRules.h"

#include <cmath>

namespace {

const FloorRow& row(int floor)
{
    return FloorTable::row(floor);
}

// Income of one worker at work: power x (item power x the floor's income per worker).
double perWorker(int floor, float itemPower, float power)
{
    // Example: power 1.05, item power 1.5 and 2.0 per worker give 1.05 × 3.0 = 3.15 per second.
    return static_cast<double>(power) * (static_cast<double>(itemPower) * row(floor).incomePerWorker);
}

} // namespace

double FacilityRules::getIncome(int floor, int workers, float itemPower, float power)
{
    return workers * perWorker(floor, itemPower, power);
}

double FacilityRules::getWorkingIncome(int floor, int workers, int smokers, int sleepers, float itemPower, float power)
{
    const double each = perWorker(floor, itemPower, power);
    // Smokers and sleepers earn nothing: with 10 workers, 2 smoking and 1 asleep, the result is 7
    // × each.
    return workers * each - smokers * each - sleepers * each;
}

float FacilityRules::getTroubleTime(int floor, float rate)
{
    return row(floor).smokeInterval * rate;
}

float FacilityRules::getRestTime(int floor, float rate)
{
    return row(floor).sleepInterval * rate;
}

double FacilityRules::getHirePrice(int floor, int workers)
{
    // Geometric growth: base 100 and growth 1.1 with 3 workers give 100 × 1.1³ = 133.1; zero
    // workers gives the base price.
    return row(floor).hireBasePrice * std::pow(row(floor).hireGrowth, static_cast<double>(workers));
}

float FacilityRules::getTapRate(int staffedFloorCount)
{
    // Indexes the floor table by a count of staffed floors rather than a floor number, so the
    // count must lie in 1 to 11.
    return row(staffedFloorCount).tapFactor;
}

int FacilityRules::getOpenNeed(int floor)
{
    return row(floor).openNeed;
}

std::string FacilityRules::getCharacterImage(int floor)
{
    // Example: workerArt 3 gives "gobu3.png".
    return "gobu" + std::to_string(row(floor).workerArt) + ".png";
}

std::string FacilityRules::getFacilityName(int floor)
{
    return row(floor).name;
}

std::string FacilityRules::getLockedName(int floor)
{
    // The floor's label followed by sixteen question marks; the basement shows the marks alone.
    const std::string label = row(floor).label;
    return label + (label.empty() ? "" : " ") + "????????????????";
}

std::string FacilityRules::getFacilityText(int floor)
{
    return row(floor).text;
}
