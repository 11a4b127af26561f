// Scene data: the shipped files load, and every broken file stops with one
// message naming the file, the field and the problem.

#include "data_fixture.h"

#include <game/core/game_data.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using DataTest = test::DataFixture;

// Loads the shipped assets themselves, whereas the other tests here break files and read the error
// from LoadError. It pins what the shipped data must hold, so a change to the level or bike lists
// has to be matched here.
TEST_F(DataTest, ShippedDataMakesFifteenLevelsAndTenDifferentBikes) {
    game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    // An ASSERT, because the level numbers checked below only make sense if there are fifteen
    // levels.
    ASSERT_EQ(data.levels.levels.size(), 15u);
    for (const game::LevelDef& level : data.levels.levels) {
        EXPECT_GE(level.checkpoints.size(), 3u);
        EXPECT_LE(level.checkpoints.size(), 5u);
        EXPECT_GT(level.finish, 0);
    }
    // Level numbers count from 1 here, and the vector comparison also fixes their order.
    EXPECT_EQ(data.levels.bossLevels, (std::vector<int>{5, 10, 15}));
    // Every level but the first must be listed as having traffic; the count after the loop checks
    // that level 1 is absent.
    for (int n = 2; n <= 15; ++n)
        EXPECT_NE(std::find(data.levels.trafficLevels.begin(), data.levels.trafficLevels.end(), n),
                  data.levels.trafficLevels.end())
            << "level " << n << " has traffic";
    EXPECT_EQ(std::count(data.levels.trafficLevels.begin(), data.levels.trafficLevels.end(), 1), 0);
    ASSERT_EQ(data.bikes.size(), 10u);
    // Starts at 1 so that i - 1 is a valid index. Neighbours are compared, and a difference in
    // mass, power or mesh is enough. The message counts bikes from 1: i = 1 compares entries 0 and
    // 1 and reports bikes 1 and 2.
    for (size_t i = 1; i < data.bikes.size(); ++i) {
        const auto& a = data.bikes[i - 1];
        const auto& b = data.bikes[i];
        EXPECT_TRUE(a.mass != b.mass || a.setting.bikePower != b.setting.bikePower || a.mesh != b.mesh)
            << "bikes " << i << " and " << i + 1 << " differ";
    }
    EXPECT_EQ(data.controlMode, game::ControlMode::touch);
}

// One edit to a well-formed file and the error it must lead to. The text members are plain
// pointers, which works because every case fills them with string literals.
struct BrokenCase {
    const char* what;
    const char* file;
    // Gets the parsed file by reference and alters it in place, so a case states just the one
    // value it breaks.
    std::function<void(json&)> change;
    const char* message;  // the whole message must contain this
};

TEST_F(DataTest, BrokenFilesNameFileFieldAndProblem) {
    // Indexes in the messages count from 0, as in the JSON, while the values in bossLevels are
    // level numbers counting from 1. So levels[4] is level 5, a boss level, and 16 in
    // bossLevels[0] lies just past the fifteenth level.
    const BrokenCase cases[] = {
        {"finish at z 0", "levels.json", [](json& j) { j["levels"][2]["finish"] = 0; },
         "levels.json: levels[2].finish: must be greater than 0"},
        {"finish as text", "levels.json", [](json& j) { j["levels"][0]["finish"] = "far"; },
         "levels.json: levels[0].finish: must be a number, found string"},
        {"missing kill target", "levels.json", [](json& j) { j["levels"][4].erase("killTarget"); },
         "levels.json: levels[4].killTarget: missing"},
        {"checkpoint past the finish", "levels.json", [](json& j) { j["levels"][1]["checkpoints"][0] = 99999; },
         "levels.json: levels[1].checkpoints[0]:"},
        {"boss level that does not exist", "levels.json", [](json& j) { j["bossLevels"][0] = 16; },
         "levels.json: bossLevels[0]: 16 is outside 1 … 15"},
        {"boss health missing for a boss level", "levels.json", [](json& j) { j["bossHealth"].erase(0); },
         "levels.json: bossHealth: needs one entry per boss level"},
        {"more checkpoints than markers", "levels.json",
         [](json& j) { j["levels"][0]["checkpoints"] = {100, 200, 300, 400, 500, 600}; },
         "levels.json: levels[0].checkpoints: 6 checkpoints but game.json hud.checkpointMarkers has only 5 markers"},
        {"no bikes", "bikes.json", [](json& j) { j["bikes"] = json::array(); }, "bikes.json: bikes: needs at least one bike"},
        {"bike mass wrong type", "bikes.json", [](json& j) { j["bikes"][3]["mass"] = true; },
         "bikes.json: bikes[3].mass: must be a number"},
        {"gear list too short", "bikes.json", [](json& j) { j["bikes"][0]["setting"]["gears"] = {-10}; },
         "bikes.json: bikes[0].setting.gears: needs the reverse ratio"},
        {"colour channel out of range", "bikes.json", [](json& j) { j["bikes"][9]["color"] = {2, 0, 0}; },
         "bikes.json: bikes[9].color[0]: 2 is outside 0 … 1"},
        {"unknown control scheme", "game.json", [](json& j) { j["controlMode"] = "joystick"; },
         "game.json: controlMode: must be \"touch\" or \"simple\", found \"joystick\""},
    };
    for (const BrokenCase& c : cases) {
        // All cases share the same assertions, so a failure could not be told apart without the
        // case's name.
        SCOPED_TRACE(c.what);
        Edit(c.file, c.change);
        // An EXPECT, so that a failing case still reaches Reset and the remaining cases run. The
        // second LoadError call is evaluated only when the check fails.
        EXPECT_NE(LoadError().find(c.message), std::string::npos) << LoadError();
        // Must come before the next edit: with two broken files at once, the error of the earlier
        // case could hide the one being tested.
        Reset(c.file);
    }
}

// Values that once crashed the loader, escaped it as a library error or were
// taken in and broke a ride. Each is refused with the file, the field and a
// message that quotes at most a short excerpt of the value.
TEST_F(DataTest, HostileValuesAreRefusedWithShortMessages) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(json&)> change;
        const char* message;
    };
    // The limits are approached from different sides. 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38; 3e38 fits a float and must fail on the field's own range.
    // 18446744073709551615 is 2^64 - 1, which read as signed would become -1, a value inside -1 …
    // 255. Forty boosters break that field's limit of 32, while 20000 stop earlier at the general
    // list limit, at index 256, the 257th entry.
    const Case cases[] = {
        {"finish beyond a float", "levels.json", [](json& j) { j["levels"][0]["finish"] = 1e39; },
         "levels.json: levels[0].finish: 1e+39 is outside 0 … 100000"},
        {"checkpoint beyond a float", "levels.json", [](json& j) { j["levels"][0]["checkpoints"][0] = -1e39; },
         "levels.json: levels[0].checkpoints[0]: -1e+39 is outside 0 … 100000"},
        {"body size beyond a float", "bikes.json", [](json& j) { j["bikes"][0]["bodySize"] = {1e39, 1, 1}; },
         "bikes.json: bikes[0].bodySize[0]: 1e+39 is outside 0.05 … 20"},
        {"gear ratio beyond a float", "bikes.json", [](json& j) { j["bikes"][0]["setting"]["gears"] = {-10, 1e39}; },
         "bikes.json: bikes[0].setting.gears[1]: 1e+39 is outside -100 … 100"},
        {"booster far away", "level_extras.json", [](json& j) { j["road"]["boosters"][0] = {0, 0, 3e38}; },
         "level_extras.json: road.boosters[0][2]: 3e+38 is outside -1000 … 1000"},
        {"index that wraps when read signed", "level_extras.json",
         [](json& j) { j["road"]["sets"][0]["lightmapIndex"] = 18446744073709551615ull; },
         "level_extras.json: road.sets[0].lightmapIndex: 18446744073709551615 is outside -1 … 255"},
        {"kill target with a fraction", "levels.json", [](json& j) { j["levels"][0]["killTarget"] = 3.5; },
         "levels.json: levels[0].killTarget: must be a whole number, found 3.5"},
        {"40 boosters", "level_extras.json",
         [](json& j) { j["road"]["boosters"] = json::array(); for (int i = 0; i < 40; ++i) j["road"]["boosters"].push_back({0, 0, i}); },
         "level_extras.json: road.boosters: must have at most 32 entries, found 40"},
        {"20 000 boosters", "level_extras.json",
         [](json& j) { j["road"]["boosters"] = json::array(); for (int i = 0; i < 20000; ++i) j["road"]["boosters"].push_back({0, 0, 1}); },
         "level_extras.json: road.boosters[256]: lists hold at most 256 entries"},
        {"a pool of 300 vehicles", "traffic.json",
         [](json& j) {
             // A copy, since the pool it comes from is replaced below.
             json entry = j["levels"][1]["pool"][0];
             // Three entries of 100 make 300 vehicles, so the limit of 200 must apply to the sum
             // over the pool; no entry exceeds it alone.
             entry["count"] = 100;
             j["levels"][1]["pool"] = {entry, entry, entry};
         },
         "traffic.json: levels[1].pool: holds more than 200 vehicles"},
        {"a long mesh name", "bikes.json", [](json& j) { j["bikes"][2]["mesh"] = std::string(300, 'm'); },
         "bikes.json: bikes[2].mesh: must have at most 256 bytes, found \"mmmmmmmmmm"},
        {"a huge text", "story.json", [](json& j) { j["boards"][0]["title"] = std::string(100000, 't'); },
         "story.json: boards[0].title: a text of 100000 bytes is longer than 4096"},
        {"a list where a whole number goes", "levels.json",
         [](json& j) { j["levels"][0]["killTarget"] = json::array({json::array({1, 2, 3})}); },
         "levels.json: levels[0].killTarget: must be a whole number, found a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(c.file, c.change);
        const std::string error = LoadError();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test, stricter than the substring search used for BrokenCase.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error.substr(0, 300);
        // Bounds the part after the expected prefix too: the 300-byte mesh name quoted in full
        // would already exceed 200.
        EXPECT_LE(error.size(), 200u) << error.substr(0, 300);
        Reset(c.file);
    }
}

// Texts no JSON library should be trusted with unbounded: nesting deep enough
// to overflow the stack, numbers beyond a double, keys given twice, huge files.
TEST_F(DataTest, HostileTextIsRefusedBeforeItIsBuilt) {
    // The brackets balance, so the text is valid JSON and can be refused only for its depth or for
    // what the field accepts.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        const char* file;
        // Owns its text, because several cases build theirs at run time and a pointer into such a
        // temporary would dangle.
        std::string text;
        const char* message;
    };
    // In the first case the top object, the levels list, the level and the finish list are depths
    // 1 to 4, so finish followed by thirteen [0] is depth 17, the first beyond 16. 1e400 exceeds
    // the largest double, about 1.8e308. The oversized file is valid JSON padded with 1048576
    // spaces, so only its size is at fault.
    const Case cases[] = {
        {"100 000 nested lists in a field", "levels.json", "{\"levels\": [{\"finish\": " + deep + "}]}",
         "levels.json: levels[0].finish[0][0][0][0][0][0][0][0][0][0][0][0][0]: lists and objects nest deeper than 16"},
        {"100 000 nested lists where a whole number goes", "levels.json",
         "{\"levels\": [{\"finish\": 100, \"checkpoints\": [], \"killTarget\": " + deep + "}]}",
         "levels.json: levels[0].killTarget[0]"},
        {"100 000 nested objects", "game.json", std::string(100000, '{'), "game.json: "},
        {"a number beyond a double", "levels.json", "{\"levels\": [{\"finish\": 1e400}]}",
         "levels.json: levels[0].finish: number 1e400 is too large"},
        {"a negative number beyond a double", "bikes.json", "{\"bikes\": [{\"mass\": [0, -1e999]}]}",
         "bikes.json: bikes[0].mass[1]: number -1e999 is too large"},
        {"a key given twice", "game.json", "{\"controlMode\": \"touch\", \"controlMode\": \"simple\"}",
         "game.json: controlMode: given twice"},
        {"a file over a mebibyte", "story.json", "{\"boards\": []}" + std::string(1 << 20, ' '),
         "story.json: (top level): larger than 1048576 bytes"},
        {"a long bad token", "game.json", "{\"controlMode\": " + std::string(100000, 'x') + "}",
         "game.json: not valid JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written as raw text, since a parsed json object cannot hold a repeated key or a number
        // beyond a double. The temporary stream closes at the end of this statement, so the whole
        // text is on disk before LoadError reads it.
        std::ofstream(dir / c.file, std::ios::trunc) << c.text;
        const std::string error = LoadError();
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error.substr(0, 300);
        EXPECT_LE(error.size(), 200u) << error.substr(0, 300);
        // Puts the file back so that the next case, often on a different file, meets only its own
        // problem.
        Reset(c.file);
    }
}

// The two faults build up: bikes.json is still cut short when levels.json is removed. The second
// check therefore also needs levels.json to be reported ahead of bikes.json.
TEST_F(DataTest, MissingAndMalformedFilesAreReported) {
    std::ofstream(dir / "bikes.json") << "{ \"bikes\": [ ";
    EXPECT_EQ(LoadError().rfind("bikes.json: not valid JSON", 0), 0u) << LoadError();
    fs::remove(dir / "levels.json");
    EXPECT_EQ(LoadError().rfind("levels.json: cannot open", 0), 0u) << LoadError();
}

}  // namespace
