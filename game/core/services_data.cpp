/*
 * Reads services.json into a ServicesData and looks achievements up by identifier.
 * LoadServicesData checks each object for unknown keys before taking its members, passes its texts
 * through Text, and hands back the data when all checks have passed; the first problem ends the
 * load through JsonReader::Fail. Achievements and unlock levels are tied by position alone, so the
 * order in the file, in kAchievementConstants and in the vectors must agree.
 */
#include <game/core/services_data.h>

#include <game/core/json_reader.h>
#include <game/core/game_data.h>

#include <nlohmann/json.hpp>

#include <set>

namespace game::services {

// The array position is the slot number, and the loader demands the same order in the file, so
// reordering a name here makes an existing services.json fail to load.
const std::array<const char*, ServicesData::kAchievementCount> ServicesData::kAchievementConstants = {
    "achievement_amazing_tyro",     "achievement_game_changer",    "achievement_ramp_conqueror",
    "achievement_bike_master",      "achievement_fiery_accelerando", "achievement_ultimate_racer",
    "achievement_ruling_speedster", "achievement_supreme_rider",   "achievement_racing_pro",
    "achievement_topnotch_biker",
};

// Compares the whole identifier, case included, and returns the first match. The pointer refers
// into achievements and goes stale when that vector changes or its ServicesData is destroyed.
const AchievementDef* ServicesData::FindAchievement(const std::string& id) const {
    for (const AchievementDef& a : achievements)
        if (a.id == id) return &a;
    return nullptr;
}

namespace {

using nlohmann::json;

constexpr const char* kFile = "services.json";
// Finishing level L for the first time checks L + 1: levels 1 … 15 give 2 … 16.
constexpr int kFirstCheckedLevel = 2, kLastCheckedLevel = FrontendData::kLevelCount + 1;
constexpr size_t kMaxTextLength = 200;

// A title or an identifier: shown on a screen or sent to the platform, so never empty nor a control character.
std::string Text(const JsonReader& r, const json& v, const std::string& path) {
    std::string text = r.Text(v, path, kMaxTextLength);
    if (text.empty()) r.Fail(path, "must not be empty");
    // Read as unsigned so that UTF-8 text passes: the first byte of "é" is 0xC3, which a signed
    // char would hold as -61 and so count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20) r.Fail(path, "holds a control character");
    return text;
}

}  // namespace

ServicesData LoadServicesData(const std::string& assetDir) {
    // Read within the bounds of every data file: size, nesting, duplicate keys.
    const JsonReader r(ReadDataFile(assetDir + "/" + kFile, kFile), kFile);
    const json& root = r.Root();
    r.OnlyKnown(root, "", {"leaderboard_best_score", "achievements", "UnlockAchievementsInLvls"});

    ServicesData data;
    const json& board = r.Object(r.Member(root, "", "leaderboard_best_score"), "leaderboard_best_score");
    r.OnlyKnown(board, "leaderboard_best_score", {"id", "title"});
    data.leaderboardId = Text(r, r.Member(board, "leaderboard_best_score", "id"), "leaderboard_best_score.id");
    data.leaderboardTitle = Text(r, r.Member(board, "leaderboard_best_score", "title"), "leaderboard_best_score.title");

    const json& list = r.Array(r.Member(root, "", "achievements"), "achievements");
    // The exact count keeps index i inside kAchievementConstants in the loop below.
    if (list.size() != ServicesData::kAchievementCount)
        r.Fail("achievements", "must list the " + std::to_string(ServicesData::kAchievementCount) +
                                   " achievements, found " + std::to_string(list.size()));
    // Starts with the leaderboard's identifier, so an achievement repeating it is refused just
    // like one repeating another achievement's.
    std::set<std::string> ids{data.leaderboardId};
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = JsonReader::Index("achievements", i);
        const json& entry = r.Object(list[i], at);
        r.OnlyKnown(entry, at, {"constant", "id", "title", "description"});
        AchievementDef def;
        def.constant = Text(r, r.Member(entry, at, "constant"), at + ".constant");
        if (def.constant != ServicesData::kAchievementConstants[i])
            r.Fail(at + ".constant", "slot " + std::to_string(i) + " is " + ServicesData::kAchievementConstants[i] +
                                         ", found " + def.constant);
        def.id = Text(r, r.Member(entry, at, "id"), at + ".id");
        if (!ids.insert(def.id).second) r.Fail(at + ".id", "\"" + def.id + "\" is used twice");
        def.title = Text(r, r.Member(entry, at, "title"), at + ".title");
        def.description = Text(r, r.Member(entry, at, "description"), at + ".description");
        data.achievements.push_back(std::move(def));
    }

    const json& levels = r.Array(r.Member(root, "", "UnlockAchievementsInLvls"), "UnlockAchievementsInLvls");
    // A shorter list, even an empty one, is accepted; the slots past its end then have no unlock
    // level. With 3 entries, slots 3 to 9 have none.
    if (levels.size() > ServicesData::kAchievementCount)
        r.Fail("UnlockAchievementsInLvls", "one entry per achievement slot at most (" +
                                               std::to_string(ServicesData::kAchievementCount) + "), found " +
                                               std::to_string(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i)
        data.UnlockAchievementsInLvls.push_back(
            r.Int(levels[i], JsonReader::Index("UnlockAchievementsInLvls", i), kFirstCheckedLevel, kLastCheckedLevel));
    return data;
}

}  // namespace game::services
