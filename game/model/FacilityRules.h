#pragma once

#include "model/FloorTable.h"

#include <string>

// The per-floor numbers of the economy: income, hiring, opening, the smoke and sleep intervals,
// the tap factor and the floor's texts, read from the floor table. Floors are 1 to 11 (1F to
// 10F, then 11 for B1F). These are pure functions of their arguments, kept apart from the floor
// sprite so that the model and its tests need no drawing; the sprite offers them under its own
// name by deriving from this class.
class FacilityRules
{
public:
    static constexpr int kFloorCount = FloorTable::kCount;

    // Income per second with every worker at work.
    static double getIncome(int floor, int workers, float itemPower, float power);
    // Income per second of the workers neither smoking nor asleep.
    static double getWorkingIncome(int floor, int workers, int smokers, int sleepers, float itemPower, float power);
    // The smoke and sleep intervals times rate (2 with the anti-smoking item, 3 with the
    // anti-sleep item, else 1).
    static float getTroubleTime(int floor, float rate);
    static float getRestTime(int floor, float rate);
    // Price of the next worker of a floor that has `workers` already.
    static double getHirePrice(int floor, int workers);
    // The tap factor for a count of staffed floors (1 to 11).
    static float getTapRate(int staffedFloorCount);
    // Workers the floor needs before the next floor opens (for B1F, its minimum staff).
    static int getOpenNeed(int floor);

    static std::string getCharacterImage(int floor);
    static std::string getFacilityName(int floor);
    static std::string getLockedName(int floor);
    static std::string getFacilityText(int floor);
};
