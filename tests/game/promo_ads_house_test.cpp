// The house advertisements as a network: how each fill setting answers a
// load, what a full-screen show reports as it opens and closes, and banners
// that appear only once loaded.

#include <game/core/game_data.h>
#include <game/promo/house_ads.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using game::AdFill;
using game::promo::AdEnd;
using game::promo::AdFormat;
using game::promo::BannerPosition;
using game::promo::HouseAd;
using game::promo::HouseAdNetwork;

// Writes each event as a short line.
struct Recorder : game::promo::AdNetworkListener {
    // Formats are dropped, as are the messages of refused shows. A failed load keeps its message,
    // which is how the fill cases tell "No fill" from "Network error".
    std::vector<std::string> events;
    void OnAdLoaded(AdFormat) override { events.push_back("loaded"); }
    void OnAdFailedToLoad(AdFormat, std::string_view m) override { events.push_back("failed " + std::string(m)); }
    void OnAdOpened(AdFormat) override { events.push_back("opened"); }
    void OnAdShowFailed(AdFormat, std::string_view) override { events.push_back("show failed"); }
    void OnAdRewarded(AdFormat, std::string_view, double) override { events.push_back("rewarded"); }
    void OnAdClosed(AdFormat, AdEnd end) override {
        events.push_back(end == AdEnd::Finished ? "closed finished" : "closed skipped");
    }
};

// Stands in for the built page. It never closes an advertisement by itself, so a test ends one by
// calling CloseFullScreen on the network, passing whether it was watched to the end.
struct Screen : game::promo::HouseAdScreen {
    std::vector<std::string> shown;
    bool banner = false, medium = false;
    BannerPosition mediumAt = BannerPosition::Top;
    /// False refuses every show, as while another network's advertisement is up.
    bool accepts = true;
    // The answer tells the network whether the advertisement went up. A refused one is not
    // recorded, so `shown` holds accepted shows only, in order.
    bool ShowFullScreen(HouseAdNetwork&, const HouseAd& ad, bool rewarded) override {
        if (!accepts) return false;
        shown.push_back(ad.title + (rewarded ? " (rewarded)" : ""));
        return true;
    }
    // Any format other than Banner counts as the medium one. The position is kept for the medium
    // banner alone, even when the call hides it.
    void SetBanner(AdFormat f, BannerPosition p, bool visible) override {
        (f == AdFormat::Banner ? banner : medium) = visible;
        if (f == AdFormat::MediumBanner) mediumAt = p;
    }
};

class HouseAdTest : public ::testing::Test {
protected:
    // Builds a network whose clock is the test's `now`, so time passes only when a test sets it.
    // The order of the two advertisements matters: the tests on taking turns expect "Bike Falcon"
    // first and "Boss level 10" second.
    void Make(AdFill fill) {
        network = std::make_unique<HouseAdNetwork>(
            "admob", fill, [this] { return now; },
            std::vector<HouseAd>{{HouseAd::Kind::Bike, "Bike Falcon", "Ride it"},
                                 {HouseAd::Kind::BossLevel, "Boss level 10", "Beat him"}});
        network->SetListener(&recorder);
        network->SetScreen(&screen);
    }
    double now = 0;
    Recorder recorder;
    Screen screen;
    // Declared last and so destroyed first, while the recorder, the screen and the clock value it
    // was given still exist.
    std::unique_ptr<HouseAdNetwork> network;
};

// One fill setting with the answer it must give: when it comes, whether an advertisement is then
// ready, and the single event reported.
struct FillCase {
    const char* name;
    AdFill fill;
    double answerAfter;  // real seconds until the answer comes
    bool ready;
    const char* event;
};

// GoogleTest finds this overload by argument lookup and names the case in its messages instead of
// dumping the struct's bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public HouseAdTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ALoadIsAnsweredAsTheSettingSays) {
    const FillCase& c = GetParam();
    Make(c.fill);
    network->Load(AdFormat::Interstitial, "unit", BannerPosition::Top);
    // Load only queues its answer. The listener hears it from DispatchEvents, even when the answer
    // is due at once.
    EXPECT_TRUE(recorder.events.empty()) << "nothing inside the call";
    // Only the slow setting has a wait to test. A tenth of a second before the answer is due, a
    // dispatch must neither report anything nor make the advertisement ready.
    if (c.answerAfter > 0) {
        now = c.answerAfter - 0.1;
        network->DispatchEvents();
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_FALSE(network->IsReady(AdFormat::Interstitial));
    }
    // The load was made at time 0, so the clock now stands exactly on the due time: the answer has
    // to come at that moment, not at some later one.
    now = c.answerAfter;
    network->DispatchEvents();
    EXPECT_EQ(network->IsReady(AdFormat::Interstitial), c.ready);
    // Comparing the whole list also rules out a second event, such as a failure reported twice.
    EXPECT_EQ(recorder.events, std::vector<std::string>{c.event});
}

// The last argument turns each case's name into the test's suffix. GoogleTest accepts only unique
// names of letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Fills, FillTest,
                         ::testing::Values(FillCase{"Fills", AdFill::fills, 0, true, "loaded"},
                                           FillCase{"Slow", AdFill::slowToLoad, HouseAdNetwork::kSlowLoadSeconds, true,
                                                    "loaded"},
                                           FillCase{"NeverFills", AdFill::neverFills, 0, false, "failed No fill"},
                                           FillCase{"Fails", AdFill::failsToLoad, 0, false, "failed Network error"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseAdTest, SwitchedOffEveryNetworkNeverFills) {
    game::AdSettings ads{.houseAds = false};
    // The switch outranks the network's own setting: with house advertisements off even `fills`
    // becomes `neverFills`. Switched on, the setting passes through unchanged.
    EXPECT_EQ(game::promo::HouseAdFill(ads, AdFill::fills), AdFill::neverFills);
    ads.houseAds = true;
    EXPECT_EQ(game::promo::HouseAdFill(ads, AdFill::slowToLoad), AdFill::slowToLoad);
}

TEST_F(HouseAdTest, AFullScreenAdvertisementOpensClosesAndIsUsedUp) {
    Make(AdFill::fills);
    network->Load(AdFormat::Interstitial, "unit", BannerPosition::Top);
    network->DispatchEvents();
    network->Show(AdFormat::Interstitial);
    EXPECT_TRUE(network->FullScreenUp());
    // The advertisement is spent when it goes up, not when it closes, so readiness is already gone
    // while it is on screen.
    EXPECT_FALSE(network->IsReady(AdFormat::Interstitial));
    EXPECT_EQ(screen.shown, std::vector<std::string>{"Bike Falcon"});
    network->CloseFullScreen(true);
    network->DispatchEvents();
    EXPECT_FALSE(network->FullScreenUp());
    // The extra parentheses keep the commas in the braces from being read as separators between
    // macro arguments.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "opened", "closed finished"}));

    // Shown again without a new load: refused.
    network->Show(AdFormat::Interstitial);
    network->DispatchEvents();
    EXPECT_EQ(recorder.events.back(), "show failed");
    EXPECT_EQ(screen.shown.size(), 1u);
}

TEST_F(HouseAdTest, ARewardedVideoPaysOnlyWhenWatched) {
    Make(AdFill::fills);
    // Both passes use the one network made above, so its turn carries over: the watched pass shows
    // the first advertisement and the skipped pass the second.
    for (bool watched : {true, false}) {
        recorder.events.clear();
        network->Load(AdFormat::RewardedVideo, "unit", BannerPosition::Top);
        network->DispatchEvents();
        network->Show(AdFormat::RewardedVideo);
        network->CloseFullScreen(watched);
        network->DispatchEvents();
        // The reward is reported before the close, so a listener already knows at the close
        // whether it was earned.
        const std::vector<std::string> expected =
            watched ? std::vector<std::string>{"loaded", "opened", "rewarded", "closed finished"}
                    : std::vector<std::string>{"loaded", "opened", "closed skipped"};
        EXPECT_EQ(recorder.events, expected);
    }
    // Advertisements take turns.
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"Bike Falcon (rewarded)", "Boss level 10 (rewarded)"}));
}

TEST_F(HouseAdTest, ASlowBannerAppearsWhenItArrivesIfStillWanted) {
    Make(AdFill::slowToLoad);
    network->Load(AdFormat::MediumBanner, "unit", BannerPosition::TopLeft);
    // Showing a banner that has not loaded is no failure: the wish is remembered. When the answer
    // arrives, the dispatch itself puts the banner up at the place given to Load, without another
    // Show.
    network->Show(AdFormat::MediumBanner);
    network->DispatchEvents();
    EXPECT_FALSE(screen.medium);
    now = HouseAdNetwork::kSlowLoadSeconds;
    network->DispatchEvents();
    EXPECT_TRUE(screen.medium);
    EXPECT_EQ(screen.mediumAt, BannerPosition::TopLeft);
    network->Hide(AdFormat::MediumBanner);
    // Hiding reaches the screen inside the call, with no dispatch between.
    EXPECT_FALSE(screen.medium);
}

TEST_F(HouseAdTest, APausedApplicationHearsNothingUntilItResumes) {
    Make(AdFill::fills);
    network->Load(AdFormat::Interstitial, "unit", BannerPosition::Top);
    // The answer is already due at time 0, so only the pause holds it back. It is kept rather than
    // lost, and the first dispatch after resuming delivers it once.
    network->OnPause(true);
    network->DispatchEvents();
    EXPECT_TRUE(recorder.events.empty());
    network->OnPause(false);
    network->DispatchEvents();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"loaded"});
}

}  // namespace

namespace {

// LoadByItself names the format and Initialize starts its load, so no test code calls Load here.
// The answer still needs a dispatch.
TEST_F(HouseAdTest, ASelfLoadingFormatIsReadyOnceStartedAndAgainAfterEachClose) {
    struct Case {
        AdFill fill;
        std::vector<std::string> atStart;
        bool ready;
    };
    for (const Case& c : {Case{AdFill::fills, {"loaded"}, true}, Case{AdFill::neverFills, {"failed No fill"}, false}}) {
        Make(c.fill);
        // The recorder is shared by both passes, so the first pass's events must go before the
        // second is compared.
        recorder.events.clear();
        network->LoadByItself(AdFormat::RewardedVideo);
        network->Initialize("app");
        network->DispatchEvents();
        EXPECT_EQ(recorder.events, c.atStart);
        EXPECT_EQ(network->IsReady(AdFormat::RewardedVideo), c.ready);
        EXPECT_FALSE(network->IsReady(AdFormat::Interstitial)) << "only the format asked for";
    }
    network.reset();
    Make(AdFill::fills);
    network->LoadByItself(AdFormat::RewardedVideo);
    network->Initialize("app");
    network->DispatchEvents();
    network->Show(AdFormat::RewardedVideo);
    EXPECT_FALSE(network->IsReady(AdFormat::RewardedVideo));
    // Closed without being watched, which must start the next load as well. One dispatch is enough
    // for its answer to arrive.
    network->CloseFullScreen(false);
    network->DispatchEvents();
    EXPECT_TRUE(network->IsReady(AdFormat::RewardedVideo)) << "the next one is ready";
}

TEST_F(HouseAdTest, TheGamesNetworksKeepReadyWhatTheirClientsLoadByThemselves) {
    game::GameData data;
    data.bikes.resize(1);
    game::promo::HouseAdNetworks networks({}, data, [] { return 0.0; });
    for (HouseAdNetwork* n : {&networks.ironSource, &networks.admob, &networks.cobalt}) n->Initialize("app");
    // Each network holds its own events, so dispatching one delivers nothing for the other two.
    networks.ironSource.DispatchEvents();
    networks.admob.DispatchEvents();
    networks.cobalt.DispatchEvents();
    EXPECT_TRUE(networks.ironSource.IsReady(AdFormat::RewardedVideo));
    EXPECT_TRUE(networks.cobalt.IsReady(AdFormat::RewardedVideo));
    EXPECT_FALSE(networks.admob.IsReady(AdFormat::RewardedVideo)) << "AdMob's is loaded when the game asks";
    // The adapter never asks Cobalt to load an interstitial.
    EXPECT_TRUE(networks.cobalt.IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(networks.ironSource.IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(networks.admob.IsReady(AdFormat::Interstitial));
}

TEST_F(HouseAdTest, TheThreeNetworksOpenWithDifferentAdvertisements) {
    game::GameData data;
    data.bikes.resize(3);
    for (size_t i = 0; i < data.bikes.size(); ++i) data.bikes[i].name = "Bike" + std::to_string(i);
    game::promo::HouseAdNetworks networks({}, data, [] { return 0.0; });
    std::vector<std::string> first;
    for (HouseAdNetwork* n : {&networks.ironSource, &networks.admob, &networks.cobalt}) {
        Screen seen;
        n->SetScreen(&seen);
        // Asked for before Initialize, which must not lose the request: after one dispatch the
        // advertisement has to be ready to show.
        n->Load(AdFormat::Interstitial, "unit", BannerPosition::Top);
        n->Initialize("app");
        n->DispatchEvents();
        n->Show(AdFormat::Interstitial);
        ASSERT_EQ(seen.shown.size(), 1u);
        first.push_back(seen.shown[0]);
        // The screen lives for one pass of the loop only, while the network goes on. Without this
        // the network would keep a pointer to a destroyed object.
        n->SetScreen(nullptr);
    }
    // All three pairs are compared, since two unequal neighbours would still allow the first and
    // the last to match.
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_NE(first[0], first[2]);
}

TEST_F(HouseAdTest, AShowTheScreenRefusesFailsAndKeepsTheAdvertisementLoaded) {
    Make(AdFill::fills);
    network->Load(AdFormat::RewardedVideo, "unit", BannerPosition::Top);
    network->DispatchEvents();
    screen.accepts = false;
    network->Show(AdFormat::RewardedVideo);
    network->DispatchEvents();
    EXPECT_EQ(recorder.events.back(), "show failed");
    EXPECT_FALSE(network->FullScreenUp());
    EXPECT_TRUE(network->IsReady(AdFormat::RewardedVideo));
    screen.accepts = true;
    // No new Load comes before this, so the show can only succeed if the refusal left the
    // advertisement loaded.
    network->Show(AdFormat::RewardedVideo);
    EXPECT_EQ(screen.shown, std::vector<std::string>{"Bike Falcon (rewarded)"}) << "its turn was not used up";
}

}  // namespace
