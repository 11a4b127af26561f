// The ad controller's interstitial side over three scripted networks: which
// network each show operation ends on when the one asked for has nothing
// ready, what a load request asks for, and how the networks' events change
// the controller's flags. Its rewarded videos are in promo_rewards_test.cpp.

#include "fake_ad_network.h"
#include "scene_fixture.h"

#include <game/promo/ad_controller.h>
#include <game/promo/banner_ad.h>

#include <engine/log.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using game::promo::AdController;
using game::promo::AdEnd;
using game::promo::AdFormat;
using game::promo::AdNetworkListener;
using test::FakeAdNetwork;

// One controller with three separate fakes of the same class. Each test scripts what a network has
// ready, calls an operation and reads the recorded calls, the flags and the log.
class AdControllerTest : public test::SceneFixture {
protected:
    AdControllerTest() {
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            controller = &w.CreateObject("AdManager").Add<AdController>();
            // Every identifier is different, so a recorded call shows whether the right one
            // reached the right network.
            controller->AdmobAdUnitID = "admob-unit";
            controller->AdmobRewardID = "admob-reward";
            controller->IronSourceID = "iron-key";
            controller->CobaltGameID = "cobalt-game";
            controller->ironSource = &iron;
            controller->admob = &admob;
            controller->cobalt = &cobalt;
        });
        // The first frame starts the controller, which initialises the networks; every test begins
        // after that.
        Step();
    }
    // The networks are the fixture's and go before the base's world: the world,
    // whose controller lets go of them as it goes, must go first.
    ~AdControllerTest() override { world.reset(); }
    /// An AdMob interstitial requested and reported loaded.
    void LoadAdmob() {
        // With loadFills the fake answers a load with success, and the Step is needed because the
        // controller learns of it only in a frame. Setting `ready` alone would not do, since the
        // controller shows an AdMob interstitial only if it requested it.
        admob.loadFills = true;
        controller->RequestAdmobInterstitial();
        Step();
    }
    /// Which network was asked to show an interstitial, "" for none.
    std::string Shown() const {
        // The names are joined in this fixed order, not in the order of the calls: Cobalt asked
        // first and AdMob second still reads "AdMobCobalt". Calls count from the start of the
        // test.
        std::string shown;
        if (iron.Count("show interstitial")) shown += "ironSource";
        if (admob.Count("show interstitial")) shown += "AdMob";
        if (cobalt.Count("show interstitial")) shown += "Cobalt";
        return shown;
    }

    FakeAdNetwork iron, admob, cobalt;
    AdController* controller = nullptr;
    // Keeps the log lines for the tests. For branches that end without showing anything, they are
    // the only sign of which way the controller went.
    engine::LogCapture log;
};

TEST_F(AdControllerTest, StartInitialisesEachNetworkWithItsIdentifier) {
    EXPECT_EQ(AdController::instance, controller);
    // The same object is reachable through the general interface as well as through its own class.
    EXPECT_EQ(game::promo::AdNetwork::instance, controller) << "the promotion manager reaches it";
    // Whole lists again: starting up only initialises, and no ad is loaded before someone asks for
    // it.
    EXPECT_EQ(admob.calls, std::vector<std::string>{"init admob-unit"});
    EXPECT_EQ(iron.calls, std::vector<std::string>{"init iron-key"});
    EXPECT_EQ(cobalt.calls, std::vector<std::string>{"init cobalt-game"});
}

// Each show operation and what is ready: the network that ends up showing.
struct FallbackCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits only.
    const char* name;
    // A pointer to the operation lets one test body run all three show operations.
    void (AdController::*show)();
    bool admobLoaded, ironReady, cobaltEnabled, cobaltReady;
    // Compared with the result of Shown(), where the empty string means that no network was asked.
    const char* shown;
    const char* lastLine;
};

// GoogleTest finds this by its name and prints the case as its name instead of as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class AdControllerFallback : public AdControllerTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(AdControllerFallback, EndsOnTheFirstReadyNetworkOfItsOrder) {
    const FallbackCase& c = GetParam();
    // AdMob goes through a real request, while the other two only need their readiness set.
    if (c.admobLoaded) LoadAdmob();
    iron.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = c.ironReady;
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = c.cobaltReady;
    controller->IsEnableCobaltInterstital = c.cobaltEnabled;
    // Drops the lines of the setup, so a match below can come only from the show call.
    log.Clear();
    (controller->*c.show)();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(log.Contains(c.lastLine)) << c.lastLine;
}

// ShowAdmobInterstitial tries AdMob, ironSource, then Cobalt; ShowIronSourceInterstitial tries
// ironSource, AdMob, then Cobalt. In both, Cobalt has its turn only while its flag is on.
// ShowCobaltAd ignores that flag, as CobaltReady shows, and tries no other network when Cobalt is
// not ready, as CobaltNotReady shows with both others ready. The log texts are matched letter for
// letter, unusual spellings included, so changing one in the controller means changing it here.
INSTANTIATE_TEST_SUITE_P(
    Orders, AdControllerFallback,
    ::testing::Values(
        FallbackCase{"AdmobFirst", &AdController::ShowAdmobInterstitial, true, true, true, true, "AdMob",
                     "---------- Show Admob Interstitial Ad call.."},
        FallbackCase{"AdmobThenIron", &AdController::ShowAdmobInterstitial, false, true, true, true, "ironSource",
                     "---------- Show Irsonsource Interstitial Ad call.. as admob not ready"},
        FallbackCase{"AdmobThenCobalt", &AdController::ShowAdmobInterstitial, false, false, true, true, "Cobalt",
                     "---------- Show Cobalt Interstitial Ad call.. as admob not ready"},
        FallbackCase{"AdmobCobaltOff", &AdController::ShowAdmobInterstitial, false, false, false, true, "",
                     "---------- Show Admob Interstitial Ad"},
        FallbackCase{"AdmobCobaltNotReady", &AdController::ShowAdmobInterstitial, false, false, true, false, "",
                     "--------- Show CobaltAd isRequested=False::IsReady=False"},
        FallbackCase{"IronFirst", &AdController::ShowIronSourceInterstitial, true, true, true, true, "ironSource",
                     "---- Show Ironsource Interstitial call"},
        FallbackCase{"IronThenAdmob", &AdController::ShowIronSourceInterstitial, true, false, true, true, "AdMob",
                     "------ Show Admob Interstitial call as IronSource Failed"},
        FallbackCase{"IronThenCobalt", &AdController::ShowIronSourceInterstitial, false, false, true, true, "Cobalt",
                     "------ Show Cobalt Interstitial call as IronSource Failed"},
        FallbackCase{"IronNothing", &AdController::ShowIronSourceInterstitial, false, false, false, true, "",
                     "------- Interstital ads not ready to display"},
        FallbackCase{"CobaltReady", &AdController::ShowCobaltAd, true, true, false, true, "Cobalt",
                     "--------- Show CobaltAd isRequested=False::IsReady=True"},
        FallbackCase{"CobaltNotReady", &AdController::ShowCobaltAd, true, true, true, false, "",
                     "--------- Show CobaltAd isRequested=False::IsReady=False"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdControllerTest, IronSourceLogLineNamesReadinessAndTheCobaltFlag) {
    iron.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowIronSourceInterstitial();
    // Truth values are logged as True and False with a capital letter, and the Cobalt flag is off
    // unless something sets it.
    EXPECT_TRUE(log.Contains("---- Show Ironsource Interstitial is Available=True:::IsEnableCobaltInterstital=False"));
}

TEST_F(AdControllerTest, AdmobInterstitialIsLoadedOnceUntilItClosesOrFails) {
    controller->RequestAdmobInterstitial();
    // No answer to the first request has come yet, but the object already exists, and that alone
    // makes the second request return.
    controller->RequestAdmobInterstitial();
    EXPECT_EQ(admob.Count("load interstitial admob-unit"), 1);
    EXPECT_TRUE(log.Contains("------ Admob Ad Ready Already(interstitial) so returning"));

    // A failed load drops the object: the next request starts over.
    admob.Queue([](AdNetworkListener& l) { l.OnAdFailedToLoad(AdFormat::Interstitial, "no fill"); });
    Step();
    controller->RequestAdmobInterstitial();
    EXPECT_EQ(admob.Count("load interstitial"), 2);

    // Shown and closed: destroyed, and the next request loads a fresh one.
    admob.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    // The second request is still waiting for its answer, so readiness is set by hand. Showing
    // works because the controller holds the object from that request.
    controller->ShowAdmobInterstitial();
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::Interstitial, AdEnd::Finished); });
    Step();
    EXPECT_EQ(admob.Count("destroy interstitial"), 1);
    controller->RequestAdmobInterstitial();
    EXPECT_EQ(admob.Count("load interstitial"), 3);
}

TEST_F(AdControllerTest, AdmobReadyWithoutARequestIsNotShown) {
    // Readiness counts only for an interstitial this controller created.
    admob.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowAdmobInterstitial();
    EXPECT_EQ(Shown(), "");
}

TEST_F(AdControllerTest, IronSourceLoadsOnlyWhenNothingIsReady) {
    controller->LoadIronSourceInterstitial();
    EXPECT_TRUE(log.Contains("---- Load Ironsource Interstitial is available=False"));
    iron.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    // Only the first call may reach the network: the second finds an ad ready and returns, leaving
    // the count at 1.
    controller->LoadIronSourceInterstitial();
    EXPECT_EQ(iron.Count("load interstitial iron-key"), 1);
}

TEST_F(AdControllerTest, OneCobaltInterstitialAtATimeUntilItsResultComes) {
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowCobaltAd();
    EXPECT_TRUE(controller->IsCobaltAdRequested);
    // Made ready again so that only the pending request can stop the second show; the log line
    // below confirms it with IsReady=True.
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowCobaltAd();
    EXPECT_EQ(cobalt.Count("show interstitial"), 1);
    EXPECT_TRUE(log.Contains("--------- Show CobaltAd isRequested=True::IsReady=True"));

    // A skipped ad also ends the request. If only a finished one did, the flag would stay set and
    // no further Cobalt ad could be shown.
    cobalt.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::Interstitial, AdEnd::Skipped); });
    Step();
    EXPECT_FALSE(controller->IsCobaltAdRequested);
    EXPECT_TRUE(log.Contains("-------- Cobalt AdCallbackHandler"));
    EXPECT_TRUE(log.Contains("-------- Cobalt Ad skipped."));
}

// A Cobalt interstitial that fails falls back to AdMob, then ironSource.
struct CobaltFailCase {
    const char* name;
    bool admobLoaded, ironReady;
    // Contains "Cobalt" in every case, because Cobalt was asked before it failed.
    const char* shown;
    const char* line;
};

void PrintTo(const CobaltFailCase& c, std::ostream* os) { *os << c.name; }

class CobaltFailed : public AdControllerTest, public ::testing::WithParamInterface<CobaltFailCase> {};

// The failure arrives as an event, so the fallback runs inside the Step after it is queued. The
// flag has to be cleared as well, or the failed ad would block the next one.
TEST_P(CobaltFailed, TriesTheOtherNetworks) {
    const CobaltFailCase& c = GetParam();
    if (c.admobLoaded) LoadAdmob();
    iron.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = c.ironReady;
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowCobaltAd();
    cobalt.Queue([](AdNetworkListener& l) { l.OnAdShowFailed(AdFormat::Interstitial, "cannot play"); });
    Step();
    EXPECT_FALSE(controller->IsCobaltAdRequested);
    EXPECT_TRUE(log.Contains("-------- Cobalt Interstitial Ads Failed trying to call other ads"));
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
    EXPECT_EQ(Shown(), c.shown);
}

// With both others ready AdMob wins, and ironSource is tried only when AdMob has nothing. With
// neither ready the chain ends after a log line.
INSTANTIATE_TEST_SUITE_P(
    Results, CobaltFailed,
    ::testing::Values(CobaltFailCase{"ToAdmob", true, true, "AdMobCobalt", "--------show Admob Interstitial call as Cobalt Failed"},
                      CobaltFailCase{"ToIronSource", false, true, "ironSourceCobalt",
                                     "-------- Show IronSrouce Interstitial call as Cobalt Failed"},
                      CobaltFailCase{"Nothing", false, false, "Cobalt", "-------- Cobalt Ads Failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdControllerTest, CobaltFinishedGivesNoReward) {
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowCobaltAd();
    // A finished ad clears the request flag just as a skipped one does, but writes a log line of
    // its own.
    cobalt.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::Interstitial, AdEnd::Finished); });
    Step();
    EXPECT_TRUE(log.Contains("-------- Cobalt Ad Finished. Rewarding player..."));
    EXPECT_FALSE(controller->IsCobaltAdRequested);
}

TEST_F(AdControllerTest, RewardedVideoLoadIsNotRepeatedWhileUnderWay) {
    controller->RequestAdmobRewardBasedVideo();
    controller->RequestAdmobRewardBasedVideo();
    EXPECT_EQ(admob.Count("load rewarded admob-reward"), 1);
    EXPECT_TRUE(log.Contains("---- Request Admob Reward based video alreay loaded so returing"));
    // A failed load is retried once by the controller itself, and that retry
    // is under way in its turn.
    admob.Queue([](AdNetworkListener& l) { l.OnAdFailedToLoad(AdFormat::RewardedVideo, "timeout"); });
    // One frame delivers the failure and also starts the retry, which brings the count to 2.
    Step();
    EXPECT_EQ(admob.Count("load rewarded"), 2);
    // The retry counts as a load under way, so this request adds nothing and the count stays at 2.
    controller->RequestAdmobRewardBasedVideo();
    EXPECT_EQ(admob.Count("load rewarded"), 2);
}

TEST_F(AdControllerTest, EventsWaitForTheNextFrame) {
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    controller->ShowCobaltAd();
    cobalt.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::Interstitial, AdEnd::Finished); });
    // Queuing alone changes nothing; the flag falls only once a frame has passed the event on to
    // the controller.
    EXPECT_TRUE(controller->IsCobaltAdRequested);
    Step();
    EXPECT_FALSE(controller->IsCobaltAdRequested);
}

TEST_F(AdControllerTest, OperationsAreCallableByName) {
    // The operation is looked up by its text name, so renaming it would still compile and fail
    // only here, at IsValid.
    engine::BoundOperation op{controller, AdController::StaticType().Find("ShowCobaltAd")};
    ASSERT_TRUE(op.IsValid());
    cobalt.ready[FakeAdNetwork::Slot(AdFormat::Interstitial)] = true;
    // Call reports success, and the recorded show proves that the call reached the controller
    // itself.
    EXPECT_TRUE(op.Call());
    EXPECT_EQ(Shown(), "Cobalt");
}

}  // namespace
