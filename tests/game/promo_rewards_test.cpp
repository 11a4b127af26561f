// Rewarded videos through the promotion shell over three scripted networks:
// which network each show chain ends on for what is ready, what each
// network's events do to the adapter and to the result, how the manager's
// rotation picks the chain and hands the result to the pending callback or
// to the default handler, and the coin confirmation pop-up with its offer of
// another video.

#include "fake_ad_network.h"
#include "recording_web_view.h"
#include "scene_fixture.h"

#include <game/core/seams/reward_video.h>
#include <game/promo/ad_controller.h>
#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/web_view_controller.h>
#include <game/scenes/scene_builders.h>
#include <game/scenes/scenes.h>

#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using game::promo::AdController;
using game::promo::AdEnd;
using game::promo::AdFormat;
using game::promo::AdManager;
using game::promo::AdNetworkListener;
using game::promo::CoinsAddedPopUp;
using game::promo::RewardDescType;
using game::promo::RewardType;
using test::FakeAdNetwork;

// The fakes keep readiness in an array with one slot for each ad format, so the enum value is cast
// to an index once here for all the tests below.
constexpr size_t kVideo = static_cast<size_t>(AdFormat::RewardedVideo);

// Runs the promotion shell in a test scene with the plug-in and the three networks replaced by
// recording fakes. A test sets what is ready, asks for a video, queues the network's events and
// steps the world; the events reach the controller only while a frame runs, so expectations about
// results belong after the step.
class RewardsTest : public test::SceneFixture {
protected:
    RewardsTest() {
        game::RegisterGameTypes();
        // Set before the shell is built from this data. The last test reads it back twice: as the
        // +100 on the pop-up's button and as the coins that video pays.
        data.RewardToWatchAnotherVideo = 100;
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            engine::Object& shell = w.CreateObject("AdManager");
            game::BuildPromoShell(w, shell, data, false);
            // Toasts go through this plug-in, so each one the shell shows ends up in web.toasts.
            shell.Get<game::promo::WebViewController>()->plugin = &web;
            controller = &shell.Add<AdController>();
            // The id becomes part of the fake's record of a load, which is how a test can count
            // "load rewarded admob-reward".
            controller->AdmobRewardID = "admob-reward";
            controller->ironSource = &iron;
            controller->admob = &admob;
            controller->cobalt = &cobalt;
        });
        // One frame runs before the manager's instance is read.
        Step();
        manager = AdManager::instance;
    }
    // The networks and the plug-in outlive the world, as the application's do.
    ~RewardsTest() override { world.reset(); }

    /// The rotation list in force from its first position, as a document sets it.
    void Rotation(std::vector<int> list) {
        // The index is worked out from the list, so the list has to be in place before
        // SetInitialAdIndex runs. An empty list leaves the index at -1, where a request shows
        // nothing.
        manager->config.RotationVideoAdsList = std::move(list);
        manager->SetInitialAdIndex();
    }
    /// A request whose results land in `results`.
    void Ask() {
        // The request also goes through the rotation: it may show a video and move the index on,
        // so a test that only wants a callback stored has to empty the rotation first.
        manager->ShowRewardVideoWithCallback([this](bool rewarded) { results.push_back(rewarded); });
    }
    /// The rewarded videos shown: each network's name once per video, in
    /// the order ironSource, AdMob, Cobalt.
    std::string Shown() const {
        // The names are grouped by network, not by time: a Cobalt video that fails over to AdMob
        // reads "AdMobCobalt", although Cobalt's was shown first.
        std::string shown;
        for (int i = 0; i < iron.Count("show rewarded"); ++i) shown += "ironSource";
        for (int i = 0; i < admob.Count("show rewarded"); ++i) shown += "AdMob";
        for (int i = 0; i < cobalt.Count("show rewarded"); ++i) shown += "Cobalt";
        return shown;
    }
    // Takes a string from Shown() that holds a single video. Any other text, a pair such as
    // "AdMobCobalt" included, ends on ironSource.
    FakeAdNetwork& Network(const std::string& name) { return name == "AdMob" ? admob : name == "Cobalt" ? cobalt : iron; }

    game::PromoData data;
    // Members of this class are destroyed before those of the base, which holds the world. That is
    // why the destructor resets the world itself, while the fakes its components point to still
    // exist.
    FakeAdNetwork iron, admob, cobalt;
    test::RecordingWebView web;
    // Both pointers refer to components the world owns, so they must not be used once the world
    // has been reset.
    AdController* controller = nullptr;
    AdManager* manager = nullptr;
    // One entry for each answer, so comparing the whole list checks the values and also that no
    // callback ran twice.
    std::vector<bool> results;
    // Constructed before the constructor's body runs, so it is already there while the shell is
    // built. A test that looks at the first line or counts lines clears it right before the call
    // it is about.
    engine::LogCapture log;
};

// ---- the show chains ------------------------------------------------------------------------------

struct ChainCase {
    const char* name;
    // A pointer to the show method lets one test body drive all three chains.
    void (AdController::*show)();
    // cobaltEnabled is the controller's switch and not the readiness of the Cobalt fake, because
    // the chains decide on Cobalt by that switch alone. onScreen presets the flag that refuses
    // further shows.
    bool admobLoaded, ironAvailable, cobaltEnabled, onScreen;
    const char* shown;
    // Has to be the very first line the show writes, while lastLine only has to appear somewhere
    // in the log.
    const char* firstLine;
    const char* lastLine;
    const char* toast;  // "" for none
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ShowChain : public RewardsTest, public ::testing::WithParamInterface<ChainCase> {};

// The AdMob chain tries AdMob, ironSource, then Cobalt; the ironSource chain tries ironSource,
// AdMob, then Cobalt; the Cobalt chain shows Cobalt straight away without asking whether it is
// ready or enabled. Each case sets what is available, makes one show call and compares the single
// network reached, the log and the toast.
TEST_P(ShowChain, EndsOnTheFirstNetworkOfItsOrderWithAVideo) {
    const ChainCase& c = GetParam();
    admob.ready[kVideo] = c.admobLoaded;
    iron.ready[kVideo] = c.ironAvailable;
    controller->IsEnableCobaltReward = c.cobaltEnabled;
    // Only the flag is set and no video is really started, so in the refused cases
    // IsRewardVideoShowing() must stay false although the flag stays true.
    controller->IsRewardVideoRequested = c.onScreen;
    // Drops what was logged during set-up, so that front() below is the chain's own first line.
    log.Clear();
    (controller->*c.show)();
    EXPECT_EQ(Shown(), c.shown);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front(), c.firstLine);
    EXPECT_TRUE(log.Contains(c.lastLine)) << c.lastLine;
    // The conversion to std::string matters: comparing two const char pointers would compare
    // addresses and not text.
    const bool showsNow = std::string(c.shown) != "";
    // A refused show must leave the flag of the video already up. With shown empty and onScreen
    // true, the flag is still expected to be true.
    EXPECT_EQ(controller->IsRewardVideoRequested, showsNow || c.onScreen) << "on screen: further shows refused";
    EXPECT_EQ(game::IsRewardVideoShowing(), showsNow) << "the game behind it is suspended";
    // An empty toast column stands for no toast at all, so it becomes an empty list and not a list
    // with one empty string.
    EXPECT_EQ(web.toasts, std::string(c.toast).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
}

// Two chains can end with nothing to show, and their toasts differ: the AdMob chain's text starts
// with dashes, the ironSource chain's does not. Toasts are compared whole, so changing either text
// breaks its case.
INSTANTIATE_TEST_SUITE_P(
    Orders, ShowChain,
    ::testing::Values(
        ChainCase{"AdmobLoaded", &AdController::ShowAdmobRewardBasedVideo, true, true, true, false, "AdMob",
                  "--------- ShowAdmobRewardBasedVideo isloaded=True", "---------- Show Admob RewardBased Video call.. ",
                  ""},
        ChainCase{"AdmobThenIronSource", &AdController::ShowAdmobRewardBasedVideo, false, true, true, false,
                  "ironSource", "--------- ShowAdmobRewardBasedVideo isloaded=False",
                  "---------- Show IronSource RewardBased Video call.. as Admob not ready ", ""},
        ChainCase{"AdmobThenCobalt", &AdController::ShowAdmobRewardBasedVideo, false, false, true, false, "Cobalt",
                  "--------- ShowAdmobRewardBasedVideo isloaded=False",
                  "---------- Show Cobalt RewardBased Video call.. as Admob not ready ", ""},
        ChainCase{"AdmobNothing", &AdController::ShowAdmobRewardBasedVideo, false, false, false, false, "",
                  "--------- ShowAdmobRewardBasedVideo isloaded=False", "-------- Show Admob Video not ready to display",
                  "--------- Video not ready to display"},
        ChainCase{"AdmobRefusedWhileOnScreen", &AdController::ShowAdmobRewardBasedVideo, true, true, true, true, "",
                  "--------- ShowAdmobRewardBasedVideo isloaded=True",
                  "-------- ShowAdmobRewardBasedVideo is returning ISRewardVideoRequested true", ""},
        ChainCase{"IronSourceAvailable", &AdController::ShowIronSourceRewardVideo, true, true, true, false,
                  "ironSource", "---- Show IronSource RewardVideo available=True:::IsEnableCobaltReward=True",
                  "---- Show IronSource RewardVideo call", ""},
        ChainCase{"IronSourceThenAdmob", &AdController::ShowIronSourceRewardVideo, true, false, true, false, "AdMob",
                  "---- Show IronSource RewardVideo available=False:::IsEnableCobaltReward=True",
                  "---- Show Admob RewardVideo call as IronSource Reward Failed", ""},
        ChainCase{"IronSourceThenCobalt", &AdController::ShowIronSourceRewardVideo, false, false, true, false, "Cobalt",
                  "---- Show IronSource RewardVideo available=False:::IsEnableCobaltReward=True",
                  "---- Show Cobalt RewardVideo call as IronSource Reward Failed", ""},
        ChainCase{"IronSourceNothing", &AdController::ShowIronSourceRewardVideo, false, false, false, false, "",
                  "---- Show IronSource RewardVideo available=False:::IsEnableCobaltReward=False",
                  "----------- Show IronSource Video Not Ready to display", "Video not ready to display"},
        ChainCase{"IronSourceRefusedWhileOnScreen", &AdController::ShowIronSourceRewardVideo, true, true, true, true,
                  "", "---- Show IronSource RewardVideo available=True:::IsEnableCobaltReward=True",
                  "-------- Show IronSource Reward is returning ISRewardVideoRequested true", ""},
        ChainCase{"CobaltUntestedReadiness", &AdController::ShowCobaltRewardedVideoAd, false, false, false, false,
                  "Cobalt", "-------- Show Cobalt RewardVideo 11111",
                  "--------- Show Cobalt RewardBasedVideo IsCobaltVideoRequested=False", ""},
        ChainCase{"CobaltRefusedWhileOnScreen", &AdController::ShowCobaltRewardedVideoAd, true, true, true, true, "",
                  "-------- Show Cobalt RewardVideo 11111",
                  "-------- Show Cobalt RewardVideo returning as IsRewardVideoRequested", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two flags guard a Cobalt show. With the general one cleared, the second call gets past the first
// guard, and only IsCobaltVideoRequested keeps the network from being asked again.
TEST_F(RewardsTest, ACobaltVideoAlreadyAskedForIsNotShownTwice) {
    controller->ShowCobaltRewardedVideoAd();
    EXPECT_TRUE(controller->IsCobaltVideoRequested);
    controller->IsRewardVideoRequested = false;  // cleared by another network's event meanwhile
    log.Clear();
    controller->ShowCobaltRewardedVideoAd();
    EXPECT_EQ(cobalt.Count("show rewarded"), 1);
    EXPECT_TRUE(log.Contains("--------- Show Cobalt RewardBasedVideo IsCobaltVideoRequested=True"));
}

// ---- the networks' results -----------------------------------------------------------------------------

enum class Ev { Opened, Rewarded, ClosedFinished, ClosedSkipped, ShowFailed };

// One row tells which chain starts the video, what the other networks have ready afterwards, the
// events the showing network sends, and the state expected once they are handled.
struct ResultCase {
    const char* name;
    void (AdController::*show)();
    bool ironAvailableAfter, admobLoadedAfter;  // what the others have once the video is up
    std::vector<Ev> events;
    // Empty means that nobody has been answered yet, in which case the callback must still be
    // pending at the end.
    std::vector<bool> results;
    const char* line;
    const char* shownAfter;  // every video shown once the events are in; "" when only the first
    const char* toast;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class NetworkResult : public RewardsTest, public ::testing::WithParamInterface<ResultCase> {};

// All three networks are available when the show is called, so each chain starts with its own
// first network. The readiness is changed after that, which makes it matter only to the fallback
// taken when a Cobalt show fails.
TEST_P(NetworkResult, EndsTheVideoAsTheNetworkSays) {
    const ResultCase& c = GetParam();
    admob.ready[kVideo] = true;
    iron.ready[kVideo] = true;
    controller->IsEnableCobaltReward = true;
    // With an empty rotation the request below stores its callback but shows nothing. Otherwise
    // its video would be on screen already and the chain's own show would be refused.
    Rotation({});
    Ask();  // stored only: the show below is the chain's own
    (controller->*c.show)();
    // Exactly one video is up here, so the string is one network's name and can be handed to
    // Network().
    const std::string first = Shown();
    ASSERT_FALSE(first.empty());
    iron.ready[kVideo] = c.ironAvailableAfter;
    admob.ready[kVideo] = c.admobLoadedAfter;
    FakeAdNetwork& network = Network(first);
    for (Ev e : c.events) {
        // The event is captured by value because the queue runs the lambda during a later step,
        // when the loop variable is gone.
        network.Queue([e](AdNetworkListener& l) {
            switch (e) {
            case Ev::Opened: l.OnAdOpened(AdFormat::RewardedVideo); break;
            // The amount and kind are the network's own and only show up in the log as "1 coins".
            // What the player gets is decided by the manager.
            case Ev::Rewarded: l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); break;
            case Ev::ClosedFinished: l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); break;
            case Ev::ClosedSkipped: l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Skipped); break;
            case Ev::ShowFailed: l.OnAdShowFailed(AdFormat::RewardedVideo, "cannot play"); break;
            }
        });
    }
    // Nothing queued above has reached the controller before this point.
    Step();
    Step();
    EXPECT_EQ(results, c.results);
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
    // A non-empty shownAfter means a fallback video has replaced the failed one. For
    // "ironSourceCobalt" both shows are counted, and the ironSource video is the one still on
    // screen.
    const bool stillUp = std::string(c.shownAfter) != "";
    EXPECT_EQ(Shown(), stillUp ? c.shownAfter : first);
    EXPECT_EQ(controller->IsRewardVideoRequested, stillUp);
    EXPECT_EQ(game::IsRewardVideoShowing(), stillUp);
    // Down in every case, even with a fallback video up, since the Cobalt video itself has ended
    // or failed by then. Left set, it would block the next Cobalt show.
    EXPECT_FALSE(controller->IsCobaltVideoRequested);
    EXPECT_EQ(web.toasts, std::string(c.toast).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
    // An answer uses up the stored callback. A failed show gives no answer, so in
    // CobaltFailedToNothing the callback stays pending although nothing is on screen.
    EXPECT_EQ(manager->RewardSuccessEvent != nullptr, c.results.empty()) << "pending until some video ends";
}

// Cobalt grants the reward on a finished close alone, while the AdMob and ironSource cases send a
// separate rewarded event before the close. When a Cobalt show fails and both others are ready,
// ironSource is taken before AdMob.
INSTANTIATE_TEST_SUITE_P(
    Events, NetworkResult,
    ::testing::Values(
        ResultCase{"AdmobWatched", &AdController::ShowAdmobRewardBasedVideo, false, false,
                   {Ev::Opened, Ev::Rewarded, Ev::ClosedFinished}, {true},
                   "-------- Admob HandleRewardBasedVideoRewarded event received for 1 coins", "", ""},
        ResultCase{"AdmobClosedEarly", &AdController::ShowAdmobRewardBasedVideo, false, false,
                   {Ev::Opened, Ev::ClosedSkipped}, {false}, "-------- Admob HandleRewardBasedVideoClosed event received",
                   "", ""},
        ResultCase{"IronSourceWatched", &AdController::ShowIronSourceRewardVideo, false, false,
                   {Ev::Opened, Ev::Rewarded, Ev::ClosedFinished}, {true},
                   "----- IronSource Reward video Closed event IsVideoRewarded=True", "", ""},
        ResultCase{"IronSourceClosedEarly", &AdController::ShowIronSourceRewardVideo, false, false,
                   {Ev::Opened, Ev::ClosedSkipped}, {false},
                   "----- IronSource Reward video Closed event IsVideoRewarded=False", "", ""},
        ResultCase{"CobaltFinished", &AdController::ShowCobaltRewardedVideoAd, false, false, {Ev::ClosedFinished},
                   {true}, "------- Cobalt Reward Ad Finished. Rewarding player...", "", ""},
        ResultCase{"CobaltSkipped", &AdController::ShowCobaltRewardedVideoAd, false, false, {Ev::ClosedSkipped},
                   {false}, "------- Cobalt Reward Ad skipped.", "", ""},
        ResultCase{"CobaltFailedToIronSource", &AdController::ShowCobaltRewardedVideoAd, true, true, {Ev::ShowFailed},
                   {}, "-------- Show IronSource Reward video call as Cobalt Failed..", "ironSourceCobalt", ""},
        ResultCase{"CobaltFailedToAdmob", &AdController::ShowCobaltRewardedVideoAd, false, true, {Ev::ShowFailed}, {},
                   "-------- Show Admobe Reward video call as Cobalt Failed..", "AdMobCobalt", ""},
        ResultCase{"CobaltFailedToNothing", &AdController::ShowCobaltRewardedVideoAd, false, false, {Ev::ShowFailed},
                   {}, "-------- Cobalt Video Not ready to display", "", "Video not ready to display"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardsTest, AnAdmobVideoClosedAfterItsRewardAnswersTrueOnceThenTheNextOneLoads) {
    // Sends the first load and raises the load flag, which stays up until the video is closed.
    controller->RequestAdmobRewardBasedVideo();
    admob.ready[kVideo] = true;
    Ask();
    controller->ShowAdmobRewardBasedVideo();
    admob.Queue([](AdNetworkListener& l) { l.OnAdOpened(AdFormat::RewardedVideo); });
    admob.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
    Step();
    // The rewarded event asks for the next video while the load flag is still set.
    EXPECT_TRUE(log.Contains("---- Request Admob Reward based video alreay loaded so returing"));
    EXPECT_EQ(admob.Count("load rewarded admob-reward"), 1);
    EXPECT_TRUE(results.empty()) << "the answer comes with the close";
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
    StepSeconds(1);
    EXPECT_EQ(results, std::vector<bool>{true});
    // The close lowers the load flag and then asks again, so the count goes from 1 to 2. The flag
    // is up again below because that second load is under way.
    EXPECT_EQ(admob.Count("load rewarded admob-reward"), 2) << "the next video is loaded";
    EXPECT_EQ(controller->RequestCount, 0);
    EXPECT_TRUE(controller->IsRequestedAdmobRewardBasedVideo);
}

// The total of loads sent goes 1 for the request, 2 after the first failure, still 2 after the
// second, 3 when the page asks, still 3 after that fails, 4 on the close and 5 after the next
// failure. RequestCount holds the retries used and allows one until a close sets it back to 0.
TEST_F(RewardsTest, AFailedAdmobLoadIsRetriedOnceByItselfAndThenOnlyWhenAPageAsks) {
    auto fail = [this] {
        admob.Queue([](AdNetworkListener& l) { l.OnAdFailedToLoad(AdFormat::RewardedVideo, "No fill"); });
        Step();
    };
    controller->RequestAdmobRewardBasedVideo();
    fail();
    EXPECT_TRUE(log.Contains("-------- Admob HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    EXPECT_EQ(admob.Count("load rewarded"), 2) << "one retry";
    EXPECT_EQ(controller->RequestCount, 1);
    fail();
    EXPECT_EQ(admob.Count("load rewarded"), 2) << "no second retry";
    // The flag has to come down when the retries are used up, or the page's request below would be
    // turned away as already loaded.
    EXPECT_FALSE(controller->IsRequestedAdmobRewardBasedVideo);
    controller->RequestAdmobRewardBasedVideo();  // a page's pre-load
    fail();
    EXPECT_EQ(admob.Count("load rewarded"), 3);

    // A closed video starts the count over: the next failure is retried again.
    admob.ready[kVideo] = true;
    // No load in this test succeeds, so the video is made ready by hand on the fake.
    controller->ShowAdmobRewardBasedVideo();
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Skipped); });
    Step();
    EXPECT_EQ(controller->RequestCount, 0);
    EXPECT_EQ(admob.Count("load rewarded"), 4) << "the close loads the next";
    fail();
    EXPECT_EQ(admob.Count("load rewarded"), 5);
}

TEST_F(RewardsTest, AShowThatFailsToComeOnScreenLetsTheGameGoOnAndTheNextRequestShow) {
    // Both passes use the same controller and the same ironSource chain, the second reaching AdMob
    // because ironSource has nothing. What the first pass leaves behind would show in the second,
    // so results are cleared at the end; the show counts are separate for each network.
    for (FakeAdNetwork* network : {&iron, &admob}) {
        SCOPED_TRACE(network == &iron ? "ironSource" : "AdMob");
        iron.ready[kVideo] = network == &iron;
        admob.ready[kVideo] = network == &admob;
        Ask();
        controller->ShowIronSourceRewardVideo();
        ASSERT_TRUE(game::IsRewardVideoShowing());
        network->Queue([](AdNetworkListener& l) { l.OnAdShowFailed(AdFormat::RewardedVideo, "expired"); });
        Step();
        EXPECT_FALSE(game::IsRewardVideoShowing());
        EXPECT_FALSE(controller->IsRewardVideoRequested) << "no closed event comes for a video never shown";
        EXPECT_TRUE(results.empty()) << "no result either: the callback waits for a video that ends";
        network->ready[kVideo] = true;
        controller->ShowIronSourceRewardVideo();
        EXPECT_EQ(network->Count("show rewarded"), 2);
        network->Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Skipped); });
        Step();
        // The callback stored before the failed show is answered by the second video: one request,
        // two shows, one result.
        EXPECT_EQ(results, std::vector<bool>{false});
        results.clear();
    }
}

// ---- the manager: rotation and delivery --------------------------------------------------------------

struct RotationCase {
    const char* name;
    // The codes are 1 for the ironSource chain, 2 for the AdMob chain and 3 for the Cobalt chain.
    // 0 is an empty slot that the index skips, and any other number shows nothing.
    std::vector<int> list;
    int position;  // set after the rotation is set up; -2 keeps what it set up
    // The expected Shown(). With every network available, the network shown first tells which
    // chain was picked.
    const char* chain;
    const char* line;
    int next;
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class VideoRotation : public RewardsTest, public ::testing::WithParamInterface<RotationCase> {};

// Sets a list and a position, makes one request and checks the chain it started and the index it
// left for the next one.
TEST_P(VideoRotation, PicksTheChainAtThePositionAndMovesOn) {
    const RotationCase& c = GetParam();
    Rotation(c.list);
    // The marker for "leave it" is -2 because -1 is a real position, the one of a rotation not set
    // up, and has a case of its own.
    if (c.position != -2) manager->AdIndexAtVideoRAdsList = c.position;
    // Read before the request, since the first log line reports the index as it was before moving
    // on.
    const int before = manager->AdIndexAtVideoRAdsList;
    iron.ready[kVideo] = admob.ready[kVideo] = true;
    controller->IsEnableCobaltReward = true;
    log.Clear();
    Ask();
    EXPECT_EQ(log.Lines().front(),
              "------------ ShowRewardVideoWithCallback Ad ----------- AdIndexAtVideoRAdsList=" + std::to_string(before));
    EXPECT_EQ(Shown(), c.chain);
    // An empty line column means there is no line to look for, and the test on its first character
    // skips the check.
    if (*c.line) EXPECT_TRUE(log.Contains(c.line)) << c.line;
    EXPECT_EQ(manager->AdIndexAtVideoRAdsList, c.next);
    EXPECT_NE(manager->RewardSuccessEvent, nullptr) << "stored even when nothing is shown";
}

// The index wraps and passes over zeros: from 2 in {1, 2, 3} it goes to 0, and from 1 in {0, 2} it
// wraps to 0, finds the empty slot and comes back to 1. Past the end, as with 3 in {2}, nothing is
// shown and the index returns to 0. At -1 it does not move.
INSTANTIATE_TEST_SUITE_P(
    Lists, VideoRotation,
    ::testing::Values(
        RotationCase{"IronSourceFirst", {1, 2, 3}, 0, "ironSource", "-------- Show Iron Source reward based video", 1},
        RotationCase{"AdmobSecond", {1, 2, 3}, 1, "AdMob", "-------- Show Admob reward based video", 2},
        RotationCase{"CobaltThenRoundTheEnd", {1, 2, 3}, 2, "Cobalt", "-------- Show Cobalt reward based video", 0},
        RotationCase{"PastAnEmptySlot", {0, 2}, 1, "AdMob", "-------- Show Admob reward based video", 1},
        RotationCase{"AnUnknownCodeShowsNothingButMovesOn", {7, 2}, 0, "", "", 1},
        RotationCase{"NotSetUp", {1, 2, 3}, -1, "", "", -1},
        RotationCase{"EmptyList", {}, -2, "", "", -1},
        RotationCase{"PastTheEndOfAShortenedList", {2}, 3, "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// There is room for one callback. The second request overwrites it before its show is refused, so
// the first caller never hears back and the second gets the result of a video it did not start.
TEST_F(RewardsTest, ASecondRequestWhileOneIsOnScreenIsRefusedAndItsCallbackTakesTheResult) {
    Rotation({2});
    admob.ready[kVideo] = true;
    std::vector<std::string> answers;
    manager->ShowRewardVideoWithCallback([&](bool r) { answers.push_back(std::string("first ") + (r ? "true" : "false")); });
    // Made ready again so that the refusal can only come from the video on screen and not from a
    // lack of one.
    admob.ready[kVideo] = true;
    manager->ShowRewardVideoWithCallback([&](bool r) { answers.push_back(std::string("second ") + (r ? "true" : "false")); });
    EXPECT_TRUE(log.Contains("-------- ShowAdmobRewardBasedVideo is returning ISRewardVideoRequested true"));
    EXPECT_EQ(admob.Count("show rewarded"), 1);
    admob.Queue([](AdNetworkListener& l) { l.OnAdOpened(AdFormat::RewardedVideo); });
    admob.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
    Step();
    EXPECT_EQ(answers, std::vector<std::string>{"second true"});
}

// A request that finds no video still leaves its callback stored. A coin video started later does
// not clear it, so the result goes to that callback and the coins are not paid.
TEST_F(RewardsTest, ACallbackLeftWaitingByAVideoNotReadyTakesTheNextVideosResultInsteadOfItsCoins) {
    Rotation({2});
    Ask();
    EXPECT_EQ(web.toasts, std::vector<std::string>{"--------- Video not ready to display"});
    ASSERT_NE(manager->RewardSuccessEvent, nullptr);
    store.SetInt("TotalMoney", 40);
    admob.ready[kVideo] = true;
    // Records 1000 coins as the reward, but the callback pending from Ask() takes precedence over
    // the default handler.
    manager->ShowRewardVideo(1000, RewardType::Coins);
    admob.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
    Step();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(store.GetInt("TotalMoney"), 40) << "the default handler did not run";
    EXPECT_EQ(manager->RewardSuccessEvent, nullptr);

    // The next one, with nothing pending, pays its coins.
    admob.ready[kVideo] = true;
    manager->ShowRewardVideo(1000, RewardType::Coins);
    admob.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
    admob.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
    Step();
    // The callback was used up by the video before, so the default handler runs this time: 40 +
    // 1000.
    EXPECT_EQ(store.GetInt("TotalMoney"), 1040);
}

// Delivering a result has to empty the slot before calling the callback. Emptied afterwards, it
// would wipe out the request the callback has just made, and the second result would reach nobody.
TEST_F(RewardsTest, ACallbackThatAsksForAnotherVideoKeepsItsOwnPendingCallback) {
    Rotation({1});
    int second = 0;
    manager->ShowRewardVideoWithCallback([&](bool) {
        manager->ShowRewardVideoWithCallback([&](bool) { ++second; });
    });
    // The manager is told the result directly, so no network needs to have a video ready.
    manager->VideoWatchedSuccessfully(true);
    ASSERT_NE(manager->RewardSuccessEvent, nullptr);
    manager->VideoWatchedSuccessfully(false);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(manager->RewardSuccessEvent, nullptr);
}

// The default handler, by the reward kind of the video started with coins.
struct KindCase {
    RewardType type;
    bool rewarded;
    // The coins expected on top of the starting balance. The pop-up is expected exactly when this
    // is above zero.
    int paid;
    const char* line;  // "" for none
};

// With no callback pending, the result goes to the default handler. Only Coins pays; DoubleCoins
// and Resume just write their line, and the other two kinds do neither.
TEST_F(RewardsTest, TheDefaultHandlerPaysByRewardKind) {
    Rotation({1});
    const KindCase cases[] = {
        {RewardType::Coins, true, 1000, "------ Give coins as reward"},
        {RewardType::Coins, false, 0, ""},
        {RewardType::DoubleCoins, true, 0, "----- Give Double coins as reward"},
        {RewardType::Resume, true, 0, "----- Resume Game play"},
        {RewardType::WelcomeGift, true, 0, ""},
        {RewardType::WatchVideoAgain, true, 0, ""},
    };
    CoinsAddedPopUp& popUp = *CoinsAddedPopUp::instance;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        store.SetInt("TotalMoney", 250);
        // Closed before each case, so that an active pop-up afterwards was opened by that case and
        // not by an earlier one.
        popUp.Close();
        iron.ready[kVideo] = true;
        manager->ShowRewardVideo(1000, c.type);
        EXPECT_EQ(manager->VideoRewardCoins, 1000);
        EXPECT_EQ(manager->VideoRewardType, c.type);
        log.Clear();
        iron.Queue([](AdNetworkListener& l) { l.OnAdOpened(AdFormat::RewardedVideo); });
        if (c.rewarded) iron.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
        // The close says Finished even when no reward was sent. The unrewarded Coins case still
        // pays nothing, so for ironSource it is the rewarded event that counts and not the way the
        // video ended.
        iron.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
        Step();
        EXPECT_EQ(store.GetInt("TotalMoney"), 250 + c.paid);
        EXPECT_EQ(popUp.GetObject().ActiveSelf(), c.paid > 0) << "confirmed when paid";
        if (c.paid) {
            EXPECT_EQ(popUp.Desc->text, "Thank you for Watching!");
            EXPECT_EQ(popUp.RewardDesc->text, "Your reward 1000 Coins");
        }
        // All three lines are counted in each case, so a kind that also ran another kind's branch
        // would fail here.
        for (const char* line : {"------ Give coins as reward", "----- Give Double coins as reward", "----- Resume Game play"})
            EXPECT_EQ(log.Count(line), std::string(line) == c.line ? 1 : 0) << line;
    }
}

TEST_F(RewardsTest, BadRequestsAreRefusedWithNothingStored) {
    Rotation({1});
    iron.ready[kVideo] = true;
    manager->ShowRewardVideo(-5, RewardType::Coins);
    // A number outside the enum, which a cast lets through, so the manager has to check the kind
    // itself.
    manager->ShowRewardVideo(10, static_cast<RewardType>(9));
    EXPECT_EQ(log.Count("AdManager: ShowRewardVideo refuses"), 2);
    // Both refusals leave the reward fields at their initial values, and the available ironSource
    // video is not used up.
    EXPECT_EQ(manager->VideoRewardCoins, 0);
    EXPECT_EQ(manager->VideoRewardType, RewardType::WelcomeGift);
    EXPECT_EQ(Shown(), "");

    // By name: the argument is checked before anything runs.
    const engine::ComponentType& type = AdManager::StaticType();
    // Calls the operation through the component's type table by its name, where the argument
    // arrives as a loosely typed value and the C++ compiler cannot check it.
    engine::BoundOperation coins{manager, type.Find("ShowCoinsRewardVideo")};
    ASSERT_TRUE(coins.IsValid());
    EXPECT_FALSE(coins.Call(-1));
    // A string of digits is not converted to a number.
    EXPECT_FALSE(coins.Call(std::string("100")));
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(coins.Call(300));
    EXPECT_EQ(Shown(), "ironSource");
    EXPECT_EQ(manager->VideoRewardCoins, 300);
    EXPECT_EQ(manager->VideoRewardType, RewardType::Coins);
    engine::BoundOperation ended{manager, type.Find("VideoWatchedSuccessfully")};
    ASSERT_TRUE(ended.IsValid());
    EXPECT_FALSE(ended.Call(1)) << "a bool, not a number";
    store.SetInt("TotalMoney", 0);
    EXPECT_TRUE(ended.Call(true));
    // Pays the 300 recorded by the named call above, from a balance of 0.
    EXPECT_EQ(store.GetInt("TotalMoney"), 300);
}

// A request made through the game's seam belongs to the object passed with it. Withdrawing
// silences that object's callback but keeps the result from falling through to the default
// handler.
TEST_F(RewardsTest, TheLevelsRequestIsDroppedWhenItsRequesterGoes) {
    Rotation({1});
    engine::Object& popUp = world->CreateObject("SavePop");
    int answers = 0;
    game::ShowRewardVideoWithCallback(popUp, [&](bool) { ++answers; });
    EXPECT_EQ(Shown(), "") << "nothing ready";
    ASSERT_NE(manager->RewardSuccessEvent, nullptr);
    game::WithdrawRewardVideoRequest(popUp);
    // The video it waited for ends answering no one: not the requester, and
    // not the default handler with the coins of an older coin video.
    manager->VideoRewardType = RewardType::Coins;
    // Leftovers of an earlier coin video. If withdrawing simply emptied the slot, the next result
    // would pay these 500 and the balance would be 507 instead of 7.
    manager->VideoRewardCoins = 500;
    store.SetInt("TotalMoney", 7);
    manager->VideoWatchedSuccessfully(true);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(store.GetInt("TotalMoney"), 7);
    // The withdrawn request still uses up one result, after which the slot is free.
    EXPECT_EQ(manager->RewardSuccessEvent, nullptr);

    // A newer request by someone else is not the requester's to withdraw.
    game::ShowRewardVideoWithCallback(popUp, [&](bool) { ++answers; });
    // Replaces the pop-up's callback with one that does not belong to the pop-up, so the
    // withdrawal below must leave it alone.
    Ask();
    game::WithdrawRewardVideoRequest(popUp);
    manager->VideoWatchedSuccessfully(true);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(answers, 0);
}

// ---- the confirmation pop-up ------------------------------------------------------------------------

TEST_F(RewardsTest, ThePopUpSlidesInAndItsCloseButtonGrowsInLateEvenWhileTheGameIsPaused) {
    // With game time stopped, the slide and the growing button can only move if they run on real
    // time.
    world->GetTime().timeScale = 0;
    CoinsAddedPopUp& popUp = *CoinsAddedPopUp::instance;
    ASSERT_TRUE(game::promo::CallbacksController::instance->AddCoins(50, RewardDescType::Rating, RewardType::Coins));
    EXPECT_EQ(popUp.Desc->text, "Thank you for Rating!");
    EXPECT_EQ(popUp.RewardDesc->text, "Your reward 50 Coins");
    Step();
    EXPECT_GT(popUp.PopUp->LocalPosition().y, 700) << "from 1000 units above";
    EXPECT_EQ(popUp.CloseBtn->LocalScale().x, 0);
    // The slide has ended less than half a second after opening, while the button keeps its scale
    // of 0.
    StepSeconds(0.45f);
    EXPECT_NEAR(popUp.PopUp->LocalPosition().y, 0, 1e-3);
    StepSeconds(2.0f);
    EXPECT_EQ(popUp.CloseBtn->LocalScale().x, 0) << "still waiting at 2.45 s";
    // About 3.05 s after opening the button has its full size, so both its wait and its growth fit
    // in that time.
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(popUp.CloseBtn->LocalScale().x, 1);

    // Opened again mid-growth: the button starts over from nothing.
    popUp.Open(20, RewardDescType::Sharing);
    Step();
    EXPECT_EQ(popUp.CloseBtn->LocalScale().x, 0);
    EXPECT_EQ(popUp.Desc->text, "Thank you for Sharing!");
}

// The balance goes from 250 to 300 with the rating reward, stays there when the offered video is
// skipped, and reaches 400 when a second one is watched.
TEST_F(RewardsTest, TheOfferOfAnotherVideoPaysItsCoinsClosesThePopUpAndSaysSoTwice) {
    Rotation({1});
    store.SetInt("TotalMoney", 250);
    game::promo::CallbacksController::instance->AddCoins(50, RewardDescType::Rating, RewardType::Coins);
    engine::Object& page = CoinsAddedPopUp::instance->GetObject();
    engine::Object* watch = page.FindDescendant("WatchVideoBtn");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->GetInChildren<engine::Text>()->text, "WATCH VIDEO +100");

    // Closed early: nothing, and the pop-up stays.
    iron.ready[kVideo] = true;
    ASSERT_TRUE(watch->Get<engine::Button>()->Click());
    iron.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Skipped); });
    Step();
    EXPECT_EQ(store.GetInt("TotalMoney"), 300);
    EXPECT_TRUE(page.ActiveSelf());
    // A skipped video is passed over in silence: no toast, no coins, and the offer can be taken
    // again.
    EXPECT_TRUE(web.toasts.empty());

    // Watched: the coins, no second pop-up, and the two toasts in turn.
    iron.ready[kVideo] = true;
    ASSERT_TRUE(watch->Get<engine::Button>()->Click());
    // The skipped video counts too, so this is the second show and not two at once.
    EXPECT_EQ(Shown(), "ironSourceironSource");
    iron.Queue([](AdNetworkListener& l) { l.OnAdRewarded(AdFormat::RewardedVideo, "coins", 1); });
    iron.Queue([](AdNetworkListener& l) { l.OnAdClosed(AdFormat::RewardedVideo, AdEnd::Finished); });
    Step();
    EXPECT_EQ(store.GetInt("TotalMoney"), 400);
    EXPECT_FALSE(page.ActiveSelf());
    // Two separate messages that differ only in the capital C, so the list checks their order as
    // well. The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(web.toasts, (std::vector<std::string>{"100 coins added successfully", "100 Coins added successfully"}));
}

}  // namespace
