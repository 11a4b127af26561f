/*
 * Shows one level picture and one select button at a time and marks each level open or locked by
 * comparing its index with the stored "LevelsUnlocked". Picture and button have separate indices,
 * bikeIndex and missionSelectIndex, which start-up sets to the same level and the arrows then move
 * together or, for the button, alone. Start-up applies the locks first and then the visibility of
 * pictures, buttons and bars. Choosing an open level stores it and hands control to the menu.
 */
#include <game/core/store_values.h>
#include <game/frontend/level_selection.h>

#include <game/core/game_data.h>
#include <game/core/seams/balance.h>
#include <game/core/seams/promo_hooks.h>
#include <game/frontend/decimal_text.h>
#include <game/frontend/menu_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>

namespace game::frontend {

namespace {
// Wrapping follows this fixed count, not the list sizes; an index beyond a shorter list would show
// nothing.
constexpr int kLast = FrontendData::kLevelCount - 1;

// Meant for single steps: kLast + 1 gives 0 and −1 gives kLast. A larger overshoot also lands on
// an end, not on the remainder.
int Wrap(int index) {
    if (index > kLast) return 0;
    if (index < 0) return kLast;
    return index;
}

// Shows entry `shown` of `list` and hides the others; an index outside the
// list hides them all.
template <class T> void ShowOnly(const std::vector<T*>& list, int shown) {
    for (size_t i = 0; i < list.size(); ++i) list[i]->GetObject().SetActive(static_cast<int>(i) == shown);
}
}  // namespace

void LevelSelection::RegisterOperations(engine::ComponentType& type) {
    type.Add("nextArrow", &LevelSelection::nextArrow);
    type.Add("prevArrow", &LevelSelection::prevArrow);
    type.Add("nextArrowLs", &LevelSelection::nextArrowLs);
    type.Add("prevArrowLs", &LevelSelection::prevArrowLs);
    type.Add("MissionSelect", &LevelSelection::MissionSelect);
    type.Add("CycleVehicles", &LevelSelection::CycleVehicles);
    type.Add("BarFilling", &LevelSelection::BarFilling);
    type.Add("CheckLocks", &LevelSelection::CheckLocks);
    // The check guards calls made by name; code that calls SelectLevel directly must pass a valid
    // level itself.
    type.Add("SelectLevel", &LevelSelection::SelectLevel).Accepts(&LevelSelection::IsLevel, "a level of the carousel");
}

void LevelSelection::OnCreate() { Instance = this; }

void LevelSelection::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LevelSelection::OnStart() {
    engine::World& world = GetWorld();
    engine::Store& store = world.GetStore();
    // Reported before the key is created, so a first visit reports level 0.
    seams::ReportPage(world, seams::PageType::LvlSelection, store.ReadInt("LevelsUnlocked", 0, kCountRange), 0);
    if (!store.HasKey("LevelsUnlocked")) store.SetInt("LevelsUnlocked", 1);

    // Read again because the key may just have been created with 1.
    const int unlocked = store.ReadInt("LevelsUnlocked", 0, kCountRange);
    unlockedLevels = unlocked;
    // Past the last level (the last one completed) the carousel opens on the
    // last level rather than on a slot that does not exist.
    const int opening = std::min(unlocked, static_cast<int>(menuTrackImages.size())) - 1;
    // With 10 pictures, 3 unlocked levels open the carousel at index 2, level 3; 11 unlocked give
    // index 9, the last picture.
    missionSelectIndex = opening;
    bikeIndex = opening;
    // Has to run before the bar loop below, since it switches on the bar of each open level. With
    // 3 unlocked it lights bars 0 to 2, and the loop then leaves 0 and 1.
    CheckLocks();
    MissionSelect();
    CycleVehicles();

    myLvl = store.ReadInt("SelectedLevel", 0, kLevelNumberRange);
    // The highest open level is not completed yet: its bar goes again.
    for (size_t i = 0; i < menuTrackImages.size(); ++i)
        barFillings[i]->GetObject().SetActive(static_cast<int>(i) < unlocked - 1);
}

void LevelSelection::OnFrameStep(float) {
    if (balance_.Changed()) SetDecimalText(TOtalMoney, seams::ReadBalance(GetWorld().GetStore()));
}

void LevelSelection::nextArrow() {
    bikeIndex = Wrap(bikeIndex + 1);
    CycleVehicles();
    nextArrowLs();
}

void LevelSelection::prevArrow() {
    bikeIndex = Wrap(bikeIndex - 1);
    CycleVehicles();
    prevArrowLs();
}

void LevelSelection::nextArrowLs() {
    missionSelectIndex = Wrap(missionSelectIndex + 1);
    MissionSelect();
}

void LevelSelection::prevArrowLs() {
    missionSelectIndex = Wrap(missionSelectIndex - 1);
    MissionSelect();
}

void LevelSelection::MissionSelect() { ShowOnly(selectMission, missionSelectIndex); }

void LevelSelection::CycleVehicles() { ShowOnly(menuTrackImages, bikeIndex); }

// Follows the button's index, not the picture's, and hides the other bars, replacing what
// CheckLocks had set.
void LevelSelection::BarFilling() { ShowOnly(barFillings, missionSelectIndex); }

// Index i is open when i is below the unlocked count, so 3 opens levels 1 to 3. The number of
// pictures sets the loop, so the button, bar and lock lists must be at least as long; the labels
// alone may be shorter.
void LevelSelection::CheckLocks() {
    const int unlocked = GetWorld().GetStore().ReadInt("LevelsUnlocked", 0, kCountRange);
    for (size_t i = 0; i < menuTrackImages.size(); ++i) {
        const bool open = static_cast<int>(i) < unlocked;
        selectMission[i]->GetObject().Get<engine::Button>()->interactable = open;
        // An inert button must not invite a press.
        if (i < selectLabels.size() && selectLabels[i])
            selectLabels[i]->text = open ? "PLAY LEVEL " + std::to_string(i + 1) : "LOCKED";
        barFillings[i]->GetObject().SetActive(open);
        locksIMG[i]->GetObject().SetActive(!open);
        // A locked level's picture is not touched, so its two children keep the state they already
        // had.
        if (open) {
            engine::Object& picture = menuTrackImages[i]->GetObject();
            picture.Child(0)->SetActive(false);
            picture.Child(1)->SetActive(true);
        }
    }
}

bool LevelSelection::IsLevel(int level) const {
    return level >= 1 && level <= static_cast<int>(menuTrackImages.size());
}

void LevelSelection::SelectLevel(int level) {
    engine::Store& store = GetWorld().GetStore();
    // A locked level is ignored without a message; a level equal to the unlocked count passes.
    if (store.ReadInt("LevelsUnlocked", 0, kCountRange) < level) return;
    if (!menu) {
        engine::LogError("LevelSelection.SelectLevel: the level page is not part of a menu; level not selected");
        return;
    }
    // Stored before the page changes, so whatever ShowMenu brings up already reads the new level.
    store.SetInt("SelectedLevel", level);
    menu->ShowMenu(static_cast<int>(Menu::WeaponSelection));
}

}  // namespace game::frontend
