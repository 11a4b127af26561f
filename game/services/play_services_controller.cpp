/*
 * Turns game events into calls on a game-services client, which may be null. OnStart sets the
 * client up and copies the achievement ids that Check_UnlockAchievement later looks up by slot.
 * Results come back through callbacks, which the local provider runs inside DispatchCompletions,
 * called each frame from OnFrameStep. A stored flag, written after a successful sign-in, decides
 * whether CheckAutoSignIn asks the player or signs in silently.
 */
#include <game/services/play_services_controller.h>

#include <game/core/game_data.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <cstdint>

namespace game::services {

namespace {
constexpr const char* kSignedInKey = "IsGoogleAuthenticate";
// The check takes "LevelsUnlocked" after the results page's unlock: 1 before
// any level is done, one past the last level once all are.
constexpr double kLeastCheckedLevel = 1, kMostCheckedLevel = FrontendData::kLevelCount + 1;
}  // namespace

void PlayServicesController::RegisterOperations(engine::ComponentType& type) {
    type.Add("CheckAutoSignIn", &PlayServicesController::CheckAutoSignIn);
    type.Add("SignIn", &PlayServicesController::SignIn);
    type.Add("SignInCallback", &PlayServicesController::SignInCallback);
    type.Add("ShowLeaderBoards", &PlayServicesController::ShowLeaderBoards);
    type.Add("ShowAchievements", &PlayServicesController::ShowAchievements);
    type.Add("Check_UnlockAchievement", &PlayServicesController::Check_UnlockAchievement)
        .Range(kLeastCheckedLevel, kMostCheckedLevel);
    // The score is the coin balance, which is never below 0.
    type.Add("SubmitScoreToLB", &PlayServicesController::SubmitScoreToLB).Range(0, INT32_MAX);
}

void PlayServicesController::OnCreate() {
    instance = this;
    IsCheckedSignIn = false;
}

void PlayServicesController::OnDestroy() {
    // A newer adapter may have taken `instance` since, and destroying this one must not clear
    // that.
    if (instance == this) instance = nullptr;
}

void PlayServicesController::OnStart() {
    if (client) {
        client->Initialize({.debugLog = true});
        client->Activate();
        if (GPGSIds) client->SetDefaultLeaderboard(GPGSIds->leaderboardId);
    }
    engine::LogDebug("---------- play services authenticated={}", SignedIn());
    // Bounded by both lists; a slot left without an id stays empty, and Check_UnlockAchievement
    // logs that instead of sending it.
    if (GPGSIds)
        for (size_t slot = 0; slot < AchievementIds.size() && slot < GPGSIds->achievements.size(); ++slot)
            AchievementIds[slot] = GPGSIds->achievements[slot].id;
}

void PlayServicesController::OnFrameStep(float) {
    if (client) client->DispatchCompletions();
}

void PlayServicesController::CheckAutoSignIn() {
    if (IsCheckedSignIn) return;
    // Only the text "false", which is also the default for a missing key, leads to the interactive
    // sign-in. A failed silent sign-in leaves the flag alone, so the next run tries silently
    // again.
    if (GetWorld().GetStore().GetString(kSignedInKey, "false") == "false") SignIn();
    else if (client) client->Authenticate(true, [this](bool success) { SignInCallback(success); });
    IsCheckedSignIn = true;
}

void PlayServicesController::SignIn() {
    if (!client || SignedIn()) return;
    client->Authenticate(false, [this](bool success) { SignInCallback(success); });
}

void PlayServicesController::SignInCallback(bool success) {
    if (!success) {
        engine::LogDebug("Sign-in failed");
        return;
    }
    engine::LogDebug(" Signed in!");
    GetWorld().GetStore().SetString(kSignedInKey, "true");
}

void PlayServicesController::ShowLeaderBoards() {
    if (SignedIn()) {
        client->ShowLeaderboardUI();
        return;
    }
    // The leaderboard does not open by itself once this sign-in succeeds; the player has to ask
    // again.
    SignIn();
    engine::LogDebug("Cannot show leaderboard: not authenticated");
}

void PlayServicesController::ShowAchievements() {
    if (SignedIn()) {
        client->ShowAchievementsUI();
        return;
    }
    SignIn();
    engine::LogDebug("Cannot show Achievements, not logged in");
}

// With levels {3, 5, 8}, level 5 is at position 1 and unlocks slot 1; level 4 is not listed and
// does nothing. The slot is checked before the sign-in, so a bad list is logged for signed-out
// players too.
void PlayServicesController::Check_UnlockAchievement(int level) {
    auto it = std::find(UnlockAchievementsInLvls.begin(), UnlockAchievementsInLvls.end(), level);
    if (it == UnlockAchievementsInLvls.end()) return;
    const size_t slot = static_cast<size_t>(it - UnlockAchievementsInLvls.begin());
    // The list is scene data: a position past the ten slots names no achievement.
    if (slot >= AchievementIds.size() || AchievementIds[slot].empty()) {
        engine::LogError("PlayServicesController: level {} is at position {}, which has no achievement", level, slot);
        return;
    }
    if (!SignedIn()) return;
    client->ReportProgress(AchievementIds[slot], 100.0,
                           [](bool result) { engine::LogDebug("Achievement unlocked {}", result); });
}

void PlayServicesController::SubmitScoreToLB(int score) {
    // SignedIn() is false for a null client, so `client` needs no test of its own below.
    if (!SignedIn() || !GPGSIds) return;
    client->ReportScore(score, GPGSIds->leaderboardId,
                        [](bool result) { engine::LogDebug("Score submitted to LB {}", result); });
}

}  // namespace game::services
