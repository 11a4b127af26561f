#pragma once
// The advertising side of the boot scene's kept-alive object: the ad
// controller and the banners over the three networks, and the house
// advertisements' screen.

#include <game/promo/house_ads.h>

#include <engine/world.h>

#include <string>

namespace game {

/// The standard banner's shape, in interface units, along the middle of the
/// top edge: what the pages draw there lies below it. Kept narrow so the
/// corners stay free for the pages' buttons and meters.
inline constexpr engine::Vec2 kStandardBannerSize{640, 80};

/// The identifiers the networks gave the game (scene values).
struct AdUnitIds {
    std::string admobInterstitial, admobReward, ironSource, cobaltGame, banner;
};

/// Adds AdController, bannerAd and the house advertisements' screen under
/// `shell`; `networks` outlive the world.
void BuildAdsOnShell(engine::World& world, engine::Object& shell, promo::HouseAdNetworks& networks,
                     const AdUnitIds& ids);

}  // namespace game
