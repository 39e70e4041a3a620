#include "screens/PlayScreens.h"

#include "core/ZentriScrollView.h"
#include "screens/BaseLayer.h"
#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "screens/StatusLayer.h"
#include "screens/TroubleLayer.h"

namespace {

// A part of a screen as the root layer holds it, through the root layer's getter of it.
template <auto getter>
ZentriLayer* screenLayerOf(const BaseLayer& root)
{
    return (root.*getter)();
}
template <auto getter>
ZentriScrollView* screenScrollOf(const BaseLayer& root)
{
    return (root.*getter)();
}

void refreshShopItems(const BaseLayer& root)
{
    root.getFacilityLayer()->refreshItems();
}

} // namespace

// The four play screens, each column in the order of PlayScreenRow.
const PlayScreenRow PlayScreens::kRows[PlayScreens::kCount] = {
    // number     name        analytics       tutorial ad  tab bar  board  board ad
    //   layer, scroll view                                                   over office  refresh on entering
    //   opens at top  touches off when left  dialog switches touches  tutorial holds them  room ads after a dialog
    {kOffice,      "game",     "游戏画面",     "opening",   75,      true,  true,
     &screenLayerOf<&BaseLayer::getGameLayer>, &screenScrollOf<&BaseLayer::getGameScroll>,          false, nullptr,
     false,        false,                 true,                    true,                false},
    {kEquipment,   "facility", "设备画面",     "facility",  25,      true,  true,
     &screenLayerOf<&BaseLayer::getFacilityLayer>, &screenScrollOf<&BaseLayer::getFacilityScroll>,  true,  &refreshShopItems,
     true,         false,                 true,                    false,               false},
    // The smoking room fits the window: it lies on the root layer without a scroll view.
    {kSmokingRoom, "trouble",  "抽烟室画面",   "trouble",   0,       false, false,
     &screenLayerOf<&BaseLayer::getTroubleLayer>, nullptr,                                          true,  nullptr,
     false,        true,                  false,                   false,               true},
    {kStatus,      "status",   "能力画面",     "status",    25,      false, false,
     &screenLayerOf<&BaseLayer::getStatusLayer>, &screenScrollOf<&BaseLayer::getStatusScroll>,      true,  nullptr,
     true,         false,                 false,                   false,               false},
};

const PlayScreenRow* PlayScreens::find(int number)
{
    for (const PlayScreenRow& screen : kRows)
        if (screen.number == number)
            return &screen;
    return nullptr;
}
