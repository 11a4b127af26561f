#pragma once
// The promotion pages on the boot scene's kept-alive shell: the rate and
// share pages over everything, and the social-follow and more-games strips
// that the menu and results pages show through their strip places.

#include <game/core/promo_data.h>
#include <game/promo/ad_manager.h>
#include <game/promo/strip_place.h>

#include <engine/world.h>

namespace game {

/// Number of stars on the rate page.
inline constexpr int kRateStars = 5;
/// Coins each social-follow button pays.
inline constexpr int kSocialFollowCoins = 100;

/// Builds the pages on `canvas` (the shell's pop-up canvas) and the strips on
/// a canvas of their own under `shell`, and hands `manager` the social
/// profile links of `data`.
void BuildPromoPages(engine::World& world, engine::Object& shell, engine::Object& canvas, promo::AdManager& manager,
                     const PromoData& data);

/// Shows the shell's `strip` while `page` is shown and none of `covers`
/// (overlays of the page, in its scene) is up.
void PlaceStrip(engine::Object& page, promo::PromoStrip strip, std::initializer_list<engine::Object*> covers);

}  // namespace game
