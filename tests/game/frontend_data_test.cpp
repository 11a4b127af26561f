// The front end's scene data: the shipped file loads with one entry per
// bike, weapon and level, and every broken entry stops the game with one
// message naming the file, the field and the problem.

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

using FrontendDataTest = test::DataFixture;

// Apart from the two counts fixed by the front end, the checks compare against the other loaded
// data instead of repeating its numbers, so adding a bike or a level means extending both files
// together.
TEST_F(FrontendDataTest, ShippedDataHasAPricePerBikeSevenWeaponsAndARewardPerLevel) {
    const game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    const game::FrontendData& fe = data.frontend;
    EXPECT_EQ(fe.bikePrices.size(), data.bikes.size());
    EXPECT_EQ(fe.weapons.size(), 7u);
    EXPECT_TRUE(fe.weapons[0].unlocked);
    ASSERT_EQ(fe.levels.size(), data.levels.levels.size());
    // Starts at the second price so that i - 1 stays in range. The comparison is strict, so two
    // bikes at the same price fail as well.
    for (size_t i = 1; i < fe.bikePrices.size(); ++i)
        EXPECT_GT(fe.bikePrices[i], fe.bikePrices[i - 1]) << "each bike costs more than the one before";
    for (size_t i = 0; i < fe.levels.size(); ++i) EXPECT_GT(fe.levels[i].reward, 0) << "level " << i + 1;
    EXPECT_FALSE(fe.city.empty());
    EXPECT_FALSE(fe.privacyUrl.empty());
}

// Table-driven: each case breaks one thing in the fixture's frontend.json, loads the data and
// looks for the expected text in the error. A new rule in the loader needs just one more row.
TEST_F(FrontendDataTest, BrokenEntriesNameFileFieldAndProblem) {
    struct Case {
        const char* what;
        // Receives the parsed file and changes it in place, so a case can drop, retype or
        // overwrite a single field.
        std::function<void(json&)> change;
        // A part of the expected error is enough, so several rows stop before the end of the
        // message, for example in the middle of a range.
        const char* message;
    };
    // Indices are zero-based while the texts count entries: erasing price 9 removes the tenth of
    // ten, hence "found 9", and erasing weapon 6 removes the seventh, hence "found 6".
    const Case cases[] = {
        {"a bike without a price", [](json& j) { j["bikePrices"].erase(9); },
         "frontend.json: bikePrices: needs one price per bike of bikes.json (10), found 9"},
        {"a negative price", [](json& j) { j["bikePrices"][3] = -5; },
         "frontend.json: bikePrices[3]: -5 is outside 0"},
        {"six weapons", [](json& j) { j["weapons"].erase(6); },
         "frontend.json: weapons: the weapon page offers 7 weapons, found 6"},
        {"weapon price as text", [](json& j) { j["weapons"][2]["price"] = "cheap"; },
         "frontend.json: weapons[2].price: must be a whole number"},
        {"default weapon locked", [](json& j) { j["weapons"][0].erase("unlocked"); },
         "frontend.json: weapons[0].unlocked: weapon 1 is the default weapon"},
        {"a level without reward", [](json& j) { j["levels"][7].erase("reward"); },
         "frontend.json: levels[7].reward: missing"},
        {"fourteen levels", [](json& j) { j["levels"].erase(14); }, "frontend.json: levels: needs one entry per level"},
        {"a building past the repeat", [](json& j) { j["city"]["blocks"][0]["position"][2] = 700; },
         "frontend.json: city.blocks[0].position[2]: must lie in 0 … 650"},
        {"a misspelt widget", [](json& j) { j["layout"]["mainPlai"] = j["layout"]["mainPlay"]; },
         "frontend.json: layout.mainPlai: is not a widget of the front end"},
        {"a missing widget", [](json& j) { j["layout"].erase("resultNext"); },
         "frontend.json: layout.resultNext: missing"},
        {"an anchor off the parent", [](json& j) { j["layout"]["bikeBuy"]["anchor"][1] = 2; },
         "frontend.json: layout.bikeBuy.anchor[1]: 2 is outside 0 … 1"},
        {"no privacy page", [](json& j) { j["privacyUrl"] = ""; }, "frontend.json: privacyUrl: must not be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edit("frontend.json", c.change);
        const std::string error = LoadError();
        // The search succeeds anywhere in the error. A load that raises no matching error fails
        // here and prints what came back.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The next case expects its own fault to be the one reported, so the file must be whole
        // again before the next change is made.
        Reset("frontend.json");
    }
}

// The fault is put into bikes.json, yet the error names frontend.json, because the mismatch is
// found while checking the prices against the bikes.
TEST_F(FrontendDataTest, TheBikePageNeedsTenBikesInBikesJson) {
    Edit("bikes.json", [](json& j) { j["bikes"].erase(9); });
    EXPECT_NE(LoadError().find("frontend.json: bikePrices: the bike page offers 10 bikes but bikes.json has 9"),
              std::string::npos)
        << LoadError();
}

}  // namespace
