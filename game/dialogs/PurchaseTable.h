#pragma once

#include <string>

class DialogHost;
class GameStatus;

// What a purchase dialog shows of what is on sale, as the model stands now.
struct PurchaseOffer
{
    std::string title;
    std::string image;
    std::string text;
    // The second and third lines (the worth and the price); empty: hidden.
    std::string line2;
    std::string line3;
    double price = 0.0;
    // Bought already: it is not sold again.
    bool bought = false;
    // Why it cannot be bought yet, shown on the first line over a locked button; empty: it can.
    std::string condition;
};

// One kind of purchase dialog: the event that opens it, what it sells and how, and what buying
// it reports. The shared dialog opens, refreshes and answers every purchase by its row alone; a
// purchase is added by adding a row.
struct PurchaseRow
{
    // Its kind of dialog (a GameDialog::Type), and the event of the screen that opens it.
    int type;
    const char* event;
    // The play screen under the box, whose touches are off while it is open.
    int screen;
    // The buy button's picture, greyed to "fusoku_b.png" while the money falls short.
    const char* buyImage;
    // What is on sale, from the selection the sending screen stored in GameStatus.
    PurchaseOffer (*offer)(const GameStatus& status);
    // Whether the offer's lines follow the model every frame while it is open (a hire's workers
    // and next price); otherwise they are set when it opens.
    bool linesFollowModel;
    // The purchase, carried out by the screen that owns what is sold: it pays only when the
    // money covers the price.
    void (*buy)(DialogHost& host, const GameStatus& status);
    // The analytics event of a purchase: its category, and its label as the purchase left the
    // model (the action names the selected floor).
    const char* analyticsCategory;
    std::string (*analyticsLabel)(const GameStatus& status);
    // The tutorial's hire: while the tutorial waits for the first hire, the pointer shows the
    // buy button, and buying closes the dialog for the tutorial's next step.
    bool tutorialHire;
};

// The five purchases: a worker for a floor, a floor item, the anti-smoking and anti-sleep items
// of a floor, a tap-power item.
struct PurchaseTable
{
    static constexpr int kCount = 5;
    static const PurchaseRow kRows[kCount];

    // The row of a kind of dialog; null for a kind that sells nothing.
    static const PurchaseRow* find(int type);
};
