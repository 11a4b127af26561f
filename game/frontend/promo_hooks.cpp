/*
 * Passes page and level events on to the game-services and analytics singletons. Each function
 * reads the singleton pointer at the time of the call and does nothing when it is null, so callers
 * need no check of their own. The world argument is unused in these bodies.
 */
#include <game/frontend/promo_hooks.h>

#include <game/services/firebase_manager.h>
#include <game/services/play_services_controller.h>

namespace game::frontend {

using services::FirebaseManager;
using services::PlayServicesController;

void ReportPage(engine::World&, PageType page, int level, int score) {
    PlayServicesController* games = PlayServicesController::instance;
    if (!games) return;
    // Only Menu and LC lead to a call; a page of another kind, such as LF, passes through without
    // effect.
    if (page == PageType::Menu) games->CheckAutoSignIn();
    if (page == PageType::LC) {
        games->Check_UnlockAchievement(level);
        if (score > 0) games->SubmitScoreToLB(score);
    }
}

void ShowAchievements(engine::World&) {
    if (PlayServicesController* games = PlayServicesController::instance) games->ShowAchievements();
}

void ShowLeaderBoards(engine::World&) {
    if (PlayServicesController* games = PlayServicesController::instance) games->ShowLeaderBoards();
}

void ReportLevelStart(engine::World&, int level) {
    if (FirebaseManager* analytics = FirebaseManager::instance) analytics->Levelstart(level);
}

void ReportLevelComplete(engine::World&, int level) {
    if (FirebaseManager* analytics = FirebaseManager::instance) analytics->Levelcomplete(level);
}

void ReportLevelFail(engine::World&, int level) {
    if (FirebaseManager* analytics = FirebaseManager::instance) analytics->Levelfail(level);
}

}  // namespace game::frontend
