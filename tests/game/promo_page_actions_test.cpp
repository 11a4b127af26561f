// The promotion manager's page actions on a recording advertising adapter:
// which page pre-loads or shows, the two rotations, the half-way pre-load
// and the pacing of interstitials on the game clock.

#include "scene_fixture.h"

#include <game/promo/ad_manager.h>
#include <game/promo/ad_network.h>
#include <game/scenes/scene_builders.h>
#include <game/scenes/scenes.h>

#include <engine/log.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::promo::AdManager;
using PageType = game::seams::PageType;

// Each override appends its own name to calls, so a test can compare the exact order of requests.
// The two IsEnableCobalt flags are inherited and leave no entry in calls; tests read and reset
// them directly.
class RecordingAds : public game::promo::AdNetwork {
public:
    RecordingAds() { instance = this; }
    // Clearing the static pointer keeps it from outliving the recorder. The fixture's own members
    // go before its base, so the pointer is already null when the base is torn down.
    ~RecordingAds() { instance = nullptr; }
    void RequestAdmobInterstitial() override { calls.push_back("RequestAdmobInterstitial"); }
    void LoadIronSourceInterstitial() override { calls.push_back("LoadIronSourceInterstitial"); }
    void ShowIronSourceInterstitial() override { calls.push_back("ShowIronSourceInterstitial"); }
    void ShowAdmobInterstitial() override { calls.push_back("ShowAdmobInterstitial"); }
    void ShowCobaltAd() override { calls.push_back("ShowCobaltAd"); }
    void RequestAdmobRewardBasedVideo() override { calls.push_back("RequestAdmobRewardBasedVideo"); }
    void ShowIronSourceRewardVideo() override { calls.push_back("ShowIronSourceRewardVideo"); }
    void ShowAdmobRewardBasedVideo() override { calls.push_back("ShowAdmobRewardBasedVideo"); }
    void ShowCobaltRewardedVideoAd() override { calls.push_back("ShowCobaltRewardedVideoAd"); }
    std::vector<std::string> calls;
};

class PageActionsTest : public test::SceneFixture {
protected:
    PageActionsTest() { game::RegisterGameTypes(); }

    // Fill in config before calling this: it is handed to the manager while the scene is being
    // built. After that, tests change m.config instead.
    AdManager& Start() {
        platform.SetInternetReachable(true);
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            engine::Object& shell = w.CreateObject("Shell");
            game::BuildPromoShell(w, shell, data, false).config = config;
        });
        Step();
        return *AdManager::instance;
    }

    game::PromoData data;
    game::promo::PromoConfig config;
    RecordingAds ads;
};

TEST_F(PageActionsTest, TheDefaultSwitchesScheduleInterstitialsOnlyAtTheLevelsEnd) {
    AdManager& m = Start();
    struct Case {
        PageType page;
        bool showScheduled;
        bool preloads;
    };
    // The value 9 is cast in to try a number without a page action: the call is still logged, but
    // nothing is scheduled or pre-loaded.
    const Case cases[] = {
        {PageType::Menu, false, false},       {PageType::LvlSelection, false, false}, {PageType::Upgrade, false, false},
        {PageType::InGame, false, true},      {PageType::AdRequest, false, true},     {PageType::LC, true, false},
        {PageType::LF, true, false},          {PageType::PreLF, false, false},
        {static_cast<PageType>(9), false, false},
    };
    for (const Case& c : cases) {
        // A ShowAd left pending by the previous page would make IsInvoking true for this one as
        // well.
        m.CancelAllInvokes();
        ads.calls.clear();
        engine::LogCapture log;
        m.RunActions(c.page, 3, 0);
        EXPECT_EQ(log.Count("----- RunActions pageType="), 1);
        EXPECT_EQ(m.IsInvoking("ShowAd"), c.showScheduled) << static_cast<int>(c.page);
        EXPECT_EQ(log.Count("-------Gameconcontroller RequestAd"), c.preloads ? 1 : 0) << static_cast<int>(c.page);
    }
}

TEST_F(PageActionsTest, EverySwitchSchedulesItsPageWhenItHoldsItsOwnNumber) {
    // Slot i is on when it holds i + 1, so this list switches on all six slots.
    config.AdInPages = {1, 2, 3, 4, 5, 6};
    config.LsAdDelay = 2;
    AdManager& m = Start();
    for (PageType page : {PageType::LvlSelection, PageType::Upgrade, PageType::LC, PageType::LF, PageType::PreLF}) {
        m.CancelAllInvokes();
        m.RunActions(page, 1, 0);
        // Asked without a step in between, so the scheduled call is still pending and cannot have
        // run yet.
        EXPECT_TRUE(m.IsInvoking("ShowAd")) << static_cast<int>(page);
    }
    // Any other value switches a slot off, also the number of another slot.
    m.config.AdInPages = {1, 3, 2, 5, 4, 0};
    // Slot 1 would need 2 but holds 3, slot 2 would need 3 but holds 2, and so on; slot 0 still
    // holds its 1.
    for (int slot = 1; slot < 6; ++slot) EXPECT_FALSE(m.PageOn(slot)) << slot;
    EXPECT_TRUE(m.PageOn(0));
    // Positions on either side of the six slots read as off.
    EXPECT_FALSE(m.PageOn(-1));
    EXPECT_FALSE(m.PageOn(6));
}

TEST_F(PageActionsTest, RotationAdvancesLookAtThreeSlotsAtMost) {
    struct Case {
        std::vector<int32_t> list;
        std::vector<int32_t> positions;  // after set-up, then after each further advance
    };
    // An advance passes over zeros but gives up at the third slot it looks at. With {0, 0, 0, 0,
    // 2}, set-up looks at 0, 1 and 2 and stays on the empty 2; the next advance finds 4; the one
    // after looks at 0, 1 and 2 again. An unknown code such as 7 counts as filled.
    const Case cases[] = {
        {{1, 2, 3}, {0, 1, 2, 0}},
        {{0, 2, 0, 3}, {1, 3, 1}},
        {{0, 0, 0, 0, 2}, {2, 4, 2}},
        {{7}, {0, 0}},
        {{0}, {0, 0}},
    };
    AdManager& m = Start();
    for (const Case& c : cases) {
        m.config.RotationAdsList = c.list;
        m.config.RotationVideoAdsList = c.list;
        m.SetInitialAdIndex();
        std::vector<int32_t> seen{m.AdIndexAtRAdsList}, seenVideo{m.AdIndexAtVideoRAdsList};
        while (seen.size() < c.positions.size()) {
            // The count of slots looked at is zeroed by hand before a direct advance, so that this
            // advance gets its full three looks.
            m.RotationAdCheckCount = 0;
            m.setNextInterstitialAdIndex();
            m.RotationVideoAdCheckCount = 0;
            m.setNextVideoAdIndex();
            seen.push_back(m.AdIndexAtRAdsList);
            seenVideo.push_back(m.AdIndexAtVideoRAdsList);
        }
        EXPECT_EQ(seen, c.positions) << ::testing::PrintToString(c.list);
        EXPECT_EQ(seenVideo, c.positions) << ::testing::PrintToString(c.list);
    }
    // An empty list is never advanced.
    m.config.RotationAdsList.clear();
    m.SetInitialAdIndex();
    EXPECT_EQ(m.AdIndexAtRAdsList, -1);
}

TEST_F(PageActionsTest, AllowedAttemptsAreAnAdDelayApartOnTheGameClockAndMoveTheRotation) {
    // The codes pick the network: 1 is ironSource, 2 AdMob, 3 Cobalt. The 9 belongs to none and
    // tests the fallback.
    config.RotationAdsList = {1, 2, 3, 9};
    config.AdDelay = 90;
    AdManager& m = Start();
    engine::LogCapture log;
    // The first attempt of a run is allowed at once.
    m.ShowAd();
    EXPECT_EQ(ads.calls, std::vector<std::string>{"ShowIronSourceInterstitial"});
    EXPECT_EQ(log.Count("----- Show Iron source Interstitial Ad"), 1);
    StepSeconds(30);
    m.ShowAd();
    EXPECT_EQ(log.Count("------- Wait for addelay or Ads Not Activated"), 1);
    EXPECT_EQ(ads.calls.size(), 1u);
    // Paused time does not count.
    world->GetTime().timeScale = 0;
    // 100 s would be past the 90 s delay if time with a zero time scale counted.
    StepSeconds(100);
    m.ShowAd();
    EXPECT_EQ(log.Count("------- Wait for addelay or Ads Not Activated"), 2);
    world->GetTime().timeScale = 1;
    // 30 s before the pause and 61 s after it make 91 s of game time, just over the delay of 90.
    // The refused attempts in between did not restart the wait.
    StepSeconds(61);
    m.ShowAd();
    EXPECT_EQ(log.Count("----- Show Admobe Interstitial Ad"), 1);
    StepSeconds(91);
    m.ShowAd();
    EXPECT_EQ(log.Count("----- Show Cobalt interstitial Ad"), 1);
    // An unknown code still counts for pacing and moves the rotation on.
    StepSeconds(91);
    m.ShowAd();
    EXPECT_EQ(log.Count("----------- Ads Not Activated"), 1);
    // The unknown code stood at position 3, the last of four, so the advance wraps to 0.
    EXPECT_EQ(m.AdIndexAtRAdsList, 0);
    StepSeconds(30);
    // Refused, because the unknown code 30 s ago restarted the wait. Otherwise position 0 would
    // show ironSource a second time.
    m.ShowAd();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"ShowIronSourceInterstitial", "ShowAdmobInterstitial", "ShowCobaltAd"}));
    // The line is written on entry, for the four allowed attempts and the three refused ones
    // alike.
    EXPECT_EQ(log.Count("ShowAd time="), 7);
}

TEST_F(PageActionsTest, APositionOutsideItsListShowsNothing) {
    AdManager& m = Start();
    engine::LogCapture log;
    // The manager checks the position before reading the list. ShowAd then logs the same line as
    // for a wait, while the pre-load returns without it.
    m.AdIndexAtRAdsList = 5;
    m.ShowAd();
    m.RequestAdWithDelay();
    EXPECT_TRUE(ads.calls.empty());
    EXPECT_EQ(log.Count("------- Wait for addelay or Ads Not Activated"), 1);
}

TEST_F(PageActionsTest, ThePreLoadWaitsHalfWayThroughThePacingWaitAndOnlyOneIsPending) {
    config.RotationAdsList = {2, 2, 3};
    AdManager& m = Start();
    // As at clock 40 with the last attempt at 0.
    m.LastAdShownTime = m.Clock() - 40;
    m.RequestAd();
    m.RequestAd();
    EXPECT_EQ(world->PendingInvokeCount(), 1);
    EXPECT_TRUE(ads.calls.empty());
    StepSeconds(24.9f);
    EXPECT_TRUE(ads.calls.empty());
    StepSeconds(0.2f);
    EXPECT_EQ(ads.calls, std::vector<std::string>{"RequestAdmobInterstitial"});
    // The list holds a 3 at its last position, which is enough to enable Cobalt although the
    // position points at AdMob.
    EXPECT_TRUE(ads.IsEnableCobaltInterstital);
    // Out of the wait it loads at once; offline it does nothing.
    m.LastAdShownTime = m.Clock() - 200;
    m.RequestAd();
    EXPECT_EQ(ads.calls.size(), 2u);
    platform.SetInternetReachable(false);
    m.RequestAd();
    EXPECT_EQ(ads.calls.size(), 2u);
    EXPECT_EQ(world->PendingInvokeCount(), 0);
}

TEST_F(PageActionsTest, ThePreLoadAsksOnlyTheNetworkAtThePosition) {
    struct Case {
        std::vector<int32_t> list;
        int32_t position;
        std::vector<std::string> calls;
        bool cobalt;
    };
    // Code 1 at the position loads ironSource and code 2 requests AdMob, each with its own slot
    // condition. A 3 anywhere in the list sets the Cobalt flag without a network call, as the
    // first and last rows show.
    const Case cases[] = {
        {{1, 2, 3}, 0, {"LoadIronSourceInterstitial"}, true},
        {{1, 2}, 1, {"RequestAdmobInterstitial"}, false},
        {{2, 0}, 0, {}, false},  // AdMob is asked only when slot 1 holds a network
        {{0, 1}, 1, {}, false},  // ironSource only when slot 0 does
        {{3}, 0, {}, true},
    };
    AdManager& m = Start();
    for (const Case& c : cases) {
        ads.calls.clear();
        // The first case turns the flag on, so it must be put back for the next case to prove
        // anything.
        ads.IsEnableCobaltInterstital = false;
        m.config.RotationAdsList = c.list;
        m.AdIndexAtRAdsList = c.position;
        m.RequestAdWithDelay();
        EXPECT_EQ(ads.calls, c.calls) << ::testing::PrintToString(c.list);
        EXPECT_EQ(ads.IsEnableCobaltInterstital, c.cobalt) << ::testing::PrintToString(c.list);
    }
}

TEST_F(PageActionsTest, TheRewardedPreLoadAsksAdmobPerEntryAndEnablesCobaltAtItsFirstEntry) {
    AdManager& m = Start();
    engine::LogCapture log;
    m.config.RotationVideoAdsList = {1, 2, 0, 2, 3, 1};
    m.RequestRewardVideo();
    // One request for each 2 in the list, so the repeated entry asks twice.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"RequestAdmobRewardBasedVideo", "RequestAdmobRewardBasedVideo"}));
    EXPECT_TRUE(ads.IsEnableCobaltReward);
    // The four entries ahead of the 3 are logged while the flag is still off; the 3 then turns it
    // on.
    EXPECT_EQ(log.Count("------- Request Ad IsEnableCobaltReward=False"), 4);
    ads.IsEnableCobaltReward = false;
    m.config.RotationVideoAdsList = {1};
    m.RequestRewardVideo();
    EXPECT_FALSE(ads.IsEnableCobaltReward);
}

}  // namespace
