/*
 * Reads services.json into a ServicesData and refuses what it does not recognise. LoadServicesData
 * walks the parsed tree once, and its helpers check for missing members, unknown members and
 * unusable texts, ending in Fail, which throws a DataError naming the field. Nothing is returned
 * unless the whole file passes, so the slots, ids and levels the game uses later have already been
 * checked.
 */
#include <game/services/services_data.h>

#include <game/scenes/data.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace game::services {

// Position is the slot number: LoadServicesData demands the file's achievements in this order, so
// a reorder here needs the same reorder in the file.
const std::array<const char*, ServicesData::kAchievementCount> ServicesData::kAchievementConstants = {
    "achievement_amazing_tyro",     "achievement_game_changer",    "achievement_ramp_conqueror",
    "achievement_bike_master",      "achievement_fiery_accelerando", "achievement_ultimate_racer",
    "achievement_ruling_speedster", "achievement_supreme_rider",   "achievement_racing_pro",
    "achievement_topnotch_biker",
};

// The result points into `achievements` and holds only while that vector is left unchanged; null
// means the id is unknown.
const AchievementDef* ServicesData::FindAchievement(const std::string& id) const {
    for (const AchievementDef& a : achievements)
        if (a.id == id) return &a;
    return nullptr;
}

namespace {

using nlohmann::json;

constexpr const char* kFile = "services.json";
// Finishing level L for the first time checks L + 1: levels 1 … 15 give 2 … 16.
constexpr int kFirstCheckedLevel = 2, kLastCheckedLevel = 16;
constexpr size_t kMaxTextLength = 200;

// Messages read like "services.json: achievements[3].id: missing". It always throws, so callers
// such as Member go on to use the value without an else.
[[noreturn]] void Fail(const std::string& field, const std::string& problem) {
    throw DataError(std::string(kFile) + ": " + (field.empty() ? "(top level)" : field) + ": " + problem);
}

// Returns a reference into `obj`, so the parsed root must outlive its use.
const json& Member(const json& obj, const std::string& path, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path.empty() ? key : path + "." + key, "missing");
    return *it;
}

// Turns a misspelled or stray key into an error instead of letting it pass unnoticed. `obj` must
// be an object, since key() throws for list items; callers test that first.
void OnlyKnown(const json& obj, const std::string& path, std::initializer_list<const char*> keys) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) Fail(path.empty() ? it.key() : path + "." + it.key(), "unknown field");
    }
}

std::string Text(const json& v, const std::string& path) {
    if (!v.is_string()) Fail(path, std::string("must be a text, found ") + v.type_name());
    std::string text = v.get<std::string>();
    if (text.empty()) Fail(path, "must not be empty");
    if (text.size() > kMaxTextLength) Fail(path, "longer than " + std::to_string(kMaxTextLength) + " bytes");
    // Read as unsigned: where char is signed, the bytes of non-ASCII UTF-8 letters would be
    // negative and count as control characters.
    for (unsigned char c : text)
        if (c < 0x20) Fail(path, "holds a control character");
    return text;
}

}  // namespace

ServicesData LoadServicesData(const std::string& assetDir) {
    const std::string path = assetDir + "/" + kFile;
    std::ifstream in(path);
    if (!in) throw DataError(std::string(kFile) + ": cannot open " + path);
    std::stringstream content;
    content << in.rdbuf();
    json root;
    try {
        root = json::parse(content.str());
    } catch (const json::parse_error& e) {
        throw DataError(std::string(kFile) + ": not valid JSON: " + e.what());
    }
    if (!root.is_object()) Fail("", "must be an object");
    OnlyKnown(root, "", {"leaderboard_best_score", "achievements", "UnlockAchievementsInLvls"});

    ServicesData data;
    const json& board = Member(root, "", "leaderboard_best_score");
    if (!board.is_object()) Fail("leaderboard_best_score", "must be an object");
    OnlyKnown(board, "leaderboard_best_score", {"id", "title"});
    data.leaderboardId = Text(Member(board, "leaderboard_best_score", "id"), "leaderboard_best_score.id");
    data.leaderboardTitle = Text(Member(board, "leaderboard_best_score", "title"), "leaderboard_best_score.title");

    const json& list = Member(root, "", "achievements");
    if (!list.is_array()) Fail("achievements", "must be a list");
    // The loop below indexes kAchievementConstants with the file's positions, so the count must
    // match before it starts.
    if (list.size() != ServicesData::kAchievementCount)
        Fail("achievements", "must list the " + std::to_string(ServicesData::kAchievementCount) +
                                 " achievements, found " + std::to_string(list.size()));
    // Starts with the leaderboard's id so that no achievement can share it.
    std::set<std::string> ids{data.leaderboardId};
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "achievements[" + std::to_string(i) + "]";
        const json& entry = list[i];
        if (!entry.is_object()) Fail(at, "must be an object");
        OnlyKnown(entry, at, {"constant", "id", "title", "description"});
        AchievementDef def;
        def.constant = Text(Member(entry, at, "constant"), at + ".constant");
        if (def.constant != ServicesData::kAchievementConstants[i])
            Fail(at + ".constant", "slot " + std::to_string(i) + " is " + ServicesData::kAchievementConstants[i] +
                                       ", found " + def.constant);
        def.id = Text(Member(entry, at, "id"), at + ".id");
        if (!ids.insert(def.id).second) Fail(at + ".id", "\"" + def.id + "\" is used twice");
        def.title = Text(Member(entry, at, "title"), at + ".title");
        def.description = Text(Member(entry, at, "description"), at + ".description");
        data.achievements.push_back(std::move(def));
    }

    const json& levels = Member(root, "", "UnlockAchievementsInLvls");
    if (!levels.is_array()) Fail("UnlockAchievementsInLvls", "must be a list");
    // Position i of this list unlocks slot i, so entries beyond the slots would name nothing;
    // fewer are accepted.
    if (levels.size() > ServicesData::kAchievementCount)
        Fail("UnlockAchievementsInLvls", "one entry per achievement slot at most (" +
                                             std::to_string(ServicesData::kAchievementCount) + "), found " +
                                             std::to_string(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string at = "UnlockAchievementsInLvls[" + std::to_string(i) + "]";
        const json& v = levels[i];
        // A number written as 5.0 is parsed as floating point and refused too.
        if (!v.is_number_integer()) Fail(at, std::string("must be a whole number, found ") + v.dump());
        // The range is tested at full width before the cast to int: 4294967298 cut to 32 bits
        // would be 2 and pass.
        const long long level = v.get<long long>();
        if (level < kFirstCheckedLevel || level > kLastCheckedLevel)
            Fail(at, std::to_string(level) + " is outside " + std::to_string(kFirstCheckedLevel) + " … " +
                         std::to_string(kLastCheckedLevel));
        data.UnlockAchievementsInLvls.push_back(static_cast<int>(level));
    }
    return data;
}

}  // namespace game::services
