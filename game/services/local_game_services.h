#pragma once
// A game-services provider of our own, for the desktop: the signed-in player,
// the submitted scores and the achievement progress live in "<data dir>/
// services.db" (SQLite, WAL, written at once, so they survive a restart and a
// killed process). Its screens are in-game pages drawn by GameServicesScreens
// (services_screens.h) from what this class exposes: the sign-in dialog, the
// leaderboard, the achievements and the unlock banners.

#include <game/services/database.h>
#include <game/services/game_services_client.h>
#include <game/core/services_data.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace game::services {

class LocalGameServices final : public GameServicesClient {
public:
    /// `path`: the state file; `playerName`: the name a sign-in uses (the
    /// system account's); `data` outlives this client.
    LocalGameServices(std::string path, std::string playerName, const ServicesData& data);

    void Initialize(const GameServicesConfig& config) override;
    void Activate() override;
    void SetDefaultLeaderboard(std::string_view leaderboardId) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void Authenticate(bool silent, std::function<void(bool)> done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void ReportProgress(std::string_view achievementId, double percent, std::function<void(bool)> done) override;
    void ReportScore(int64_t score, std::string_view leaderboardId, std::function<void(bool)> done) override;
    void DispatchCompletions() override;

    // What the screens show ---------------------------------------------------
    enum class Screen { None, SignIn, Leaderboard, Achievements };
    Screen ShownScreen() const { return screen_; }
    /// Changes whenever anything the screens show changes.
    unsigned Version() const { return version_; }
    const std::string& PlayerName() const { return playerName_; }
    const ServicesData& Data() const { return data_; }

    struct ScoreRow {
        int rank = 0;
        std::string name;
        int64_t score = 0;
        /// Milliseconds since 1970-01-01 UTC.
        int64_t atMs = 0;
        /// The newest best (the latest of the highest scores): the row the screen highlights.
        bool newest = false;
    };
    /// The best `count` scores of the default leaderboard, best first.
    std::vector<ScoreRow> TopScores(int count) const;

    struct AchievementRow {
        const AchievementDef* def = nullptr;
        bool unlocked = false;
        int64_t unlockedAtMs = 0;
    };
    /// The ten achievements by slot.
    std::vector<AchievementRow> Achievements() const;

    /// The next unlock banner's text ("Achievement unlocked: <title>"), taken
    /// off the queue; empty when none waits.
    std::string TakeBanner();

    // The screens' buttons ----------------------------------------------------
    /// SIGN IN (true) or NOT NOW (false) on the sign-in dialog.
    void AnswerSignIn(bool signIn);
    /// Closes the leaderboard or achievements screen.
    void CloseScreen();

private:
    void Complete(std::function<void(bool)> done, bool result);
    void Changed() { ++version_; }
    bool HasSignedInBefore() const;

    std::string path_;
    std::string playerName_;
    const ServicesData& data_;
    Database db_;
    bool debugLog_ = false;
    bool signedIn_ = false;
    std::string defaultLeaderboard_;
    Screen screen_ = Screen::None;
    unsigned version_ = 1;
    std::function<void(bool)> pendingSignIn_;
    std::deque<std::string> banners_;
    std::vector<std::pair<std::function<void(bool)>, bool>> completions_;
    std::vector<std::pair<std::function<void(bool)>, bool>> running_;
};

/// The player's name from the system account (getpwuid, then $USER), else "Player".
std::string SystemPlayerName();

}  // namespace game::services
