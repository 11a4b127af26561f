/*
 * Works out a strip's visibility afresh from the page and its covers at every refresh, so the
 * order in which covers come and go does not matter.
 */
#include <game/promo/strip_place.h>

#include <game/promo/ad_manager.h>

#include <algorithm>

namespace game::promo {

namespace {

void Show(PromoStrip strip, bool show) {
    AdManager* manager = AdManager::instance;
    if (!manager) return;
    switch (strip) {
        case PromoStrip::SocialFollow: show ? manager->ShowSocialBtns() : manager->HideSocialBtns(); break;
        case PromoStrip::MoreGames: show ? manager->ShowLCMoreGames() : manager->HideLCMoreGames(); break;
    }
}

}  // namespace

void PromoStripPlace::Refresh() {
    const bool covered =
        std::any_of(covers.begin(), covers.end(), [](const engine::Object* c) { return c && c->ActiveInHierarchy(); });
    Show(strip, IsActiveAndEnabled() && !covered);
}

// Does not ask the covers: a switched-off page shows no strip.
void PromoStripPlace::OnDisable() { Show(strip, false); }

}  // namespace game::promo
