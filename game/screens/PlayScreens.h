#pragma once

class BaseLayer;
class ZentriLayer;
class ZentriScrollView;

// One play screen of the root layer: what entering it shows, what leaving it does, and what a
// dialog may do over it. The root layer switches screens and the shared dialog closes over them
// by these rows alone; a screen is added by adding a row.
struct PlayScreenRow
{
    // 1 office, 2 equipment, 3 smoking room, 4 status: the numbers the tab bar, the dialogs and
    // the root layer's current screen use.
    int number;
    // Its name to the app shell's ad spots and screen hooks (the name of its layer), and its
    // name to analytics.
    const char* name;
    const char* analyticsName;
    // The ad spot while the tutorial runs (the office's is the opening's), else `name`.
    const char* tutorialAdSpot;
    // Where the tab bar's back lies on it, or hidden (0); whether the notice board shows.
    float tabBarY;
    bool boardShown;
    // Whether the board's web-ad panel shows with it once the tutorial is over: when it is
    // entered and when a dialog closes over it.
    bool boardAd;
    // The screen's layer, and the scroll view it lies in (null: the layer lies on the root
    // layer itself, and is what is shown and hidden).
    ZentriLayer* (*layer)(const BaseLayer& root);
    ZentriScrollView* (*scroll)(const BaseLayer& root);
    // Whether it is shown over the office, which is hidden and ignores touches meanwhile (the
    // office is what every other screen gives way to when it is left).
    bool overOffice;
    // What entering it brings up to date first (null: nothing).
    void (*refresh)(const BaseLayer& root);
    // Whether it opens scrolled to its top; otherwise it keeps where it was left.
    bool opensAtTop;
    // Whether leaving it turns its touches off (the others keep theirs, hidden).
    bool touchesOffWhenLeft;
    // Whether a dialog over it turns its touches off while open and on when it closes.
    bool dialogSwitchesTouches;
    // Whether a tutorial step closing over it leaves its touches off (the tutorial decides when
    // it takes taps again).
    bool tutorialHoldsTouches;
    // Whether a dialog closing over it brings back the smoking room's web-ad panels.
    bool roomAdsAfterDialog;
};

// The play screens, the office first. The office is always under the others: it is what a
// screen that is left gives way to.
struct PlayScreens
{
    static constexpr int kNone = 0;
    static constexpr int kOffice = 1;
    static constexpr int kEquipment = 2;
    static constexpr int kSmokingRoom = 3;
    static constexpr int kStatus = 4;
    static constexpr int kCount = 4;

    // Every row, the office first.
    static const PlayScreenRow kRows[kCount];

    // The row of a screen number; null for kNone and any number that is no play screen.
    static const PlayScreenRow* find(int number);
};
