// Where the game's own pages call the promotion shell, on the real scenes:
// the level controller (set-up, first frame, pause, resume, restart, home),
// the loading scene, the results page and the menu. First through a recorder
// standing in the seams, which shows each call with its level and score; then
// through the real manager, ad controller and banners on scripted networks,
// which shows what the player gets: the banners at their pages, 0.2 s late
// for the standard one, and an interstitial after a level's end.

#include "fake_ad_network.h"
#include "frontend_fixture.h"

#include <game/combat/ride_level.h>
#include <game/core/seams/promo_hooks.h>
#include <game/frontend/boot_flow.h>
#include <game/promo/ad_controller.h>
#include <game/promo/ad_manager.h>
#include <game/promo/banner_ad.h>
#include <game/scenes/scene_builders.h>

#include <engine/log.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::GameManager;
using game::seams::PageType;
using Calls = std::vector<std::string>;

const char* Name(PageType page) {
    switch (page) {
        case PageType::Menu: return "Menu";
        case PageType::LvlSelection: return "LvlSelection";
        case PageType::Upgrade: return "Upgrade";
        case PageType::InGame: return "InGame";
        case PageType::AdRequest: return "AdRequest";
        case PageType::LC: return "LC";
        case PageType::LF: return "LF";
        case PageType::PreLF: return "PreLF";
    }
    return "?";
}

/// Stands in all three seams and writes down every call, e.g. "LC 4 1100",
/// "banner", "medium", "cobalt".
class RecordingShell : public game::seams::PageActions, public game::seams::Banners, public game::seams::CobaltAds {
public:
    RecordingShell() {
        game::seams::RegisterPageActions(*this);
        game::seams::RegisterBanners(*this);
        game::seams::RegisterCobaltAds(*this);
    }
    ~RecordingShell() {
        game::seams::UnregisterPageActions(*this);
        game::seams::UnregisterBanners(*this);
        game::seams::UnregisterCobaltAds(*this);
    }
    void PageShown(PageType page, int level, int score) override {
        calls.push_back(std::string(Name(page)) + " " + std::to_string(level) + " " + std::to_string(score));
    }
    void ShowAchievements() override {}
    void ShowLeaderBoards() override {}
    void showBanner() override { calls.push_back("banner"); }
    void showMediumBanner() override { calls.push_back("medium"); }
    void ShowCobaltAd() override { calls.push_back("cobalt"); }

    /// The calls so far, and a fresh record from here on.
    Calls Take() { return std::exchange(calls, {}); }

    Calls calls;
};

class CallSitesFixture : public test::FrontendFixture {
protected:
    /// Loads the boot scene's kept-alive object "AdManager", built by `build`;
    /// the game's scenes then build no shell of their own.
    void LoadShell(std::function<void(engine::World&, engine::Object&)> build) {
        world->RegisterScene("Shell", [build](engine::World& w, engine::Scene&) {
            engine::Object& object = w.CreateObject("AdManager");
            object.Add<game::frontend::KeepAcrossScenes>();
            build(w, object);
        });
        world->LoadScene("Shell");
        world->ApplyPendingSceneChange();
        Step();
    }
    GameManager& StartLevel(int level) {
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        return *GameManager::instance;
    }
    /// Presses the button `name` that is on screen, as a player would.
    bool Press(std::string_view name) {
        std::vector<engine::Button*> buttons;
        for (engine::Object* root : world->ActiveScene()->roots) root->GetAllInChildren(buttons, false);
        for (engine::Button* button : buttons)
            if (button->GetObject().Name() == name) return button->Click();
        ADD_FAILURE() << "no button " << name << " on screen";
        return false;
    }
    void OpenResults(bool completed, int level) {
        GameManager::lastRun = {level, completed};
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Result");
        world->ApplyPendingSceneChange();
        Step();
    }
    std::string ActiveSceneName() const { return world->ActiveScene()->name; }
};

// An empty shell object: nothing of the shell but the recorder hears the pages.
class CallSitesTest : public CallSitesFixture {
protected:
    CallSitesTest() {
        LoadShell([](engine::World&, engine::Object&) {});
    }

    RecordingShell shell;
};

TEST_F(CallSitesTest, ALevelReportsItsStartWhenCreatedAndShowsTheStandardBannerOnItsFirstFrame) {
    for (int level : {1, 4, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        store.SetInt("LevelsUnlocked", 12);
        store.SetInt("TotalMoney", 900);
        StartLevel(level);
        // The level stored as selected, not the unlocked count or the balance.
        EXPECT_EQ(shell.Take(), Calls{"InGame " + std::to_string(level) + " 0"});
        Step();
        EXPECT_EQ(shell.Take(), Calls{"banner"});
        Step(30);
        EXPECT_TRUE(shell.Take().empty());
    }
}

TEST_F(CallSitesTest, PausingShowsTheMediumBannerAndResumingTheStandardOne) {
    GameManager& gm = StartLevel(3);
    Step();
    shell.Take();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Press("PauseButton"));
        ASSERT_TRUE(gm.PausePanel->ActiveSelf());
        ASSERT_TRUE(Press("ResumeButton"));
        ASSERT_FALSE(gm.PausePanel->ActiveSelf());
        Step();
    }
    EXPECT_EQ(shell.Take(), (Calls{"medium", "banner", "medium", "banner"}));
}

TEST_F(CallSitesTest, RestartAndHomeFromThePauseMenuReportALevelFailOfLevelOneWithNoScore) {
    struct Case {
        const char* button;
        const char* nextScene;
        Calls afterLoad;  // what the scene that follows reports on its first frame
    };
    const Case cases[] = {
        {"RestartButton", "Game", {"InGame 6 0", "banner"}},
        {"HomeButton", "Menu", {"banner", "Menu 1 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        store.SetInt("LevelsUnlocked", 9);
        store.SetInt("TotalMoney", 4000);
        StartLevel(6);
        Step();
        Press("PauseButton");
        shell.Take();
        const size_t loadsBefore = loads.size();
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(shell.Take(), Calls{"LF 1 0"});
        ASSERT_TRUE(StepUntil([&] { return loads.size() > loadsBefore; }, 2));
        EXPECT_EQ(loads.back(), c.nextScene);
        Step();
        EXPECT_EQ(shell.Take(), c.afterLoad);
    }
}

TEST_F(CallSitesTest, TheLoadingSceneShowsTheMediumBanner) {
    game::Loading::LevelToLoad = "Game";
    store.SetInt("SelectedLevel", 3);
    world->LoadScene("Loading");
    world->ApplyPendingSceneChange();
    Step();
    EXPECT_EQ(shell.Take(), Calls{"medium"});
    ASSERT_TRUE(StepUntil([&] { return ActiveSceneName() == "Game"; }, 2.5f));
    EXPECT_EQ(shell.Take(), Calls{"InGame 3 0"});
}

TEST_F(CallSitesTest, TheResultsPageShowsTheMediumBannerAndItsButtonsReportWhatTheStoreHoldsAfterTheOutcome) {
    const int reward = data.frontend.levels[2].reward;
    const std::string paid = std::to_string(1000 + reward);
    struct Case {
        bool completed;
        const char* button;
        Calls report;
    };
    // Level 3 with 3 unlocked: a completion opens level 4 and pays the reward first.
    const Case cases[] = {
        {true, "NextButton", {"LC 4 " + paid}},
        {true, "RetryButton", {"LF 4 " + paid}},
        {true, "HomeButton", {"LF 4 " + paid}},
        {false, "RetryButton", {"LF 3 1000"}},
        {false, "HomeButton", {"LF 3 1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.completed ? "completed, " : "failed, ") + c.button);
        store.SetInt("LevelsUnlocked", 3);
        store.SetInt("TotalMoney", 1000);
        OpenResults(c.completed, 3);
        EXPECT_EQ(shell.Take(), Calls{"medium"});
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(shell.Take(), c.report);
    }
}

TEST_F(CallSitesTest, TheMenuShowsTheStandardBannerBeforeReportingItselfAndItsPagesReportTheirs) {
    store.SetInt("LevelsUnlocked", 5);
    OpenMenu();
    EXPECT_EQ(shell.Take(), (Calls{"banner", "Menu 1 0"}));
    struct Case {
        const char* button;
        Calls report;
    };
    const Case cases[] = {
        {"OffersButton", {"AdRequest 1 0"}},
        {"ExitButton", {"cobalt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        game::frontend::MenuManager::instance->ShowMenu(0);
        game::frontend::MenuManager::instance->ShowExit(false);
        Step();
        shell.Take();
        ASSERT_TRUE(Press(c.button));
        Step();
        EXPECT_EQ(shell.Take(), c.report);
    }
}

// The real shell on the kept-alive object, over scripted networks.
class ShellCallSitesTest : public CallSitesFixture {
protected:
    ShellCallSitesTest() {
        ironSource.loadFills = true;
        admob.loadFills = true;
        platform.SetInternetReachable(true);
        LoadShell([this](engine::World& w, engine::Object& object) {
            game::BuildPromoShell(w, object, data.promo, false);
            auto& controller = object.Add<game::promo::AdController>();
            controller.ironSource = &ironSource;
            controller.admob = &admob;
            controller.cobalt = &cobalt;
            auto& banners = object.Add<game::promo::bannerAd>();
            banners.bannerId = "banner-unit";
            banners.admob = &admob;
        });
    }
    // The networks outlive the world, as the application's do.
    ~ShellCallSitesTest() override { world.reset(); }

    bool Standard() const { return admob.visible[test::FakeAdNetwork::Slot(game::promo::AdFormat::Banner)]; }
    bool Medium() const { return admob.visible[test::FakeAdNetwork::Slot(game::promo::AdFormat::MediumBanner)]; }
    /// Shows of a full-screen advertisement on any network.
    int Interstitials() const {
        return ironSource.Count("show interstitial") + admob.Count("show interstitial") +
               cobalt.Count("show interstitial");
    }
    /// Level 2, whose opening story board has been seen: no board comes up
    /// and none holds the results.
    GameManager& StartPlainLevel() {
        store.SetInt("popUp2", 1);
        return StartLevel(2);
    }
    /// Rides to the finish with the kill target met; the results open 2 s later.
    void FinishLevel(GameManager& gm) {
        gm.KillsCount = gm.LvlTargets[gm.SelLevel - 1];
        gm.Post({game::RideEventKind::FinishReached});
        ASSERT_TRUE(StepUntil([&] { return ActiveSceneName() == "Result"; }, 3));
        Step();
    }

    test::FakeAdNetwork ironSource, admob, cobalt;
    engine::LogCapture log;
};

TEST_F(ShellCallSitesTest, TheStandardBannerRidesWithTheLevelAndTheMediumOneWithThePauseMenu) {
    StartLevel(3);
    Step();
    EXPECT_FALSE(Standard());
    StepSeconds(0.15f);
    EXPECT_FALSE(Standard()) << "the standard banner waits 0.2 s";
    StepSeconds(0.1f);
    EXPECT_TRUE(Standard());

    Press("PauseButton");
    EXPECT_TRUE(Medium());
    EXPECT_FALSE(Standard());
    // Paused, game time stands still but the medium banner stays.
    StepSeconds(2);
    EXPECT_TRUE(Medium());

    Press("ResumeButton");
    EXPECT_FALSE(Medium());
    EXPECT_FALSE(Standard());
    StepSeconds(0.25f);
    EXPECT_TRUE(Standard());
    EXPECT_FALSE(Medium());
}

TEST_F(ShellCallSitesTest, ALevelsStartPreloadsAndItsEndShowsAnInterstitialAfterNext) {
    GameManager& gm = StartPlainLevel();
    // The default rotation starts on ironSource, which the level start asks to load.
    EXPECT_EQ(log.Count("----- RunActions pageType=InGame"), 1);
    EXPECT_EQ(ironSource.Count("load interstitial"), 1);
    Step();
    FinishLevel(gm);
    EXPECT_TRUE(Medium());
    EXPECT_FALSE(Standard());
    EXPECT_EQ(Interstitials(), 0);

    ASSERT_TRUE(Press("NextButton"));
    EXPECT_EQ(log.Count("----- RunActions pageType=LC"), 1);
    StepSeconds(data.promo.LcAdDelay + 0.1f);
    EXPECT_EQ(ironSource.Count("show interstitial"), 1);
    EXPECT_EQ(log.Count("----- Show Iron source Interstitial Ad"), 1);
}

TEST_F(ShellCallSitesTest, ALevelRestartedOrLeftHomeReportsALevelFailAndShowsAnInterstitial) {
    struct Case {
        const char* button;
        const char* nextScene;
    };
    const Case cases[] = {{"RestartButton", "Game"}, {"HomeButton", "Menu"}};
    game::promo::AdManager& manager = *game::promo::AdManager::instance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case out of the pacing wait of the one before.
        manager.LastAdShownTime = manager.Clock() - static_cast<float>(manager.config.AdDelay);
        StartLevel(4);
        Step();
        Press("PauseButton");
        log.Clear();
        const int before = Interstitials();
        const size_t loadsBefore = loads.size();
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(log.Count("----- RunActions pageType=LF"), 1);
        ASSERT_TRUE(StepUntil([&] { return loads.size() > loadsBefore; }, 2));
        EXPECT_EQ(loads.back(), c.nextScene);
        // The level-fail slot is on by default: the interstitial follows the page's delay.
        EXPECT_EQ(Interstitials(), before + 1);
        // Both scenes that follow ride or open with the standard banner.
        StepSeconds(0.3f);
        EXPECT_TRUE(Standard());
        EXPECT_FALSE(Medium());
    }
}

TEST_F(ShellCallSitesTest, TheLoadingSceneAndTheResultsPageShowTheMediumBannerAndTheMenuTheStandardOne) {
    game::Loading::LevelToLoad = "Menu";
    world->LoadScene("Loading");
    world->ApplyPendingSceneChange();
    Step();
    EXPECT_TRUE(Medium());
    ASSERT_TRUE(StepUntil([&] { return ActiveSceneName() == "Menu"; }, 2.5f));
    Step();
    EXPECT_FALSE(Medium());
    StepSeconds(0.25f);
    EXPECT_TRUE(Standard());

    OpenResults(false, 2);
    EXPECT_TRUE(Medium());
    EXPECT_FALSE(Standard());
}

}  // namespace

namespace {

TEST_F(ShellCallSitesTest, TheMenusExitPageShowsACobaltAdvertisementAndItsOffersPagePreloadsAnInterstitial) {
    cobalt.ready[test::FakeAdNetwork::Slot(game::promo::AdFormat::Interstitial)] = true;
    OpenMenu();
    ASSERT_TRUE(Press("ExitButton"));
    EXPECT_EQ(cobalt.Count("show interstitial"), 1);
    EXPECT_TRUE(game::promo::AdController::instance->IsCobaltAdRequested);

    game::frontend::MenuManager::instance->ShowExit(false);
    const int loads = ironSource.Count("load interstitial");
    ASSERT_TRUE(Press("OffersButton"));
    EXPECT_EQ(log.Count("----- RunActions pageType=AdRequest"), 1);
    EXPECT_EQ(ironSource.Count("load interstitial"), loads + 1);
}

}  // namespace
