// The weapon page on the real "Menu" scene: a fresh installation, stepping
// without wrap-around, the price display, buying at the price and one coin
// short, and selecting a weapon, which starts the level through "Loading".

#include "frontend_fixture.h"

#include <game/core/seams/balance.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/weapon_selection.h>

#include <engine/store.h>

namespace {

using game::frontend::Menu;
using game::frontend::WeaponPanel;
using game::frontend::WeaponSelection;

constexpr int kWeaponPage = static_cast<int>(Menu::WeaponSelection);

class WeaponSelectionTest : public test::FrontendFixture {
protected:
    // The page reads its saved values as it opens, so a test writes the store before this call.
    WeaponSelection& OpenWeapons() {
        OpenMenu();
        return *ShowPage(kWeaponPage).Get<WeaponSelection>();
    }
    bool ClickOnPage(const char* button) { return Click(Page(kWeaponPage), button); }
    // Steps to weapon `n` and runs a frame, so its panel has started.
    WeaponPanel& ShowWeapon(WeaponSelection& page, int n) {
        while (page.index < n - 1) EXPECT_TRUE(ClickOnPage("NextButton"));
        while (page.index > n - 1) EXPECT_TRUE(ClickOnPage("PrevButton"));
        Step();
        // `n` counts from 1 and `index` from 0, so weapon 5 takes four clicks from index 0. Keep
        // `n` within 1 to 7: the arrows stop at the ends, and a loop aiming past them would not
        // finish.
        return *page.AllWeapons[n - 1]->Get<WeaponPanel>();
    }
};

TEST_F(WeaponSelectionTest, FreshInstallationCreatesTheSelectionAsWeaponOne) {
    WeaponSelection& page = OpenWeapons();
    // The three keys are stored counting from 1, while the lists on the page count from 0, so a
    // stored 1 shows entry 0.
    for (const char* key : {"SelWep", "SelSpecific", "SelKnifeNames"}) EXPECT_EQ(store.GetInt(key), 1) << key;
    EXPECT_EQ(ShownIndex(page.AllWeapons), 0);
    EXPECT_EQ(ShownIndex(page.allSpecifications), 0);
    EXPECT_EQ(ShownIndex(page.allKnifeNames), 0);
    const WeaponPanel& panel = *page.AllWeapons[0]->Get<WeaponPanel>();
    EXPECT_EQ(panel.PriceText->text, "Available") << "the default weapon is selectable from the start";
    EXPECT_TRUE(panel.Select->ActiveSelf());
    EXPECT_FALSE(panel.Buy->ActiveSelf());
    EXPECT_EQ(page.MOneyText->text, "0");
}

TEST_F(WeaponSelectionTest, ThePageOpensOnTheWeaponSelectedLast) {
    for (const char* key : {"SelWep", "SelSpecific", "SelKnifeNames"}) store.SetInt(key, 3);
    WeaponSelection& page = OpenWeapons();
    EXPECT_EQ(ShownIndex(page.AllWeapons), 2);
    EXPECT_EQ(ShownIndex(page.allSpecifications), 2);
    EXPECT_EQ(ShownIndex(page.allKnifeNames), 2);
}

TEST_F(WeaponSelectionTest, ArrowsStopAtWeaponsOneAndSeven) {
    WeaponSelection& page = OpenWeapons();
    // Six clicks lead from index 0 to index 6, so the last three press against the end. The button
    // must still take those clicks, and the index must neither pass 6 nor return to 0.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(ClickOnPage("NextButton"));
    EXPECT_EQ(page.index, 6);
    EXPECT_EQ(ShownIndex(page.AllWeapons), 6);
    EXPECT_EQ(ShownIndex(page.allSpecifications), 6);
    EXPECT_EQ(ShownIndex(page.allKnifeNames), 6);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(ClickOnPage("PrevButton"));
    EXPECT_EQ(ShownIndex(page.AllWeapons), 0);
    EXPECT_EQ(ShownIndex(page.allKnifeNames), 0);
}

TEST_F(WeaponSelectionTest, AWeaponNotBoughtShowsASpaceAndItsPriceInSize32) {
    // Pins the shipped price, so that a changed balance stops the test here rather than at the
    // literal " 500" below.
    ASSERT_EQ(data.frontend.weapons[1].price, 500) << "the shipped weapon 2 costs 500";
    WeaponSelection& page = OpenWeapons();
    for (int n = 2; n <= 7; ++n) {
        SCOPED_TRACE("weapon " + std::to_string(n));
        WeaponPanel& panel = ShowWeapon(page, n);
        EXPECT_EQ(panel.PriceText->text, " " + std::to_string(data.frontend.weapons[n - 1].price));
        EXPECT_EQ(panel.PriceText->fontSize, 32);
        EXPECT_TRUE(panel.PriceText->GetObject().ActiveSelf());
        EXPECT_TRUE(panel.Buy->ActiveSelf());
        EXPECT_FALSE(panel.Select->ActiveSelf());
    }
    // The loop has moved on to weapon 7, yet the panel of weapon 2 keeps its text. The literal
    // checks the format without building the expected text from the data.
    EXPECT_EQ(page.AllWeapons[1]->Get<WeaponPanel>()->PriceText->text, " 500");
}

TEST_F(WeaponSelectionTest, AWeaponBoughtEarlierShowsAvailableAndTheSelectButton) {
    store.SetInt("WeaponStatus5", 1);
    WeaponPanel& panel = ShowWeapon(OpenWeapons(), 5);
    EXPECT_TRUE(panel.Unlocked);
    EXPECT_EQ(panel.PriceText->text, "Available");
    EXPECT_TRUE(panel.Select->ActiveSelf());
    EXPECT_FALSE(panel.Buy->ActiveSelf());
}

TEST_F(WeaponSelectionTest, BuyingTakesExactlyTheCostAndNeverOneCoinMore) {
    struct Case { int weapon; int shortBy; };
    // With weapon 2 at 500, its two cases start with balances of 500 and 499.
    for (Case c : {Case{2, 0}, Case{2, 1}, Case{7, 0}, Case{7, 1}}) {
        SCOPED_TRACE("weapon " + std::to_string(c.weapon) + " short by " + std::to_string(c.shortBy));
        const int cost = data.frontend.weapons[c.weapon - 1].price;
        const std::string status = "WeaponStatus" + std::to_string(c.weapon);
        // The store lasts through the loop: the case before may have bought this weapon, and a
        // status left at 1 would hide the price and the buy button.
        store.SetInt(status, 0);
        store.SetInt("TotalMoney", cost - c.shortBy);
        WeaponPanel& panel = ShowWeapon(OpenWeapons(), c.weapon);
        // The click has to land even when the money falls short; the refusal shows in the
        // unchanged balance, status and text.
        ASSERT_TRUE(Click(panel.GetObject(), "BuyButton"));
        if (c.shortBy == 0) {
            EXPECT_EQ(store.GetInt("TotalMoney"), 0);
            EXPECT_EQ(store.GetInt(status), 1);
            EXPECT_EQ(panel.PriceText->text, "Available");
            EXPECT_TRUE(panel.Select->ActiveSelf());
            EXPECT_FALSE(panel.Buy->ActiveSelf());
        } else {
            EXPECT_EQ(store.GetInt("TotalMoney"), cost - 1);
            EXPECT_EQ(store.GetInt(status), 0);
            EXPECT_EQ(panel.PriceText->text, " " + std::to_string(cost));
            EXPECT_TRUE(panel.Buy->ActiveSelf());
        }
    }
}

TEST_F(WeaponSelectionTest, SelectingWeaponFourStoresItThreeTimesAndStartsTheLevelThroughLoading) {
    // A weapon not bought shows the buy button in place of the select button, so this one is
    // marked as bought first.
    store.SetInt("WeaponStatus4", 1);
    store.SetInt("SelectedLevel", 3);
    WeaponPanel& panel = ShowWeapon(OpenWeapons(), 4);
    // Opening the menu may have recorded loads of its own; clearing leaves those that follow the
    // click.
    loads.clear();
    ASSERT_TRUE(Click(panel.GetObject(), "SelectButton"));
    for (const char* key : {"SelWep", "SelSpecific", "SelKnifeNames"}) EXPECT_EQ(store.GetInt(key), 4) << key;
    // The click sets the target at once, while the list of loads is compared after a frame has
    // run.
    EXPECT_EQ(game::Loading::LevelToLoad, "Game");
    Step();
    EXPECT_EQ(loads, (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(store.GetInt("SelectedLevel"), 3);
}

TEST_F(WeaponSelectionTest, BalanceFollowsEveryWriteInTheNextFrame) {
    WeaponSelection& page = OpenWeapons();
    // The page is already open, so seeing 77 proves that the text follows the store and is not
    // just read once on opening.
    game::seams::WriteBalance(store, 77);
    Step();
    EXPECT_EQ(page.MOneyText->text, "77");
}

}  // namespace
