#pragma once
// The game-services identifiers and the achievement progression, read from
// assets/services.json: the leaderboard, the ten achievements by slot with
// their titles and descriptions, and the level numbers that unlock them.

#include <array>
#include <string>
#include <vector>

namespace game::services {

struct AchievementDef {
    /// The identifier constant's name, e.g. "achievement_amazing_tyro".
    std::string constant;
    /// The identifier the platform issued for it.
    std::string id;
    std::string title;
    std::string description;
};

struct ServicesData {
    static constexpr int kAchievementCount = 10;
    /// Names of the identifier constants by slot.
    static const std::array<const char*, kAchievementCount> kAchievementConstants;

    /// The identifier issued for `leaderboard_best_score`, and the leaderboard screen's title.
    std::string leaderboardId = "leaderboard_best_score";
    std::string leaderboardTitle = "Best Score";
    /// Slot i at index i.
    std::vector<AchievementDef> achievements;
    /// The entry at position i unlocks slot i; level numbers 2 … 16 (the
    /// value of "LevelsUnlocked" after a first completion).
    std::vector<int> UnlockAchievementsInLvls;

    /// The definition whose platform identifier is `id`, or null.
    const AchievementDef* FindAchievement(const std::string& id) const;
};

/// Reads "<assetDir>/services.json"; throws DataError ("services.json: <field>: <problem>").
ServicesData LoadServicesData(const std::string& assetDir);

}  // namespace game::services
