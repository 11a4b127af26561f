// The bike page on the real "Menu" scene: a fresh installation, stepping
// without wrap-around, buying at the price and one coin short, going on, and
// the shipped prices against the shipped rewards.

#include "frontend_fixture.h"

#include <game/core/seams/balance.h>
#include <game/frontend/car_selection.h>
#include <game/frontend/menu_manager.h>

#include <engine/render.h>
#include <engine/store.h>

namespace {

using game::frontend::CarSelection;
using game::frontend::Menu;
using game::frontend::MenuManager;

// The fixture's page helpers take the page as an integer index into the menu's list, so the enum
// value is converted once here.
constexpr int kBikePage = static_cast<int>(Menu::CarSelection);

class BikeSelectionTest : public test::FrontendFixture {
protected:
    // Opens the menu anew and only then reads the instance, so the reference belongs to the page
    // now shown. Tests write the store first, because the page takes its starting bike from
    // SelectedCar as it opens.
    CarSelection& OpenBikes() {
        OpenMenu();
        ShowPage(kBikePage);
        return *CarSelection::instance;
    }
    bool ClickOnPage(const char* button) { return Click(Page(kBikePage), button); }
    // Walks with the real arrow buttons, so each step also runs the page's own handling. CurIndex
    // counts from 1. A refused click fails the ASSERT and leaves the helper, which keeps the loops
    // from running forever.
    void StepTo(CarSelection& page, int bike) {
        while (page.CurIndex < bike) ASSERT_TRUE(ClickOnPage("NextButton"));
        while (page.CurIndex > bike) ASSERT_TRUE(ClickOnPage("PrevButton"));
    }
    std::string Owned(int bike) { return store.GetString("CarUnlocked" + std::to_string(bike)); }
};

TEST_F(BikeSelectionTest, FreshInstallationShowsBikeOneOwnedWithTheGoOnButton) {
    CarSelection& page = OpenBikes();
    EXPECT_EQ(store.GetInt("SelectedCar"), 1);
    EXPECT_EQ(Owned(1), "true");
    EXPECT_EQ(page.CurIndex, 1);
    // The bike number counts from 1 and the lists from 0, so bike 1 shows entry 0. The same shift
    // applies to the prices further down.
    EXPECT_EQ(ShownIndex(page.AllCars), 0);
    EXPECT_EQ(ShownIndex(page.AllSpecs), 0);
    EXPECT_EQ(page.AllCars.size(), 10u);
    EXPECT_TRUE(page.PlayButton->ActiveSelf());
    EXPECT_FALSE(page.BuyButton->ActiveSelf());
    EXPECT_FALSE(page.PricePatch->ActiveSelf());
    EXPECT_FALSE(page.Lock->ActiveSelf());
    EXPECT_EQ(page.MoneyAvail->text, "0");
    EXPECT_EQ(page.TOtalMoney->text, "0");
}

TEST_F(BikeSelectionTest, TheModelsShownAreTheBikesTheLevelRides) {
    CarSelection& page = OpenBikes();
    for (size_t i = 0; i < data.bikes.size(); ++i)
        EXPECT_EQ(page.AllCars[i]->Get<engine::MeshRenderer>()->mesh, "bike_" + std::to_string(i + 1));
}

TEST_F(BikeSelectionTest, ArrowsStopAtBikesOneAndTenAndHideThemselvesThere) {
    CarSelection& page = OpenBikes();
    StepTo(page, 10);
    EXPECT_FALSE(page.NextImg->ActiveSelf());
    EXPECT_TRUE(page.PrevImag->ActiveSelf());
    EXPECT_FALSE(ClickOnPage("NextButton")) << "the hidden right arrow cannot be pressed";
    EXPECT_EQ(page.CurIndex, 10);
    EXPECT_EQ(ShownIndex(page.AllCars), 9);
    EXPECT_EQ(ShownIndex(page.AllSpecs), 9);
    StepTo(page, 1);
    EXPECT_FALSE(page.PrevImag->ActiveSelf());
    EXPECT_TRUE(page.NextImg->ActiveSelf());
    EXPECT_EQ(ShownIndex(page.AllCars), 0);
    // Called directly, because the left arrow is hidden at bike 1 and a click would never reach
    // this code. The argument false steps to the left.
    page.UpdateIndex(false);
    EXPECT_EQ(page.CurIndex, 1) << "stepping left from bike 1 keeps bike 1";
}

TEST_F(BikeSelectionTest, AnArrowThatLeadsNowhereIsHiddenFromTheFirstShowing) {
    struct Case { int stored; bool left, right; };
    for (Case c : {Case{1, false, true}, Case{2, true, true}, Case{10, true, false}}) {
        SCOPED_TRACE(c.stored);
        // Only the starting bike is set, not its ownership: the page has to open on it and set
        // both arrows before any of them is pressed.
        store.SetInt("SelectedCar", c.stored);
        CarSelection& page = OpenBikes();
        EXPECT_EQ(page.PrevImag->ActiveSelf(), c.left);
        EXPECT_EQ(page.NextImg->ActiveSelf(), c.right);
    }
    CarSelection& page = *CarSelection::instance;
    // The last case left the page on bike 10, so this walks back through all nine steps before
    // trying one more to the left.
    StepTo(page, 1);
    page.UpdateIndex(false);
    EXPECT_FALSE(page.PrevImag->ActiveSelf()) << "a press from bike 1 leaves the left arrow hidden";
}

TEST_F(BikeSelectionTest, ABikeForSaleShowsItsPriceAndTheBuyButton) {
    CarSelection& page = OpenBikes();
    StepTo(page, 3);
    EXPECT_EQ(page.PriceText->text, std::to_string(data.frontend.bikePrices[2]));
    EXPECT_TRUE(page.BuyButton->ActiveSelf());
    EXPECT_TRUE(page.PricePatch->ActiveSelf());
}

TEST_F(BikeSelectionTest, BuyingTakesExactlyThePriceAndNeverOneCoinMore) {
    struct Case { int bike; int shortBy; };
    // The cheapest and the last step of the range, each with exactly the price and with one coin
    // less, so a comparison that is off by one fails on either side.
    for (Case c : {Case{2, 0}, Case{2, 1}, Case{10, 0}, Case{10, 1}}) {
        SCOPED_TRACE("bike " + std::to_string(c.bike) + " short by " + std::to_string(c.shortBy));
        const int price = data.frontend.bikePrices[c.bike - 1];
        store.SetInt("TotalMoney", price - c.shortBy);
        // The case before may have bought this same bike. If it stayed owned, there would be no
        // buy button to press in the case that is one coin short.
        store.SetString("CarUnlocked" + std::to_string(c.bike), "");
        CarSelection& page = OpenBikes();
        StepTo(page, c.bike);
        // The click itself succeeds in both cases: the button can be pressed without enough money,
        // and the purchase is refused afterwards.
        ASSERT_TRUE(ClickOnPage("BuyButton"));
        if (c.shortBy == 0) {
            EXPECT_EQ(store.GetInt("TotalMoney"), 0);
            EXPECT_EQ(Owned(c.bike), "true");
            EXPECT_FALSE(page.BuyButton->ActiveSelf()) << "owned at once";
            EXPECT_FALSE(page.PricePatch->ActiveSelf());
            EXPECT_TRUE(page.PlayButton->ActiveSelf());
            EXPECT_EQ(page.MoneyAvail->text, "0");
        } else {
            EXPECT_EQ(store.GetInt("TotalMoney"), price - 1);
            EXPECT_EQ(Owned(c.bike), "");
            EXPECT_TRUE(page.BuyButton->ActiveSelf());
        }
    }
}

TEST_F(BikeSelectionTest, GoingOnWithABikeNotOwnedDoesNothingAndWithAnOwnedOneStoresIt) {
    store.SetInt("TotalMoney", 5000);
    CarSelection& page = OpenBikes();
    StepTo(page, 3);
    // The button is still visible from bike 1, which is owned, so pressing it for bike 3 is
    // possible and the ownership check has to happen in the press itself.
    ASSERT_TRUE(page.PlayButton->ActiveSelf()) << "the go-on button keeps its state while a bike is for sale";
    ASSERT_TRUE(ClickOnPage("PlayButton"));
    EXPECT_EQ(store.GetInt("SelectedCar"), 1);
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), kBikePage);

    ASSERT_TRUE(ClickOnPage("BuyButton"));
    ASSERT_TRUE(ClickOnPage("PlayButton"));
    EXPECT_EQ(store.GetInt("SelectedCar"), 3);
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), 6) << "the page after the bikes";
}

TEST_F(BikeSelectionTest, BikeOneIsOwnedWhateverTheStoreHeld) {
    // Opening the page writes the ownership of bike 1, so even an explicit "false" is replaced.
    store.SetString("CarUnlocked1", "false");
    OpenBikes();
    EXPECT_EQ(Owned(1), "true");
}

TEST_F(BikeSelectionTest, ANewMenuVisitOpensOnTheBikeLastTakenOn) {
    store.SetInt("SelectedCar", 4);
    // Ownership is stored apart from the selection, so both keys are needed for the page to open
    // on bike 4 with the go-on button shown.
    store.SetString("CarUnlocked4", "true");
    CarSelection& page = OpenBikes();
    EXPECT_EQ(page.CurIndex, 4);
    EXPECT_EQ(ShownIndex(page.AllCars), 3);
    EXPECT_TRUE(page.PlayButton->ActiveSelf());
}

TEST_F(BikeSelectionTest, BalanceFollowsEveryWriteInTheNextFrame) {
    CarSelection& page = OpenBikes();
    // Written past the page, straight to the store. The page is not told, so the new text shows
    // that it reads the balance again in the next frame.
    game::seams::WriteBalance(store, 321);
    Step();
    EXPECT_EQ(page.TOtalMoney->text, "321");
}

// A player who completes the levels in order, then keeps replaying the last,
// and buys the next bike as soon as the balance allows: each purchase comes
// two or three completions after the one before.
TEST_F(BikeSelectionTest, ShippedPricesBuyTheNextBikeEveryTwoOrThreeCompletedLevels) {
    const auto& levels = data.frontend.levels;
    const auto& prices = data.frontend.bikePrices;
    int balance = 0, completions = 0, lastPurchase = 0;
    // Starts at index 1, the price of bike 2, because bike 1 is owned from the start. Coins left
    // after a purchase stay in the balance and count toward the next.
    for (size_t bike = 1; bike < prices.size(); ++bike) {
        SCOPED_TRACE("bike " + std::to_string(bike + 1));
        while (balance < prices[bike]) {
            // The number of completions so far is also the index of the next level, until it is
            // held at the last one. With 10 levels, for example, the thirteenth completion pays
            // the reward at index 9.
            balance += levels[std::min<size_t>(completions, levels.size() - 1)].reward;
            ++completions;
            // Fails at the fourth completion without a purchase, which also ends the loop if the
            // rewards could never reach the price.
            ASSERT_LE(completions - lastPurchase, 3) << "more than three levels for one bike";
        }
        EXPECT_GE(completions - lastPurchase, 2) << "a bike within one level is too cheap";
        balance -= prices[bike];
        lastPurchase = completions;
    }
}

}  // namespace
