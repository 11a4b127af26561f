// The rider's weapon sets: each shows the weapon chosen on the weapon page,
// or the default weapon (child 0) while the switch button says so.

#include "game_fixture.h"

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/weapon_enabler.h>
#include <game/scenes/scenes.h>
#include <game/story/story_boards.h>

#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Object;
using engine::World;
using game::GameManager;
using game::WeaponEnabler;

// Index of the one child shown, -1 for none, -2 for more than one.
int ShownChild(const Object& set) {
    // The first visible child stores its index and a second turns the result into -2, which
    // further ones keep: children 1 and 4 shown give 1, then -2.
    int shown = -1;
    for (size_t i = 0; i < set.Children().size(); ++i)
        if (set.Children()[i]->ActiveSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
}

// A rider with three weapon sets of eight weapons, and a level controller
// that is never set up (its object stays off); the sets are created with the scene.
class WeaponSetTest : public test::SceneFixture {
protected:
    // The choice goes into the store before the scene loads, because the sets read it when they
    // are created. A second call replaces `gm` but appends to `sets`, so clear `sets` before it.
    void Build(int selWep, int weaponCount = 8) {
        store.SetInt("SelWep", selWep);
        LoadTestScene(
            [=, this](World& w, engine::Scene&) {
                Object& holder = w.CreateObject("Controller");
                holder.SetActive(false);
                gm = &holder.Add<GameManager>();
                Object& rider = w.CreateObject("Rider");
                for (const char* name : {"WeaponLeft", "WeaponRight", "WeaponBack"}) {
                    Object& set = w.CreateObject(name, &rider);
                    for (int k = 0; k < weaponCount; ++k) w.CreateObject("Weapon" + std::to_string(k), &set);
                    sets.push_back(&set);
                    // Connected to the level before they are created, as the level set-up does.
                    gm->wepEnablers.push_back(&set.Add<WeaponEnabler>());
                    gm->wepEnablers.back()->level = gm;
                }
                auto& boards = holder.Add<game::StoryBoards>();
                boards.level = gm;
                gm->storyBoards = &boards;
            },
            "Rider" + std::to_string(++builds));
    }
    GameManager* gm = nullptr;
    std::vector<Object*> sets;
    // Gives each build in a test its own scene name: Rider1, Rider2 and so on.
    int builds = 0;
};

TEST_F(WeaponSetTest, EverySetShowsTheChosenWeaponAndTheSwitchTogglesToTheDefaultAndBack) {
    Build(3);
    for (Object* set : sets) EXPECT_EQ(ShownChild(*set), 3) << set->Name();
    // No frame runs between the switch and the checks, so the call itself has to update the sets.
    gm->SwitchWeapon();
    EXPECT_TRUE(gm->isDefWeapon);
    for (Object* set : sets) EXPECT_EQ(ShownChild(*set), 0) << set->Name();
    gm->SwitchWeapon();
    EXPECT_FALSE(gm->isDefWeapon);
    for (Object* set : sets) EXPECT_EQ(ShownChild(*set), 3) << set->Name();
}

TEST_F(WeaponSetTest, TheStoredChoiceIsTheChildShownAndTheDefaultStaysChildZero) {
    for (int selWep = 0; selWep <= 7; ++selWep) {
        SCOPED_TRACE("SelWep " + std::to_string(selWep));
        Build(selWep);
        // Entry 2 is WeaponBack, the third set built. For a stored 0 the choice and the default
        // are the same child, so the switch changes nothing visible.
        EXPECT_EQ(ShownChild(*sets[2]), selWep);
        gm->SwitchWeapon();
        EXPECT_EQ(ShownChild(*sets[2]), 0);
        // Build appends, so without this, entry 2 would still point into the scene of the first
        // round.
        sets.clear();
    }
}

TEST_F(WeaponSetTest, AStoredWeaponWithNoModelShowsTheDefaultAndSaysSo) {
    // The capture starts before the build because the message comes while the sets are created.
    // The children run from 0 to 7, so 9 has no match.
    engine::LogCapture log;
    Build(9);
    for (Object* set : sets) EXPECT_EQ(ShownChild(*set), 0);
    EXPECT_TRUE(log.Contains("SelWep 9 has no weapon model"));
}

TEST_F(WeaponSetTest, ASetWithoutChildrenIgnoresUpdates) {
    Build(3, 0);
    auto* set = sets[0]->Get<WeaponEnabler>();
    EXPECT_TRUE(set->Weapons.empty());
    // Called directly and then through the switch: neither path may index into the empty list.
    set->UpdateWeapon();
    gm->SwitchWeapon();
    EXPECT_TRUE(sets[0]->Children().empty());
}

TEST_F(WeaponSetTest, ASetCreatedLaterReadsTheSwitchStateOfThatMoment) {
    Build(5);
    Object& late = world->CreateObject("WeaponLate", sets[0]->Parent());
    // Kept off until its weapons and its level are in place, so that it does not start without
    // them.
    late.SetActive(false);
    for (int k = 0; k < 8; ++k) world->CreateObject("Weapon" + std::to_string(k), &late);
    late.Add<WeaponEnabler>().level = gm;
    // The late set is not in `wepEnablers`, so this switch does not reach it. Child 0 rather than
    // 5 shows that it read `isDefWeapon` when it was switched on.
    gm->SwitchWeapon();
    late.SetActive(true);
    EXPECT_EQ(ShownChild(late), 0);
    EXPECT_EQ(late.Get<WeaponEnabler>()->Weapons.size(), 8u);
}

// ---- the game scene -------------------------------------------------------------------------------

using WeaponGameSceneTest = test::GameFixture;

TEST_F(WeaponGameSceneTest, TheRidersSetsShowTheChosenWeaponAndTheHudButtonSwitchesThem) {
    for (int selWep : {3, 6}) {
        SCOPED_TRACE("SelWep " + std::to_string(selWep));
        store.SetInt("SelWep", selWep);
        GameManager& gm = StartLevel(2);
        Step();
        ASSERT_EQ(gm.wepEnablers.size(), data.extras.weapons.holders.size());
        // The vectors hold pointers, so equality means that the level and the bike share the same
        // sets in the same order.
        EXPECT_EQ(gm.wepEnablers, gm.Bike_Control->wepEnablers);
        EXPECT_FALSE(gm.isDefWeapon);
        Object* back = gm.Bike_Control->bikeSetting.bikerMan->FindDescendant("WeaponBack");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ShownChild(*back), selWep);
        for (WeaponEnabler* set : gm.wepEnablers)
            EXPECT_EQ(set->GetObject().Children().size(), data.extras.weapons.models.size());

        // Looked up again in each round, because the level is started anew.
        Object* button = world->Find("WeaponSwitchButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Get<engine::Button>()->Click());
        EXPECT_EQ(ShownChild(*back), 0);
        ASSERT_TRUE(button->Get<engine::Button>()->Click());
        EXPECT_EQ(ShownChild(*back), selWep);
    }
}

}  // namespace
