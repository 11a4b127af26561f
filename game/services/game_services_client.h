#pragma once
// The game-services platform's client as the game uses it: configuration and
// activation, silent and interactive sign-in, the leaderboard and achievement
// screens, and score and achievement reports. Completions run on the main
// thread, from DispatchCompletions, never inside the call that started them.
// A phone build puts the platform's client behind this interface; the desktop
// build uses LocalGameServices (local_game_services.h).

#include <cstdint>
#include <functional>
#include <string_view>

namespace game::services {

struct GameServicesConfig {
    /// The client writes its own debug lines to the diagnostic log.
    bool debugLog = false;
};

class GameServicesClient {
public:
    virtual ~GameServicesClient() = default;
    virtual void Initialize(const GameServicesConfig& config) = 0;
    /// Makes this the active social platform.
    virtual void Activate() = 0;
    /// The leaderboard the leaderboard screen opens on.
    virtual void SetDefaultLeaderboard(std::string_view leaderboardId) = 0;
    virtual bool IsAuthenticated() const = 0;
    /// Signs the local player in: silently (no screen; only a player who signed
    /// in before) or with the platform's sign-in screen. `done(success)`.
    virtual void Authenticate(bool silent, std::function<void(bool)> done) = 0;
    /// The screens; nothing opens while the player is signed out.
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    /// Reports `percent` (0 … 100) of achievement `achievementId`; 100 unlocks it.
    virtual void ReportProgress(std::string_view achievementId, double percent, std::function<void(bool)> done) = 0;
    /// Reports `score` to leaderboard `leaderboardId`.
    virtual void ReportScore(int64_t score, std::string_view leaderboardId, std::function<void(bool)> done) = 0;
    /// Runs the completions of requests that have ended; main thread, once a frame.
    virtual void DispatchCompletions() = 0;
};

}  // namespace game::services
