/*
 * Passes calls from the level and the pages to whichever promotion, banner, advertisement and
 * analytics objects are registered. Each of the four kinds has its own process-wide pointer, set
 * by its Register function and cleared by its Unregister function. The pointers do not own their
 * objects, so an object has to be withdrawn before it is destroyed.
 */
#include <game/core/seams/promo_hooks.h>

namespace game::seams {

namespace {

// One of each for the process, as the adapters behind them are.
PageActions* pageActions = nullptr;
Banners* banners = nullptr;
CobaltAds* cobaltAds = nullptr;
LevelAnalytics* levelAnalytics = nullptr;

}  // namespace

void RegisterPageActions(PageActions& actions) { pageActions = &actions; }

void UnregisterPageActions(PageActions& actions) {
    // The comparison matters when a replacement registers before the old object withdraws: the
    // late withdrawal must not disconnect the new one.
    if (pageActions == &actions) pageActions = nullptr;
}

void RegisterBanners(Banners& b) { banners = &b; }

void UnregisterBanners(Banners& b) {
    if (banners == &b) banners = nullptr;
}

void RegisterCobaltAds(CobaltAds& ads) { cobaltAds = &ads; }

void UnregisterCobaltAds(CobaltAds& ads) {
    if (cobaltAds == &ads) cobaltAds = nullptr;
}

void RegisterLevelAnalytics(LevelAnalytics& analytics) { levelAnalytics = &analytics; }

void UnregisterLevelAnalytics(LevelAnalytics& analytics) {
    if (levelAnalytics == &analytics) levelAnalytics = nullptr;
}

// The world is left unnamed because the target comes from the registered pointer, not from the
// world passed in.
void ReportPage(engine::World&, PageType page, int level, int score) {
    if (pageActions) pageActions->PageShown(page, level, score);
}

void ShowBanner(engine::World&) {
    if (banners) banners->showBanner();
}

void ShowMediumBanner(engine::World&) {
    if (banners) banners->showMediumBanner();
}

void ShowCobaltAd(engine::World&) {
    if (cobaltAds) cobaltAds->ShowCobaltAd();
}

void ShowAchievements(engine::World&) {
    if (pageActions) pageActions->ShowAchievements();
}

void ShowLeaderBoards(engine::World&) {
    if (pageActions) pageActions->ShowLeaderBoards();
}

void ReportLevelStart(engine::World&, int level) {
    if (levelAnalytics) levelAnalytics->Levelstart(level);
}

void ReportLevelComplete(engine::World&, int level) {
    if (levelAnalytics) levelAnalytics->Levelcomplete(level);
}

void ReportLevelFail(engine::World&, int level) {
    if (levelAnalytics) levelAnalytics->Levelfail(level);
}

}  // namespace game::seams
