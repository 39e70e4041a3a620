#pragma once

// Everything the game knows of one floor of the company: its economy, its texts and pictures,
// the items sold for it, the company building once it has opened, and its place in the office.
// The rules and the screens read the rows; a floor is added by adding a row.
struct FloorRow
{
    struct Item
    {
        double price;
        const char* name;
        const char* text;
    };

    // Income per second of one worker at work.
    double incomePerWorker;
    // The price of the floor's first worker, and its growth with each one hired.
    double hireBasePrice;
    double hireGrowth;
    // The workers the floor needs before the next floor opens; for the last floor, which opens
    // nothing, its minimum staff through a failed investment.
    int openNeed;
    // Seconds between two of its workers going to smoke, or falling asleep.
    float smokeInterval;
    float sleepInterval;
    // The tap factor while this many floors (the row's number) have workers.
    float tapFactor;
    // "1F" ("" for the basement), then the floor's title and the description of its workers.
    const char* label;
    const char* name;
    const char* text;
    // The number in the worker's frame names ("gobu1.png", "chara1_1.png", "chara_1_1.png"), the
    // key in the item pictures' names ("dialogItem1_1.png", "item1_1s.png"), and its room.
    int workerArt;
    const char* itemArt;
    const char* room;
    // Its four floor items, and the prices of its anti-smoking and anti-sleep items.
    Item items[4];
    double troubleItemPrice;
    double restItemPrice;
    // The company building while this is the newest floor: its picture, name and text in the
    // dialogs, and its picture in the office ("stage_01": "stage_01.png", its backdrop
    // "stage_01bg.png").
    const char* buildingImage;
    const char* buildingName;
    const char* buildingText;
    const char* officeBuilding;
    // The height of the floor's centre in the office while the basement is closed.
    float officeY;
    // The basement lies under the building: it is shown, touched and sold for only once every
    // floor is open, and shows its room even while closed.
    bool basement;
};

// The floors: 1 to 10 are 1F to 10F, 11 is B1F, which opens last.
struct FloorTable
{
    static constexpr int kCount = 11;

    // Floor 1 to kCount.
    static const FloorRow& row(int floor);
};
