#pragma once
// The game's adapter to the game-services platform: sign-in (interactive the
// first time, silent once a sign-in has succeeded), one leaderboard and ten
// achievements unlocked by level. It lives on the boot scene's kept-alive object.

#include <game/core/services_data.h>
#include <game/services/game_services_client.h>

#include <engine/object.h>

#include <array>
#include <string>
#include <vector>

namespace game::services {

/// The promotion manager's page actions call its checks.
class PlayServicesController : public engine::ComponentOf<PlayServicesController> {
public:
    static constexpr const char* kTypeName = "PlayServicesController";
    static void RegisterOperations(engine::ComponentType& type);

    /// The adapter; set when it is created, null while there is none.
    static inline PlayServicesController* instance = nullptr;

    /// The automatic sign-in check has run (once per lifetime of the adapter).
    bool IsCheckedSignIn = false;
    /// Level numbers that unlock an achievement; position i unlocks slot i.
    std::vector<int> UnlockAchievementsInLvls;
    /// Platform identifiers of the ten achievements by slot; filled at start.
    std::array<std::string, ServicesData::kAchievementCount> AchievementIds;

    /// The platform client, and the identifiers it issued; both set when the
    /// boot scene is built and outlive the world.
    GameServicesClient* client = nullptr;
    const ServicesData* GPGSIds = nullptr;

    /// Once per run: interactive sign-in until one has succeeded, silent after.
    void CheckAutoSignIn();
    /// Interactive sign-in unless the player is signed in.
    void SignIn();
    /// Completion of a sign-in: success remembers it in "IsGoogleAuthenticate".
    void SignInCallback(bool success);
    /// The screens; signed out, a sign-in starts instead.
    void ShowLeaderBoards();
    void ShowAchievements();
    /// Unlocks the slot of the first position of `level` in UnlockAchievementsInLvls.
    void Check_UnlockAchievement(int level);
    /// Reports `score` to the leaderboard when signed in; dropped otherwise.
    void SubmitScoreToLB(int score);

    /// Takes `instance`.
    void OnCreate() override;
    /// Configures and activates the client, sets the default leaderboard, fills AchievementIds.
    void OnStart() override;
    /// Runs the client's completions on the main thread.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    bool SignedIn() const { return client && client->IsAuthenticated(); }
};

}  // namespace game::services
