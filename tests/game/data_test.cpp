// Scene data: the shipped files load, and every broken file stops with one
// message naming the file, the field and the problem.

#include "data_fixture.h"

#include <game/scenes/data.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using DataTest = test::DataFixture;

TEST_F(DataTest, ShippedDataMakesFifteenLevelsAndTenDifferentBikes) {
    game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    ASSERT_EQ(data.levels.levels.size(), 15u);
    for (const game::LevelDef& level : data.levels.levels) {
        EXPECT_GE(level.checkpoints.size(), 3u);
        EXPECT_LE(level.checkpoints.size(), 5u);
        EXPECT_GT(level.finish, 0);
    }
    EXPECT_EQ(data.levels.bossLevels, (std::vector<int>{5, 10, 15}));
    for (int n = 2; n <= 15; ++n)
        EXPECT_NE(std::find(data.levels.trafficLevels.begin(), data.levels.trafficLevels.end(), n),
                  data.levels.trafficLevels.end())
            << "level " << n << " has traffic";
    EXPECT_EQ(std::count(data.levels.trafficLevels.begin(), data.levels.trafficLevels.end(), 1), 0);
    ASSERT_EQ(data.bikes.size(), 10u);
    for (size_t i = 1; i < data.bikes.size(); ++i) {
        const auto& a = data.bikes[i - 1];
        const auto& b = data.bikes[i];
        EXPECT_TRUE(a.mass != b.mass || a.setting.bikePower != b.setting.bikePower || a.mesh != b.mesh)
            << "bikes " << i << " and " << i + 1 << " differ";
    }
    EXPECT_EQ(data.controlMode, game::ControlMode::touch);
}

struct BrokenCase {
    const char* what;
    const char* file;
    std::function<void(json&)> change;
    const char* message;  // the whole message must contain this
};

TEST_F(DataTest, BrokenFilesNameFileFieldAndProblem) {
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
        SCOPED_TRACE(c.what);
        Edit(c.file, c.change);
        EXPECT_NE(LoadError().find(c.message), std::string::npos) << LoadError();
        Reset(c.file);
    }
}

TEST_F(DataTest, MissingAndMalformedFilesAreReported) {
    std::ofstream(dir / "bikes.json") << "{ \"bikes\": [ ";
    EXPECT_EQ(LoadError().rfind("bikes.json: not valid JSON", 0), 0u) << LoadError();
    fs::remove(dir / "levels.json");
    EXPECT_EQ(LoadError().rfind("levels.json: cannot open", 0), 0u) << LoadError();
}

}  // namespace
