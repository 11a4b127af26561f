// The coin balance on screen after a payment or a purchase, on the real menu
// and results scenes with the real promotion shell: whoever writes the
// balance (the follow strip's delayed reward, a bike or weapon bought, a
// level's reward, a coin reward on the results page), every page showing it
// reads the stored balance after the next frame, not the one it started with.

#include "frontend_fixture.h"

#include <game/frontend/boot_flow.h>
#include <game/frontend/car_selection.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/results.h>
#include <game/frontend/weapon_selection.h>
#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>
#include <game/promo/social_btns_controller.h>
#include <game/scenes/promo_pages_builder.h>
#include <game/scenes/scene_builders.h>

#include <engine/store.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using game::frontend::CarSelection;
using game::frontend::LevelSelection;
using game::frontend::Menu;
using game::frontend::MenuManager;
using game::frontend::WeaponPanel;
using game::frontend::WeaponSelection;

constexpr int kStartBalance = 100000;

// The helpers are public: the table's writers drive the fixture.
class BalanceDisplayTest : public test::FrontendFixture {
public:
    using FrontendFixture::Click;
    using FrontendFixture::Page;
    using FrontendFixture::ShowPage;
    using SceneFixture::Step;
    using SceneFixture::store;
    using SceneFixture::world;

    BalanceDisplayTest() {
        // The boot scene's kept-alive shell, as the game builds it, without its boot flow.
        world->RegisterScene("Shell", [this](engine::World& w, engine::Scene&) {
            engine::Object& shell = w.CreateObject("AdManager");
            shell.Add<game::frontend::KeepAcrossScenes>();
            game::BuildPromoShell(w, shell, data.promo, false);
        });
        world->LoadScene("Shell");
        world->ApplyPendingSceneChange();
        Step();
    }

    /// A fresh menu visit on page `page` at kStartBalance, bike 2 and weapon 2 not yet bought.
    void OpenMenuOn(int page) {
        store.SetInt("TotalMoney", kStartBalance);
        store.SetString("CarUnlocked2", "false");
        store.SetInt("WeaponStatus2", 0);
        store.SetInt("LevelsUnlocked", 3);
        OpenMenu();
        ShowPage(page);
    }
    bool Press(const char* name) {
        engine::Object* o = world->Find(name);
        EXPECT_TRUE(o) << "no button " << name;
        return o && o->Get<engine::Button>()->Click();
    }
    /// Runs frames until the stored balance moves; the frame that moved it is the last one run.
    void StepUntilPaid(int32_t before) {
        ASSERT_TRUE(StepUntil([&] { return store.GetInt("TotalMoney") != before; }, 5)) << "nothing was paid";
    }
    WeaponSelection& Weapons() { return *Page(static_cast<int>(Menu::WeaponSelection)).Get<WeaponSelection>(); }
};

struct Writer {
    const char* what;
    /// Does what the player does, ending with the page that shows `page` again.
    std::function<void(BalanceDisplayTest&, int page)> write;
    /// Coins the write adds (negative for a purchase).
    std::function<int(const game::GameData&)> change;
};

struct Shown {
    const char* what;
    Menu page;
    std::function<engine::Text*(BalanceDisplayTest&)> text;
};

TEST_F(BalanceDisplayTest, EveryPageShowingTheBalanceFollowsEveryWriterAfterTheNextFrame) {
    const Writer writers[] = {
        {"FACEBOOK pressed on the main page's follow strip, paid two seconds later",
         [](BalanceDisplayTest& f, int page) {
             const int main = static_cast<int>(Menu::MainMenu);
             f.ShowPage(main);
             // Facebook's turn on the strip, whatever an earlier case left.
             f.store.SetString(game::promo::SocialBtnsController::kFacebookUsedKey, "false");
             f.store.SetInt(game::promo::SocialBtnsController::kTurnKey, 0);
             game::promo::AdManager::instance->ShowSocialBtns();
             const int32_t before = f.store.GetInt("TotalMoney");
             ASSERT_TRUE(f.Press("FacebookBtn"));
             if (page != main) MenuManager::instance->ShowMenu(page);
             f.StepUntilPaid(before);
         },
         [](const game::GameData&) { return game::kSocialFollowCoins; }},
        {"bike 2 bought on the bike page",
         [](BalanceDisplayTest& f, int page) {
             const int bikes = static_cast<int>(Menu::CarSelection);
             f.ShowPage(bikes);
             ASSERT_TRUE(f.Click(f.Page(bikes), "NextButton"));
             ASSERT_TRUE(f.Click(f.Page(bikes), "BuyButton"));
             if (page != bikes) MenuManager::instance->ShowMenu(page);
         },
         [](const game::GameData& d) { return -d.frontend.bikePrices[1]; }},
        {"weapon 2 bought on the weapon page",
         [](BalanceDisplayTest& f, int page) {
             const int weapons = static_cast<int>(Menu::WeaponSelection);
             f.ShowPage(weapons);
             while (f.Weapons().index < 1) ASSERT_TRUE(f.Click(f.Page(weapons), "NextButton"));
             f.Step();
             WeaponPanel& panel = *f.Weapons().AllWeapons[1]->Get<WeaponPanel>();
             ASSERT_TRUE(f.Click(panel.GetObject(), "BuyButton"));
             if (page != weapons) MenuManager::instance->ShowMenu(page);
         },
         [](const game::GameData& d) { return -d.frontend.weapons[1].price; }},
    };
    const Shown pages[] = {
        {"main page", Menu::MainMenu, [](BalanceDisplayTest&) { return MenuManager::instance->MoneyAvail; }},
        {"bike page, top", Menu::CarSelection, [](BalanceDisplayTest&) { return CarSelection::instance->TOtalMoney; }},
        {"bike page, by the price", Menu::CarSelection,
         [](BalanceDisplayTest&) { return CarSelection::instance->MoneyAvail; }},
        {"level page", Menu::LevelSelection, [](BalanceDisplayTest&) { return LevelSelection::Instance->TOtalMoney; }},
        {"weapon page", Menu::WeaponSelection,
         [](BalanceDisplayTest& t) { return t.Weapons().MOneyText; }},
    };
    for (const Writer& w : writers)
        for (const Shown& p : pages) {
            SCOPED_TRACE(std::string(w.what) + ", seen on the " + p.what);
            const int page = static_cast<int>(p.page);
            OpenMenuOn(page);
            ASSERT_NE(p.text(*this), nullptr);
            ASSERT_EQ(p.text(*this)->text, std::to_string(kStartBalance)) << "the page shows the balance it opened with";
            w.write(*this, page);
            if (HasFatalFailure()) return;
            const int32_t expected = kStartBalance + w.change(data);
            ASSERT_EQ(store.GetInt("TotalMoney"), expected);
            Step();
            EXPECT_EQ(p.text(*this)->text, std::to_string(expected));
        }
}

TEST_F(BalanceDisplayTest, TheResultsPageShowsItsRewardAndFollowsACoinRewardPaidOverIt) {
    store.SetInt("TotalMoney", 40);
    store.SetInt("LevelsUnlocked", 5);
    store.SetInt("SelectedLevel", 2);
    game::GameManager::lastRun = {2, true};
    world->LoadScene("Result");
    world->ApplyPendingSceneChange();
    Step();
    const auto& results = *world->FindComponent<game::frontend::Results>();
    const int withReward = 40 + results.RewardMoney[1];
    EXPECT_EQ(results.TotalText->text, std::to_string(withReward));

    // A rewarded video's coins, paid through the shell while the page is up.
    ASSERT_TRUE(game::promo::CallbacksController::instance->AddCoins(75, game::promo::RewardDescType::WatchVideo,
                                                                     game::promo::RewardType::Coins));
    Step();
    EXPECT_EQ(results.TotalText->text, std::to_string(withReward + 75));

    // Home: the menu opened after the page shows the balance with both payments.
    ASSERT_TRUE(Click(*results.LCPanel, "HomeButton"));
    ASSERT_TRUE(StepUntil([&] { return !loads.empty() && loads.back() == "Menu"; }, 3));
    Step();
    EXPECT_EQ(MenuManager::instance->MoneyAvail->text, std::to_string(withReward + 75));
}

}  // namespace
