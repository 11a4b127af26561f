// The promotion manager's boot flow on a boot scene built by the game's own
// promotion builder: the first start's welcome gift, the menu after the
// picture wait or as soon as the picture arrives, the start count; and the
// coin-adding operation the gift pays through.

#include "recording_web_view.h"
#include "scene_fixture.h"

#include <game/frontend/boot_flow.h>
#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/exit_popup.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/welcome_gift_page.h>
#include <game/scenes/scene_builders.h>
#include <game/scenes/scenes.h>

#include <engine/log.h>
#include <engine/picture.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::promo::AdManager;
using game::promo::CallbacksController;
using game::promo::CoinsAddedPopUp;
using game::promo::MenuAdPage;
using game::promo::RewardDescType;
using game::promo::RewardType;
using game::promo::WelcomeGiftPage;

class PromoBootTest : public test::SceneFixture {
protected:
    PromoBootTest() { game::RegisterGameTypes(); }

    /// A new start of the application on the same store: the boot scene at
    /// position 0 with the promotion shell, the menu at 1, its first frame run.
    void Launch() {
        world = std::make_unique<engine::World>(store, platform);
        world->RegisterScene("Boot", [this](engine::World& w, engine::Scene&) {
            engine::Object& shell = w.CreateObject("Shell");
            shell.Add<game::frontend::KeepAcrossScenes>();
            game::BuildPromoShell(w, shell, data, true).config = config;
        });
        world->RegisterScene("Menu", [](engine::World& w, engine::Scene&) { w.CreateObject("MenuRoot"); });
        world->RegisterScene("Result", [](engine::World& w, engine::Scene&) { w.CreateObject("ResultRoot"); });
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode mode) {
            loads.push_back(s.name);
            if (AdManager::instance) AdManager::instance->OnSceneLoaded(s.buildIndex, mode);
        });
        loads.clear();
        world->LoadScene("Boot");
        world->ApplyPendingSceneChange();
        Step();
    }

    AdManager& Manager() { return *AdManager::instance; }
    bool Shown(const char* name) {
        engine::Object* o = world->Find(name);
        return o && o->ActiveInHierarchy();
    }
    /// Seconds of frames until the menu has loaded, at most `limit`.
    float SecondsToMenu(float limit) {
        float seconds = 0;
        while (loads.back() != "Menu" && seconds < limit) {
            Step();
            seconds += test::kFrame;
        }
        return seconds;
    }

    game::PromoData data;
    game::promo::PromoConfig config;
    std::vector<std::string> loads;
};

TEST_F(PromoBootTest, AFreshStartOffersTheGiftAndTheClaimPaysItAndOpensTheMenuAfterThePictureWait) {
    data.WelcomeGiftReward = 750;
    store.SetInt("TotalMoney", 40);
    engine::LogCapture log;
    Launch();
    EXPECT_EQ(log.Count("------Give welcome gift"), 1);
    EXPECT_TRUE(Shown("WelcomeGiftPage"));
    EXPECT_FALSE(Shown("Loading"));
    // Stored before the player claims, so a start that ends here offers no second gift.
    EXPECT_EQ(store.GetString("IsGotWelcomeGift"), "true");
    EXPECT_EQ(Manager().SessionCount, 0);
    EXPECT_EQ(store.GetInt("SessionCount"), 1);
    // The page waits for its button.
    StepSeconds(20);
    EXPECT_EQ(loads, std::vector<std::string>{"Boot"});

    ASSERT_TRUE(world->Find("ClaimBtn")->Get<engine::Button>()->Click());
    EXPECT_EQ(store.GetInt("TotalMoney"), 790);
    EXPECT_FALSE(Shown("WelcomeGiftPage"));
    EXPECT_FALSE(Shown("CoinsAddedPopUp"));
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_EQ(log.Count("------OpenMenuScene"), 1);
    const float seconds = SecondsToMenu(20);
    EXPECT_NEAR(seconds, 8, 2 * test::kFrame);
    EXPECT_EQ(log.Count("-------- CallToOpenMenuScene IsFromXml=False"), 1);
    Step();
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_TRUE(Manager().IsMenuLoaded);
}

TEST_F(PromoBootTest, LaterStartsGoToTheMenuWithoutAGiftAndCountTheStarts) {
    Launch();
    ASSERT_TRUE(world->Find("ClaimBtn")->Get<engine::Button>()->Click());
    SecondsToMenu(20);
    const int32_t paid = store.GetInt("TotalMoney");
    for (int start = 1; start <= 3; ++start) {
        engine::LogCapture log;
        Launch();
        EXPECT_EQ(Manager().SessionCount, start);
        EXPECT_EQ(store.GetInt("SessionCount"), start + 1);
        EXPECT_EQ(log.Count("------Give welcome gift"), 0);
        EXPECT_FALSE(Shown("WelcomeGiftPage"));
        EXPECT_TRUE(Shown("Loading"));
        EXPECT_NEAR(SecondsToMenu(20), 8, 2 * test::kFrame);
    }
    EXPECT_EQ(store.GetInt("TotalMoney"), paid);
}

TEST_F(PromoBootTest, ThePictureOpensTheMenuAtOnceAndTheWaitThenFindsItOpen) {
    store.SetString("IsGotWelcomeGift", "true");
    engine::LogCapture log;
    Launch();
    StepSeconds(3);
    Manager().MenuAdPictureArrived();
    Step();
    EXPECT_EQ(loads.back(), "Menu");
    EXPECT_EQ(log.Count("-------- CallToOpenMenuScene IsFromXml=True"), 1);
    StepSeconds(10);
    EXPECT_EQ(loads, (std::vector<std::string>{"Boot", "Menu"}));
    EXPECT_EQ(log.Count("-------- CallToOpenMenuScene"), 1);
}

TEST_F(PromoBootTest, ThePictureDoesNotSkipTheGiftPage) {
    Launch();
    Manager().MenuAdPictureArrived();
    StepSeconds(10);
    EXPECT_EQ(loads, std::vector<std::string>{"Boot"});
    EXPECT_TRUE(Shown("WelcomeGiftPage"));
    // With the picture there, the claim opens the menu without the wait.
    ASSERT_TRUE(world->Find("ClaimBtn")->Get<engine::Button>()->Click());
    EXPECT_LE(SecondsToMenu(20), 2 * test::kFrame);
}

TEST_F(PromoBootTest, ComingBackToTheMenuHidesTheLoadingIndicatorAndLoadsNothingMore) {
    store.SetString("IsGotWelcomeGift", "true");
    Launch();
    SecondsToMenu(20);
    world->LoadScene("Result");
    Step();
    Manager().Loading->SetActive(true);
    world->LoadScene("Menu");
    Step(2);
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(loads, (std::vector<std::string>{"Boot", "Menu", "Result", "Menu"}));
    // Claims by name: the first pays, the button is then off and a second pays nothing.
    const int32_t balance = store.GetInt("TotalMoney");
    WelcomeGiftPage::instance->claimBtnClick();
    WelcomeGiftPage::instance->claimBtnClick();
    EXPECT_EQ(store.GetInt("TotalMoney"), balance + data.WelcomeGiftReward);
}

TEST_F(PromoBootTest, GoToPushAsksForAPushSceneTheGameDoesNotHave) {
    store.SetString("IsGotWelcomeGift", "true");
    Launch();
    SecondsToMenu(20);
    engine::LogCapture log;
    Manager().GoToPush();
    Step();
    EXPECT_EQ(log.Count("scene \"PushController\" is not in the build list"), 1);
    EXPECT_EQ(loads.back(), "Menu");
}

TEST_F(PromoBootTest, ThePrivacyLinkOpensThePolicyPage) {
    data.PrivacyPolicyUrl = "https://example.org/privacy";
    Launch();
    ASSERT_TRUE(world->Find("PrivacyButton")->Get<engine::Button>()->Click());
    EXPECT_EQ(platform.OpenedURLs(), std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(Shown("WelcomeGiftPage"));
}

TEST_F(PromoBootTest, AddCoinsPaysTheBalanceAndConfirmsByKind) {
    store.SetString("IsGotWelcomeGift", "true");
    Launch();
    CoinsAddedPopUp& popUp = *CoinsAddedPopUp::instance;
    struct Case {
        RewardDescType desc;
        RewardType type;
        bool confirmed;
        const char* thanks;
    };
    const Case cases[] = {
        {RewardDescType::WelcomeGift, RewardType::WelcomeGift, false, ""},
        {RewardDescType::WatchVideo, RewardType::WatchVideoAgain, false, ""},
        {RewardDescType::WatchVideo, RewardType::Coins, true, "Thank you for Watching!"},
        {RewardDescType::Sharing, RewardType::Coins, true, "Thank you for Sharing!"},
        {RewardDescType::Rating, RewardType::Coins, true, "Thank you for Rating!"},
        {RewardDescType::Notification, RewardType::Coins, true, ""},
        {RewardDescType::Other, RewardType::DoubleCoins, true, ""},
    };
    int32_t balance = 0;
    for (const Case& c : cases) {
        popUp.Close();
        popUp.Desc->text = "before";
        ASSERT_TRUE(CallbacksController::instance->AddCoins(120, c.desc, c.type));
        balance += 120;
        EXPECT_EQ(store.GetInt("TotalMoney"), balance);
        EXPECT_EQ(Shown("CoinsAddedPopUp"), c.confirmed) << static_cast<int>(c.type);
        if (c.confirmed) {
            EXPECT_EQ(popUp.Desc->text, c.thanks);
            EXPECT_EQ(popUp.RewardDesc->text, "Your reward 120 Coins");
        }
    }
    // The welcome-gift kind leaves the thanks line as it was.
    popUp.Desc->text = "kept";
    CallbacksController::instance->AddCoins(5, RewardDescType::WelcomeGift, RewardType::Coins);
    EXPECT_EQ(popUp.Desc->text, "kept");
    // A negative amount pays nothing; the balance is held at the 32-bit limit.
    engine::LogCapture log;
    EXPECT_FALSE(CallbacksController::instance->AddCoins(-50, RewardDescType::Other, RewardType::Coins));
    EXPECT_EQ(store.GetInt("TotalMoney"), balance + 5);
    EXPECT_EQ(log.Count("AddCoins refuses -50 coins"), 1);
    store.SetInt("TotalMoney", INT32_MAX - 10);
    CallbacksController::instance->AddCoins(100, RewardDescType::Other, RewardType::WelcomeGift);
    EXPECT_EQ(store.GetInt("TotalMoney"), INT32_MAX);
}

TEST_F(PromoBootTest, TheFirstStartLeavesFullScreenAndEntersItASecondLaterOnce) {
    platform.SetFullScreen(true);
    Launch();
    EXPECT_FALSE(platform.FullScreen());
    StepSeconds(0.9f);
    EXPECT_FALSE(platform.FullScreen());
    StepSeconds(0.2f);
    EXPECT_TRUE(platform.FullScreen());
    EXPECT_EQ(store.GetInt("EnableFullScreen"), 1);
    // From the second start on the window stays as the player left it.
    platform.SetFullScreen(false);
    Launch();
    StepSeconds(2);
    EXPECT_FALSE(platform.FullScreen());
}

TEST_F(PromoBootTest, TheNoNetworkExitStartsHiddenNoHidesItAndYesQuits) {
    Launch();
    EXPECT_FALSE(Shown("ExitInNoNet"));
    game::promo::ExitPopUp& exit = *game::promo::ExitPopUp::instance;
    exit.ExitInNoNet->SetActive(true);
    ASSERT_TRUE(world->Find("NoBtn")->Get<engine::Button>()->Click());
    EXPECT_FALSE(Shown("ExitInNoNet"));
    EXPECT_FALSE(platform.QuitRequested());
    exit.ExitInNoNet->SetActive(true);
    ASSERT_TRUE(world->Find("YesBtn")->Get<engine::Button>()->Click());
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(PromoBootTest, TheMenuAdvertisementPageComesOnceAfterItsDelayFadesInAndGrowsItsCloseButton) {
    store.SetString("IsGotWelcomeGift", "true");
    config.MenuAdLinkTo = "https://example.org/ride";
    Launch();
    Manager().MenuAdPictureArrived();
    Step();
    ASSERT_EQ(loads.back(), "Menu");
    MenuAdPage& page = *MenuAdPage::instance;
    // menuAdDelay (1 s) after the menu's arrival.
    StepSeconds(0.95f);
    EXPECT_FALSE(Shown("MenuAdPage"));
    StepSeconds(0.1f);
    ASSERT_TRUE(Shown("MenuAdPage"));
    EXPECT_LT(page.MenuAdImg->color.a, 0.2f);
    // The fade runs on real time: a paused game clock does not hold it.
    world->GetTime().timeScale = 0;
    StepSeconds(0.5f);
    EXPECT_NEAR(page.MenuAdImg->color.a, 0.55f, 0.1f);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(page.MenuAdImg->color.a, 1);
    world->GetTime().timeScale = 1;
    // The close button waits 2.5 s of game clock from the opening (the
    // paused second did not count), then grows to full size in 0.4 s.
    EXPECT_LT(page.CloseBtn->LocalScale().x, 0.01f);
    StepSeconds(2.3f);
    EXPECT_LT(page.CloseBtn->LocalScale().x, 0.01f);
    StepSeconds(0.4f);
    EXPECT_GT(page.CloseBtn->LocalScale().x, 0.3f);
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(page.CloseBtn->LocalScale().x, 1);

    // Tapping the picture opens its link and closes the page.
    engine::LogCapture log;
    ASSERT_TRUE(world->Find("MenuAdImg")->Get<engine::Button>()->Click());
    EXPECT_EQ(log.Count("MenuAdLink=https://example.org/ride"), 1);
    EXPECT_EQ(platform.OpenedURLs(), std::vector<std::string>{"https://example.org/ride"});
    EXPECT_FALSE(Shown("MenuAdPage"));

    // Back from a level: the menu comes without the page.
    world->LoadScene("Result");
    Step();
    world->LoadScene("Menu");
    Step();
    StepSeconds(3);
    EXPECT_FALSE(Shown("MenuAdPage"));
    EXPECT_TRUE(Manager().IsMenuAdOpened);
}

TEST_F(PromoBootTest, WithoutThePictureOrWithItsSlotOffThePageNeverComes) {
    struct Case {
        bool picture;
        int slot0;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        store.SetString("IsGotWelcomeGift", "true");
        config.AdInPages[0] = c.slot0;
        Launch();
        if (c.picture) Manager().MenuAdPictureArrived();
        SecondsToMenu(20);
        StepSeconds(4);
        EXPECT_FALSE(Shown("MenuAdPage")) << c.picture << " " << c.slot0;
        EXPECT_FALSE(Manager().IsMenuAdOpened);
    }
}

TEST_F(PromoBootTest, ThePackagedDocumentsReachTheRotationTheBridgeTheTexturesAndTheMenu) {
    data = game::LoadPromoData(MOTOBRAWL_ASSET_DIR);
    // Before the documents: a rotation whose first network is the third slot, a shorter pacing.
    config = game::promo::InitialPromoConfig(data);
    config.RotationAdsList = {0, 0, 2};
    config.AdDelay = 30;
    store.SetString("IsGotWelcomeGift", "true");
    platform.SetInternetReachable(true);
    std::map<std::string, std::pair<int, int>> textures;
    test::RecordingWebView web;
    // The shell's start runs in the first frame; from then on each download
    // is waited for at the next frame, as in a headless run.
    Launch();
    world->SetDrawing(false);
    world->SetPictureSink([&](std::string name, const engine::Picture& picture) {
        textures[name] = {picture.width, picture.height};
    });
    game::promo::WebViewController::instance->plugin = &web;
    EXPECT_EQ(Manager().AdIndexAtRAdsList, 2);
    EXPECT_FLOAT_EQ(Manager().LastAdShownTime, -30);
    engine::LogCapture log;
    for (int frame = 0; frame < 4 && loads.back() != "Menu"; ++frame) Step();
    EXPECT_EQ(loads.back(), "Menu");
    EXPECT_EQ(log.Count("-------- CallToOpenMenuScene IsFromXml=True"), 1);
    // The shipped common document: rotation 1_2_3 set up again, 90 s pacing from −90.
    EXPECT_EQ(Manager().config.RotationAdsList, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Manager().AdIndexAtRAdsList, 0);
    EXPECT_FLOAT_EQ(Manager().LastAdShownTime, -90);
    // The category document's links prepared the web views.
    EXPECT_EQ(web.calls, (std::vector<std::string>{"LoadDummyExitView|https://quorvel.example/exit",
                                                   "LoadDummyMoreGamesView|https://quorvel.example/games"}));
    // Both pictures became textures; the page's image draws the menu's.
    Step(3);
    EXPECT_EQ(textures, (std::map<std::string, std::pair<int, int>>{{game::promo::kMenuAdSprite, {640, 360}},
                                                                    {game::promo::MoreGamesSpriteName(0), {256, 256}}}));
    EXPECT_EQ(MenuAdPage::instance->MenuAdImg->sprite, game::promo::kMenuAdSprite);
    EXPECT_TRUE(Manager().documents->Done());
    game::promo::WebViewController::instance->plugin = nullptr;
}

}  // namespace
