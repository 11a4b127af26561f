/*
 * Drives the bike page from CurIndex, the bike on show, and the store, which holds ownership,
 * balance and the chosen bike. Start-up loads CurIndex and collects the models and cards, which
 * must happen before the first redraw. Arrow presses and purchases then change CurIndex or the
 * store and call UpdateCars, which rebuilds the view from both. The choice is stored when the
 * player goes on, so browsing alone leaves it untouched.
 */
#include <game/core/store_values.h>
#include <game/frontend/car_selection.h>

#include <game/core/game_data.h>
#include <game/core/seams/balance.h>
#include <game/core/seams/promo_hooks.h>
#include <game/frontend/decimal_text.h>
#include <game/frontend/menu_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <string>

namespace game::frontend {

namespace {
constexpr int kBikes = FrontendData::kBikeCount;
constexpr int kNextPage = 6;

// Bikes count from 1, so bike 3 is kept under "CarUnlocked3". A different format would lose the
// bikes already bought.
std::string OwnedKey(int bike) { return "CarUnlocked" + std::to_string(bike); }

void ShowOnly(const std::vector<engine::Object*>& list, int shown) {
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetActive(static_cast<int>(i) == shown);
}
}  // namespace

void CarSelection::RegisterOperations(engine::ComponentType& type) {
    type.Add("UpdateIndex", &CarSelection::UpdateIndex);
    type.Add("UpdateCars", &CarSelection::UpdateCars);
    type.Add("BuyCar", &CarSelection::BuyCar);
    type.Add("GotoLevel", &CarSelection::GotoLevel);
}

void CarSelection::OnCreate() {
    if (!menu) engine::LogError("CarSelection: the bike page is not part of a menu");
    else if (engine::Object* sounds = menu->LvlUpgradeSelSounds) sounds->SetActive(true);
}

void CarSelection::OnDestroy() {
    // Another page may have put itself in `instance` since; the test keeps this one from clearing
    // it.
    if (instance == this) instance = nullptr;
}

void CarSelection::OnStart() {
    engine::World& world = GetWorld();
    engine::Store& store = world.GetStore();
    seams::ReportPage(world, seams::PageType::Upgrade, store.ReadInt("LevelsUnlocked", 0, kCountRange), 0);
    instance = this;
    if (!store.HasKey("SelectedCar")) store.SetInt("SelectedCar", 1);
    // A store edited by other means must not point past the bikes on offer.
    CurIndex = std::clamp(store.ReadInt("SelectedCar"), 1, kBikes);
    // Written on each start, so bike 1 needs no purchase. It has to precede UpdateCars, which
    // reads the flag.
    store.SetString(OwnedKey(1), "true");
    AllCars = BikesParent->Children();
    AllSpecs = SpecsParent->Children();
    ShowArrows();
    UpdateCars();
}

// An arrow that would lead nowhere is hidden: the left one on bike 1 (also on
// the first showing, and after a press from bike 1), the right one on the last bike.
void CarSelection::ShowArrows() {
    PrevImag->SetActive(CurIndex > 1);
    NextImg->SetActive(CurIndex < kBikes);
}

void CarSelection::OnFrameStep(float) {
    if (!balance_.Changed()) return;
    const int balance = seams::ReadBalance(GetWorld().GetStore());
    SetDecimalText(TOtalMoney, balance);
    SetDecimalText(MoneyAvail, balance);
}

bool CarSelection::IsOwned(int bike) const { return GetWorld().GetStore().GetString(OwnedKey(bike)) == "true"; }

// Bike 4, for example, shows model 3, card 3 and, while not owned, CarPrices[3]; the price list
// needs an entry for each bike still for sale.
void CarSelection::UpdateCars() {
    SetDecimalText(MoneyAvail, seams::ReadBalance(GetWorld().GetStore()));
    ShowOnly(AllCars, CurIndex - 1);
    if (IsOwned(CurIndex)) {
        Lock->SetActive(false);
        BuyButton->SetActive(false);
        PricePatch->SetActive(false);
        PlayButton->SetActive(true);
    } else {
        // Lock and PlayButton keep whatever state they had.
        SetDecimalText(PriceText, CarPrices[CurIndex - 1]);
        BuyButton->SetActive(true);
        PricePatch->SetActive(true);
    }
    ShowOnly(AllSpecs, CurIndex - 1);
}

void CarSelection::UpdateIndex(bool inc) {
    CurIndex = std::clamp(CurIndex + (inc ? 1 : -1), 1, kBikes);
    ShowArrows();
    UpdateCars();
}

void CarSelection::BuyCar() {
    engine::Store& store = GetWorld().GetStore();
    const int price = CarPrices[CurIndex - 1];
    const int balance = seams::ReadBalance(store);
    // A balance equal to the price is enough: 500 coins buy a bike at 500 and leave 0.
    if (balance < price) return;
    seams::WriteBalance(store, balance - price);
    // Set before UpdateCars, which reads it back to swap the price for the go-on button.
    store.SetString(OwnedKey(CurIndex), "true");
    UpdateCars();
}

void CarSelection::GotoLevel() {
    if (!IsOwned(CurIndex)) return;
    // Tested before the store is written, so a page that cannot move on leaves the earlier choice
    // in place.
    if (!menu) {
        engine::LogError("CarSelection.GotoLevel: the bike page is not part of a menu; bike not taken");
        return;
    }
    GetWorld().GetStore().SetInt("SelectedCar", CurIndex);
    menu->ShowMenu(kNextPage);
}

}  // namespace game::frontend
