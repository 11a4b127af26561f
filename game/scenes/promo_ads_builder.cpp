/*
 * Builds the advertising part of an object the caller supplies: two components that hold the ad
 * settings, and a canvas with two banners and a full-screen advertisement page. The components and
 * the screen point at the same networks passed in, and each network is given the screen in turn.
 * The ids are copied in at build time, while button presses come back through handlers bound on
 * the screen. The screen reaches its widgets through pointers filled in here, so a widget that is
 * replaced must be assigned again.
 */
#include <game/scenes/promo_ads_builder.h>

#include <game/core/widgets.h>
#include <game/promo/ad_controller.h>
#include <game/promo/banner_ad.h>
#include <game/promo/house_ads_screen.h>

#include <engine/ui.h>

namespace game {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::World;

namespace {

// Above every scene's interface and the services' screens.
constexpr int kAdsDrawOrder = 110;
constexpr Color kPanel{0.07f, 0.08f, 0.12f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr Color kGrey{0.35f, 0.37f, 0.42f, 1};
constexpr Color kBannerColor{0.12f, 0.2f, 0.45f, 0.95f};
// A medium rectangle's shape, in interface units.
constexpr Vec2 kMediumSize{300, 250};

// Both callers pass the same value for anchor and pivot, which with the zero offset keeps the
// banner flush with its edge or corner and inside the canvas. The text is inset by 10 units a
// side: a 640 by 80 banner leaves 620 by 60 for the line.
Object& CreateBanner(World& world, Object& canvas, const char* name, Vec2 anchor, Vec2 pivot, Vec2 size,
                     const char* line) {
    Object& banner = CreateRect(world, &canvas, name, anchor, {0, 0}, size, pivot);
    banner.Add<engine::Image>().color = kBannerColor;
    CreateText(world, &banner, "Tag", {0, 1}, {30, -12}, {60, 20}, "AD", 16, kGold);
    CreateText(world, &banner, "Line", {0.5f, 0.5f}, {0, 0}, {size.x - 20, size.y - 20}, line, 24);
    return banner;
}

}  // namespace

void BuildAdsOnShell(World& world, Object& shell, promo::HouseAdNetworks& networks, const AdUnitIds& ids) {
    auto& controller = shell.Add<promo::AdController>();
    controller.AdmobAdUnitID = ids.admobInterstitial;
    controller.AdmobRewardID = ids.admobReward;
    controller.IronSourceID = ids.ironSource;
    controller.CobaltGameID = ids.cobaltGame;
    controller.ironSource = &networks.ironSource;
    controller.admob = &networks.admob;
    controller.cobalt = &networks.cobalt;
    auto& banners = shell.Add<promo::bannerAd>();
    banners.bannerId = ids.banner;
    banners.admob = &networks.admob;

    Object& canvas = CreateCanvasUnder(world, shell, "AdsCanvas", kAdsDrawOrder);
    auto& screen = canvas.Add<promo::HouseAdsScreen>();
    screen.networks = {&networks.ironSource, &networks.admob, &networks.cobalt};
    // The list has to be filled before this loop, which walks it to hand out the screen; a network
    // left out of the list would get no screen here.
    for (promo::HouseAdNetwork* network : screen.networks) network->SetScreen(&screen);

    screen.Banner = &CreateBanner(world, canvas, "Banner", {0.5f, 1}, {0.5f, 1}, kStandardBannerSize,
                                  "New bikes and weapons in the garage");
    screen.MediumBanner = &CreateBanner(world, canvas, "MediumBanner", {0, 1}, {0, 1}, kMediumSize,
                                        "Beat the bosses!");

    // The full-screen page: the whole screen covered, as a network's own
    // full-screen view covers the game on a phone, a panel, the close button
    // in the panel's corner once the wait is over.
    Object& page = CreateImage(world, &canvas, "HouseAdPage", {0.5f, 0.5f}, {0, 0}, engine::kReferenceResolution,
                               Color{0, 0, 0, 1})
                       .GetObject();
    Object& panel = CreateImage(world, &page, "Panel", {0.5f, 0.5f}, {0, 0}, {960, 540}, kPanel).GetObject();
    CreateText(world, &panel, "Tag", {0, 1}, {90, -30}, {160, 30}, "ADVERTISEMENT", 18, Color{0.7f, 0.7f, 0.75f, 1});
    screen.Title = &CreateText(world, &panel, "Title", {0.5f, 0.5f}, {0, 60}, {880, 80}, "", 56, kGold);
    screen.Pitch = &CreateText(world, &panel, "Pitch", {0.5f, 0.5f}, {0, -30}, {880, 50}, "", 28);
    // Shares the panel's top right corner with the close button: measured inwards from the right
    // edge it spans 20 to 80 units and the button 15 to 165, so the two would overlap if shown
    // together.
    screen.Countdown = &CreateText(world, &panel, "Countdown", {1, 1}, {-50, -40}, {60, 50}, "", 32);
    engine::Button& close = CreateButton(world, &panel, "CloseAdButton", {1, 1}, {-90, -45}, {150, 60}, "CLOSE", kGrey);
    close.onClick.push_back(Bind(screen, "ClosePressed"));
    screen.CloseButton = &close.GetObject();
    // A rewarded video's countdown to its reward, and the skip button where
    // the close button comes once the reward is earned.
    Object& reward = CreateRect(world, &panel, "RewardParts", {0.5f, 0.5f}, {0, -145}, {880, 120});
    // The line and the bar hang from one parent, so this one pointer can show or hide both. The
    // skip button is a child of the panel instead and needs its own pointer.
    screen.RewardParts = &reward;
    screen.RewardLine = &CreateText(world, &reward, "RewardLine", {0.5f, 1}, {0, -25}, {880, 50}, "", 36, kGold);
    engine::Image& track =
        CreateImage(world, &reward, "RewardTrack", {0.5f, 0}, {0, 30}, {700, 18}, Color{1, 1, 1, 0.15f});
    screen.RewardProgress =
        &CreateImage(world, &track.GetObject(), "RewardProgress", {0.5f, 0.5f}, {0, 0}, {700, 18}, kGold);
    // The bar is as wide as its track and is revealed by its fill: an amount of 0.5 shows 350 of
    // the 700 units.
    screen.RewardProgress->fillMethod = engine::FillMethod::Horizontal;
    screen.RewardProgress->fillAmount = 0;
    engine::Button& skip = CreateButton(world, &panel, "SkipAdButton", {1, 1}, {-90, -45}, {150, 60}, "SKIP", kGrey);
    skip.onClick.push_back(Bind(screen, "SkipPressed"));
    screen.SkipButton = &skip.GetObject();
    screen.Page = &page;
}

}  // namespace game
