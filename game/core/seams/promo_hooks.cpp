#include <game/core/seams/promo_hooks.h>

namespace game::seams {

namespace {

// One of each for the process, as the adapters behind them are.
PageActions* pageActions = nullptr;
LevelAnalytics* levelAnalytics = nullptr;

}  // namespace

void RegisterPageActions(PageActions& actions) { pageActions = &actions; }

void UnregisterPageActions(PageActions& actions) {
    if (pageActions == &actions) pageActions = nullptr;
}

void RegisterLevelAnalytics(LevelAnalytics& analytics) { levelAnalytics = &analytics; }

void UnregisterLevelAnalytics(LevelAnalytics& analytics) {
    if (levelAnalytics == &analytics) levelAnalytics = nullptr;
}

void ReportPage(engine::World&, PageType page, int level, int score) {
    if (pageActions) pageActions->PageShown(page, level, score);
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
