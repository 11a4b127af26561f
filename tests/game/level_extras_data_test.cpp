// The scene values of the level clock, road pool, pickups, weapon sets and
// celebration: the shipped file loads, and a broken one stops with a message
// naming the file, the field and the problem.

#include "data_fixture.h"

#include <game/core/game_data.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class LevelExtrasDataTest : public test::DataFixture {
protected:
    // Fixes the file name for this suite. It hides the two-argument base version, so the call has
    // to name DataFixture to reach it.
    void Edit(const std::function<void(json&)>& change) { DataFixture::Edit("level_extras.json", change); }
};

// Checks the values that other code indexes or counts on: one clock per level, three road sets in
// a fixed order, and weapon models whose names match their index.
TEST_F(LevelExtrasDataTest, TheShippedFileGivesEveryLevelAClockAndThreeRoadSets) {
    const game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    const game::LevelExtrasData& x = data.extras;
    ASSERT_EQ(x.clock.levelSeconds.size(), data.levels.levels.size());
    for (float s : x.clock.levelSeconds) EXPECT_GT(s, 0);
    EXPECT_GT(x.clock.respawnBonusSeconds, 0);
    // Fatal on purpose: the next lines read sets 0 to 2, which would be out of range in a shorter
    // list. The model and holder counts below guard their indices in the same way.
    ASSERT_EQ(x.road.sets.size(), 3u);
    EXPECT_EQ(x.road.sets[0].mesh, "road_a");
    EXPECT_EQ(x.road.sets[1].mesh, "road_b");
    EXPECT_EQ(x.road.sets[2].mesh, "road_c");
    EXPECT_GE(x.road.colliderThickness, 2) << "thick enough that nothing tunnels through";
    EXPECT_EQ(x.road.poolSize, 10);
    EXPECT_FALSE(x.road.coinPacks.empty());
    EXPECT_FALSE(x.road.boosters.empty());
    // Seven weapons plus the default one, which takes index 0, so the names run from weapon_0 to
    // weapon_7.
    ASSERT_EQ(x.weapons.models.size(), 8u);
    for (size_t k = 0; k < x.weapons.models.size(); ++k) EXPECT_EQ(x.weapons.models[k], "weapon_" + std::to_string(k));
    ASSERT_EQ(x.weapons.holders.size(), 3u);
    // The order of the holders matters, as the third one is looked up by position and must be the
    // one visible at rest.
    EXPECT_EQ(x.weapons.holders[2].name, "WeaponBack");
    EXPECT_TRUE(x.weapons.holders[2].shownAtRest);
}

// Each row makes one change and expects the path to the exact spot, including list positions
// inside nested lists.
TEST_F(LevelExtrasDataTest, ABrokenFileNamesTheFieldAndTheProblem) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* message;
    };
    // The counts follow from the shipped file: dropping one of 15 clock entries gives "found 14",
    // and dropping the last of 8 models gives "found 7". For the coin place, groups[0][2] is the
    // third coin of the first group in the second pack, which is left with two numbers instead of
    // three.
    const Case cases[] = {
        {"clock per level", [](json& j) { j["clock"]["levelSeconds"].erase(0); },
         "level_extras.json: clock.levelSeconds: needs one entry per level (15 in levels.json), found 14"},
        {"negative clock", [](json& j) { j["clock"]["levelSeconds"][3] = -5; },
         "level_extras.json: clock.levelSeconds[3]: -5 is outside 0"},
        {"missing bonus", [](json& j) { j["clock"].erase("respawnBonusSeconds"); },
         "level_extras.json: clock.respawnBonusSeconds: missing"},
        {"two road sets", [](json& j) { j["road"]["sets"].erase(2); },
         "level_extras.json: road.sets: needs exactly 3 road sets, found 2"},
        {"road length", [](json& j) { j["road"]["sets"][1]["length"] = 0; },
         "level_extras.json: road.sets[1].length: 0 is outside 10"},
        {"mesh not a text", [](json& j) { j["road"]["sets"][0]["mesh"] = 7; },
         "level_extras.json: road.sets[0].mesh: must be a text, found 7"},
        {"thin slab", [](json& j) { j["road"]["colliderThickness"] = 0.2; },
         "level_extras.json: road.colliderThickness: 0.2 is outside 1"},
        {"empty coin pack", [](json& j) { j["road"]["coinPacks"][0]["groups"] = json::array(); },
         "level_extras.json: road.coinPacks[0].groups: needs at least one coin group"},
        {"coin place", [](json& j) { j["road"]["coinPacks"][1]["groups"][0][2] = json::array({1, 2}); },
         "level_extras.json: road.coinPacks[1].groups[0][2]: must be a list of 3 numbers"},
        {"booster place", [](json& j) { j["road"]["boosters"][0] = "here"; },
         "level_extras.json: road.boosters[0]: must be a list of 3 numbers"},
        {"seven weapons", [](json& j) { j["weapons"]["models"].erase(7); },
         "level_extras.json: weapons.models: needs the default weapon and weapons 1 … 7 (8 models), found 7"},
        {"no weapon sets", [](json& j) { j["weapons"]["holders"] = json::array(); },
         "level_extras.json: weapons.holders: needs at least one weapon set on the rider"},
        {"shown flag", [](json& j) { j["weapons"]["holders"][0]["shownAtRest"] = 1; },
         "level_extras.json: weapons.holders[0].shownAtRest: must be true or false, found 1"},
        {"celebration", [](json& j) { j.erase("celebration"); }, "level_extras.json: celebration: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the shipped file back before each change, so faults don't pile up. Overwriting must
        // be allowed because the fixture's folder already holds a copy; without the option
        // copy_file reports an existing target as an error.
        fs::copy_file(fs::path(game::DefaultAssetDir()) / "level_extras.json", dir / "level_extras.json",
                      fs::copy_options::overwrite_existing);
        Edit(c.change);
        // The load in the failure message runs only if the check fails; it repeats the load on the
        // same broken file, so it prints the error that was compared.
        EXPECT_NE(LoadError().find(c.message), std::string::npos) << LoadError();
    }
}

TEST_F(LevelExtrasDataTest, AMissingFileIsNamed) {
    fs::remove(dir / "level_extras.json");
    // Searching backwards from position 0 can match at the very start only, so this tests a
    // prefix: the message must begin with the file name, and whatever follows "cannot open" is
    // left free.
    EXPECT_EQ(LoadError().rfind("level_extras.json: cannot open", 0), 0u) << LoadError();
}

}  // namespace
