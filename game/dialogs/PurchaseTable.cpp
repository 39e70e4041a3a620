/*
 * Builds the table of purchase dialogs. For each kind it pairs a function that describes the offer
 * from the selection stored in GameStatus, a function that carries out the buy through DialogHost,
 * and a function that labels the analytics event. The offer builders fill a PurchaseOffer from the
 * model's static item data, plus the status's ownership and lock state. The buy functions only
 * forward the selected floor or item to the host, which handles payment. find looks a dialog kind
 * up in kRows, so the shared dialog needs nothing but a row to open, refresh and answer a
 * purchase.
 */
#include "dialogs/PurchaseTable.h"

#include "core/EventNames.h"
#include "dialogs/GameDialog.h"
#include "model/FacilityRules.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "screens/PlayScreens.h"

#include "base/Formatter.h"

using kaze::formatString;

namespace {

// Formats price as money and substitutes it into format, which takes the amount through a single
// %s; every price line here passes false as formatMoney's first argument.
std::string priceLine(const char* format, double price)
{
    return formatString(format, formatMoney(false, price).c_str());
}

// What each purchase sells: the selected floor's next worker, its item, its anti-smoking and
// anti-sleep items, the selected tap-power item.
PurchaseOffer hireOffer(const GameStatus& status)
{
    // The price is that of the next worker at the current staff, so it grows with each hire.
    // Because the hire row has linesFollowModel set, line2 and line3 are rebuilt while the dialog
    // stays open.
    const int floor = status.getSelectedFloor();
    PurchaseOffer offer;
    offer.title = FacilityRules::getFacilityName(floor);
    offer.image = FacilityRules::getCharacterImage(floor);
    offer.text = FacilityRules::getFacilityText(floor);
    offer.price = status.getHirePrice(floor);
    // The worker count is formatted through the same money formatter as the prices.
    offer.line2 = formatString("职工数:%s人", formatMoney(false, status.getFacilityLevel(floor)).c_str());
    offer.line3 = priceLine("契约金:%s円", offer.price);
    return offer;
}

PurchaseOffer facilityItemOffer(const GameStatus& status)
{
    const int floor = status.getSelectedFloor();
    // item is 1-based (1 to kItemCount); the static getters index their tables with item - 1.
    const int item = status.getSelectedItem();
    PurchaseOffer offer;
    offer.title = GameStatus::getFacilityItemName(floor, item);
    offer.image = GameStatus::getFacilityItemImage(floor, item);
    offer.text = GameStatus::getFacilityItemText(floor, item);
    offer.price = GameStatus::getFacilityItemPrice(floor, item);
    offer.line2 = formatString("新戈布族的能力:%.1f倍", GameStatus::getFacilityItemRate(floor, item));
    offer.line3 = priceLine("价格:%s円", offer.price);
    offer.bought = status.hasFacilityItem(floor, item);
    // bought and condition are set independently. After a failed investment lowers a floor's staff
    // below an owned item's need, the offer can show both.
    if (status.isFacilityItemLocked(floor, item))
        offer.condition = formatString("购入条件:%dF的新戈布族%d人以上", floor, GameStatus::getFacilityItemNeed(floor, item));
    return offer;
}

// The anti-smoking or the anti-sleep item of the selected floor, through the model's functions
// of that item.
template <std::string (*name)(int), std::string (*image)(int), std::string (*text)(int), double (*price)(int),
          bool (GameStatus::*held)(int) const>
PurchaseOffer floorGuardOffer(const GameStatus& status)
{
    // The template parameters bind the model's per-floor getters at compile time, so one body
    // serves both management items; held is a member-function pointer called on status. line2
    // stays empty, so that line is hidden.
    const int floor = status.getSelectedFloor();
    PurchaseOffer offer;
    offer.title = name(floor);
    offer.image = image(floor);
    offer.text = text(floor);
    offer.price = price(floor);
    offer.line3 = priceLine("费用:%s円", offer.price);
    offer.bought = (status.*held)(floor);
    return offer;
}
// These are plain function pointers to the two instantiations, matching PurchaseRow::offer so the
// table can hold them like the other builders.
constexpr auto troubleItemOffer = &floorGuardOffer<&GameStatus::getTroubleItemName, &GameStatus::getTroubleItemImage,
                                               &GameStatus::getTroubleItemText, &GameStatus::getTroubleItemPrice,
                                               &GameStatus::hasTroubleItem>;
constexpr auto restItemOffer = &floorGuardOffer<&GameStatus::getRestItemName, &GameStatus::getRestItemImage,
                                            &GameStatus::getRestItemText, &GameStatus::getRestItemPrice,
                                            &GameStatus::hasRestItem>;

PurchaseOffer tapPowerItemOffer(const GameStatus& status)
{
    const int item = status.getSelectedTapPowerItem();
    PurchaseOffer offer;
    offer.title = GameStatus::getTapPowerItemName(item);
    offer.image = GameStatus::getTapPowerItemImage(item);
    offer.text = GameStatus::getTapPowerItemText(item);
    offer.price = GameStatus::getTapPowerItemPrice(item);
    // The rate is printed with no decimals, so 2.0 shows as 2.
    offer.line2 = formatString("点击能力:%.0f倍", GameStatus::getTapPowerItemRate(item));
    offer.line3 = priceLine("价格:%s円", offer.price);
    offer.bought = status.hasTapPowerItem(item);
    return offer;
}

// The purchases, by the office (a hire) and the equipment screen (the items).
void buyHire(DialogHost& host, const GameStatus& status)
{
    // Payment and its money check happen in the host; these functions only pass on the stored
    // selection.
    host.hireWorker(status.getSelectedFloor());
}
void buyFacilityItem(DialogHost& host, const GameStatus& status)
{
    host.buyFacilityItem(status.getSelectedFloor(), status.getSelectedItem());
}
void buyTroubleItem(DialogHost& host, const GameStatus& status)
{
    host.buyTroubleItem(status.getSelectedFloor());
}
void buyRestItem(DialogHost& host, const GameStatus& status)
{
    host.buyRestItem(status.getSelectedFloor());
}
void buyTapPowerItem(DialogHost& host, const GameStatus& status)
{
    host.buyTapPowerItem(status.getSelectedTapPowerItem());
}

// The analytics labels: the level a hire reached on the selected floor (a hire that opened a
// floor has selected the new one), the item bought, or none.
std::string hireLabel(const GameStatus& status)
{
    // Read after the purchase, so a hire that took a floor from 4 to 5 workers is labelled "Lv.5".
    return formatString("Lv.%d", status.getFacilityLevel(status.getSelectedFloor()));
}
std::string facilityItemLabel(const GameStatus& status)
{
    return formatString("道具%d", status.getSelectedItem());
}
// Shared by the rows whose analytics event carries an empty label.
std::string noPurchaseLabel(const GameStatus&)
{
    return "";
}

} // namespace

// Each column in the order of PurchaseRow.
const PurchaseRow PurchaseTable::kRows[PurchaseTable::kCount] = {
    // kind                       event                     screen under it           buy button
    //   offer               lines follow  purchase          analytics category   label               tutorial hire
    {GameDialog::Hire,         events::kFacilityLevelUp, PlayScreens::kOffice,     "saiyou.png",
     &hireOffer,         true,         &buyHire,         "升级",               &hireLabel,         true},
    {GameDialog::FacilityItem, events::kBuyFacilityItem, PlayScreens::kEquipment,  "buy_b.png",
     &facilityItemOffer, false,        &buyFacilityItem, "购入区域道具",       &facilityItemLabel, false},
    {GameDialog::TroubleItem,  events::kBuyTroubleItem,  PlayScreens::kEquipment,  "saiyou.png",
     troubleItemOffer,   false,        &buyTroubleItem,  "购入防止偷懒道具",   &noPurchaseLabel,   false},
    {GameDialog::RestItem,     events::kBuyRestItem,     PlayScreens::kEquipment,  "saiyou.png",
     restItemOffer,      false,        &buyRestItem,     "购入防止睡眠道具",   &noPurchaseLabel,   false},
    {GameDialog::TapPowerItem, events::kBuyTapPowerItem, PlayScreens::kEquipment,  "buy_b.png",
     &tapPowerItemOffer, false,        &buyTapPowerItem, "购入点击道具",       &noPurchaseLabel,   false},
};

// Linear scan of the rows by GameDialog type. It returns the first match, or null for a dialog
// kind with no row, which callers must check.
const PurchaseRow* PurchaseTable::find(int type)
{
    for (const PurchaseRow& purchase : kRows)
        if (purchase.type == type)
            return &purchase;
    return nullptr;
}
