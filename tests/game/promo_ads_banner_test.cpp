// The two banners: created hidden at their corners, never on screen
// together, and the standard banner's short wait after the medium rectangle
// goes.

#include "fake_ad_network.h"
#include "scene_fixture.h"

#include <game/core/seams/promo_hooks.h>
#include <game/promo/banner_ad.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::promo::AdFormat;
using game::promo::bannerAd;
using test::FakeAdNetwork;

// Runs a real bannerAd component against a recording network; the tests read which banner is
// visible and which calls were made.
class BannerTest : public test::SceneFixture {
protected:
    BannerTest() {
        LoadTestScene([this](engine::World& w, engine::Scene&) {
            banners = &w.CreateObject("AdManager").Add<bannerAd>();
            // The identifier and the network are set while the scene is built, before the first
            // frame, because the component already loads its banners in the step below.
            banners->bannerId = "banner-unit";
            banners->admob = &admob;
        });
        Step();
    }
    bool Standard() const { return admob.visible[FakeAdNetwork::Slot(AdFormat::Banner)]; }
    bool Medium() const { return admob.visible[FakeAdNetwork::Slot(AdFormat::MediumBanner)]; }

    FakeAdNetwork admob;
    bannerAd* banners = nullptr;
};

TEST_F(BannerTest, BothAreLoadedAtTheirPlacesAndHidden) {
    EXPECT_EQ(bannerAd::instance, banners);
    // The whole list is compared, so order counts and an extra call fails too: both banners are
    // loaded first, then both are hidden.
    EXPECT_EQ(admob.calls, (std::vector<std::string>{"load medium banner-unit top-left", "load banner banner-unit top",
                                                     "hide medium", "hide banner"}));
}

TEST_F(BannerTest, StandardBannerShowsAFifthOfASecondAfterTheMediumOneHides) {
    banners->showMediumBanner();
    EXPECT_TRUE(Medium());
    banners->showBanner();
    EXPECT_FALSE(Medium());
    EXPECT_FALSE(Standard());
    // 0.15 seconds is still inside the wait of 0.2; the further 0.1 brings the total to 0.25, just
    // past it.
    StepSeconds(0.15f);
    EXPECT_FALSE(Standard());
    StepSeconds(0.1f);
    EXPECT_TRUE(Standard());
    EXPECT_FALSE(Medium());
}

TEST_F(BannerTest, MediumBannerHidesTheStandardOneAtOnce) {
    banners->showBanner();
    // Longer than the wait, so the standard banner is really up before the medium one replaces it.
    StepSeconds(0.3f);
    ASSERT_TRUE(Standard());
    banners->showMediumBanner();
    EXPECT_FALSE(Standard());
    EXPECT_TRUE(Medium());
}

TEST_F(BannerTest, HideAndDestroyTouchOnlyTheirOwnBanner) {
    banners->showMediumBanner();
    // Hides the banner that is not showing, which must leave the medium one on screen.
    banners->HideBanner();
    EXPECT_TRUE(Medium());
    banners->HideMediumBanner();
    EXPECT_FALSE(Medium());
    banners->DestroyBanner();
    banners->DestroyMediumBanner();
    EXPECT_EQ(admob.Count("destroy banner"), 1);
    EXPECT_EQ(admob.Count("destroy medium"), 1);
}

}  // namespace

namespace {

TEST_F(BannerTest, MediumBannerRightAfterShowBannerKeepsTheStandardOneAway) {
    banners->showBanner();
    // Comes while the standard banner is still waiting its 0.2 seconds. The wait has to be called
    // off, or both would be on screen after the half second below.
    banners->showMediumBanner();
    StepSeconds(0.5f);
    EXPECT_TRUE(Medium());
    EXPECT_FALSE(Standard());
}

}  // namespace

namespace {

// The level and the pages reach the banners through the seam, and only while they live.
TEST_F(BannerTest, ThePagesSeamReachesTheBannersUntilTheyGo) {
    game::seams::ShowMediumBanner(*world);
    EXPECT_TRUE(Medium());
    game::seams::ShowBanner(*world);
    StepSeconds(0.25f);
    EXPECT_TRUE(Standard());
    EXPECT_FALSE(Medium());

    world->Destroy(banners->GetObject());
    // The instance pointer is checked a frame after the object is destroyed.
    Step();
    EXPECT_EQ(bannerAd::instance, nullptr);
    // Forgets the calls recorded so far, including any made while the banners went, so the list
    // shows only what the seam does without them: nothing.
    admob.calls.clear();
    game::seams::ShowMediumBanner(*world);
    game::seams::ShowBanner(*world);
    StepSeconds(0.25f);
    EXPECT_TRUE(admob.calls.empty());
}

}  // namespace
