/*
 * Steps through the weapons and, for each, sells it or starts the game with it. WeaponSelection
 * loads three indices from the store and shows one object of each list; stepping changes what is
 * shown, not what is stored. WeaponPanel keeps an Unlocked flag backed by a store key of its own
 * and writes the three selection keys when its weapon is chosen. The two classes hold no pointer
 * to each other and share only the store.
 */
#include <game/frontend/weapon_selection.h>

#include <game/core/seams/balance.h>
#include <game/frontend/decimal_text.h>
#include <game/level/level_data.h>
#include <game/core/game_data.h>

#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <string>

namespace game::frontend {

namespace {
constexpr int kLastWeapon = FrontendData::kWeaponCount - 1;
constexpr const char* kSelectionKeys[] = {"SelWep", "SelSpecific", "SelKnifeNames"};

// An index outside the list (a stored number out of range) hides every entry.
void ShowOnly(const std::vector<engine::Object*>& list, int shown) {
    for (engine::Object* o : list) o->SetActive(false);
    if (shown >= 0 && shown < static_cast<int>(list.size())) list[shown]->SetActive(true);
}

std::string StatusKey(int weapon) { return "WeaponStatus" + std::to_string(weapon); }
}  // namespace

void WeaponSelection::RegisterOperations(engine::ComponentType& type) {
    type.Add("ChangeWeapon", &WeaponSelection::ChangeWeapon);
}

void WeaponSelection::OnStart() {
    engine::Store& store = GetWorld().GetStore();
    // The stored numbers count from 1 and the indices from 0, so the default of 1 shows the first
    // entry and a stored 3 shows entry 2.
    for (const char* key : kSelectionKeys)
        if (!store.HasKey(key)) store.SetInt(key, 1);
    index = store.ReadInt("SelWep") - 1;
    indexSpecification = store.ReadInt("SelSpecific") - 1;
    indexKnifes = store.ReadInt("SelKnifeNames") - 1;
    ShowOnly(AllWeapons, index);
    ShowOnly(allSpecifications, indexSpecification);
    ShowOnly(allKnifeNames, indexKnifes);
}

void WeaponSelection::OnFrameStep(float) {
    if (balance_.Changed()) SetDecimalText(MOneyText, seams::ReadBalance(GetWorld().GetStore()));
}

void WeaponSelection::ChangeWeapon(bool inc) {
    const int d = inc ? 1 : -1;
    // Each index is clamped on its own, so a step past either end changes nothing, and a stored
    // number out of range comes back into the list on the first press.
    index = std::clamp(index + d, 0, kLastWeapon);
    ShowOnly(AllWeapons, index);
    indexSpecification = std::clamp(indexSpecification + d, 0, kLastWeapon);
    ShowOnly(allSpecifications, indexSpecification);
    indexKnifes = std::clamp(indexKnifes + d, 0, kLastWeapon);
    ShowOnly(allKnifeNames, indexKnifes);
}

void WeaponPanel::RegisterOperations(engine::ComponentType& type) {
    type.Add("CheckStatus", &WeaponPanel::CheckStatus);
    type.Add("BuyWeapon", &WeaponPanel::BuyWeapon);
    type.Add("SelectWeapon", &WeaponPanel::SelectWeapon);
}

void WeaponPanel::OnStart() {
    // The store can only raise the flag: a weapon the scene marks as unlocked stays so without a
    // stored status.
    if (GetWorld().GetStore().ReadInt(StatusKey(WeaponNum)) == 1) Unlocked = true;
    CheckStatus();
}

void WeaponPanel::CheckStatus() {
    if (Unlocked) {
        Buy->SetActive(false);
        Select->SetActive(true);
        PriceText->text = "Available";
        return;
    }
    Buy->SetActive(true);
    Select->SetActive(false);
    PriceText->GetObject().SetActive(true);
    PriceText->text = " " + std::to_string(WeaponCost);
    PriceText->fontSize = kPriceFontSize;
}

void WeaponPanel::BuyWeapon() {
    engine::Store& store = GetWorld().GetStore();
    const int balance = seams::ReadBalance(store);
    // A balance equal to the cost is enough: 500 coins buy a weapon of 500 and leave 0. A refused
    // purchase returns before anything is written.
    if (balance < WeaponCost) return;
    store.SetInt(StatusKey(WeaponNum), 1);
    seams::WriteBalance(store, balance - WeaponCost);
    Unlocked = true;
    CheckStatus();
}

void WeaponPanel::SelectWeapon() {
    engine::Store& store = GetWorld().GetStore();
    // All three keys take the same number, so the preview, stat card and name card open on the
    // same weapon next time.
    for (const char* key : kSelectionKeys) store.SetInt(key, WeaponNum);
    Loading::LevelToLoad = "Game";
    GetWorld().LoadScene("Loading");
}

}  // namespace game::frontend
