// The player's settings file: defaults when absent, a round trip, and a
// named field for every mistake.

#include <game/core/settings.h>
#include <game/scenes/data.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : path(fs::temp_directory_path() / ("motobrawl-settings-" + std::to_string(::getpid()) + ".json")) {}
    ~SettingsTest() override { fs::remove(path); }
    std::string Error(const std::string& text) {
        std::ofstream(path) << text;
        try {
            game::LoadSettings(path.string());
        } catch (const game::DataError& e) {
            return e.what();
        }
        return "";
    }
    fs::path path;
};

TEST_F(SettingsTest, AMissingFileMeansTheDefaults) {
    game::Settings s = game::LoadSettings(path.string());
    EXPECT_EQ(s.windowWidth, 1280);
    EXPECT_TRUE(s.vsync);
    EXPECT_FALSE(s.gles) << "desktop OpenGL unless asked";
    EXPECT_EQ(s.controlMode, game::ControlMode::touch);
    EXPECT_FALSE(s.keys.empty());
}

TEST_F(SettingsTest, SavedSettingsReadBackTheSame) {
    game::Settings s;
    s.windowWidth = 1920;
    s.windowHeight = 1080;
    s.fullscreen = true;
    s.vsync = false;
    s.gles = true;
    s.controlMode = game::ControlMode::simple;
    s.tiltSensitivity = 1.5f;
    s.tiltDeadZone = 0.2f;
    s.keys = {{"brake", "x"}, {"strike", "return"}};
    ASSERT_TRUE(game::SaveSettings(s, path.string()));
    game::Settings r = game::LoadSettings(path.string());
    EXPECT_EQ(r.windowWidth, 1920);
    EXPECT_EQ(r.windowHeight, 1080);
    EXPECT_TRUE(r.fullscreen);
    EXPECT_FALSE(r.vsync);
    EXPECT_TRUE(r.gles);
    EXPECT_EQ(r.controlMode, game::ControlMode::simple);
    EXPECT_FLOAT_EQ(r.tiltSensitivity, 1.5f);
    EXPECT_FLOAT_EQ(r.tiltDeadZone, 0.2f);
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[1].action, "strike");
    EXPECT_EQ(r.keys[1].key, "return");
}

TEST_F(SettingsTest, MistakesNameTheField) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"{\"windowWidth\": \"wide\"}", "settings.json: windowWidth: must be a whole number"},
        {"{\"windowWidth\": 10}", "settings.json: windowWidth: 10 is outside 320 … 7680"},
        {"{\"vsync\": 1}", "settings.json: vsync: must be true or false"},
        {"{\"gles\": \"yes\"}", "settings.json: gles: must be true or false"},
        {"{\"controlMode\": \"mouse\"}", "settings.json: controlMode: must be \"touch\" or \"simple\", found \"mouse\""},
        {"{\"tiltDeadZone\": 1.5}", "settings.json: tiltDeadZone: must lie in [0, 1)"},
        {"{\"keys\": [{\"action\": \"fly\", \"key\": \"f\"}]}", "settings.json: keys[0].action: unknown action \"fly\""},
        {"{\"keys\": [{\"action\": \"brake\"}]}", "settings.json: keys[0]: must be {\"action\": text, \"key\": text}"},
        {"{\"volume\": 3}", "settings.json: volume: unknown setting"},
        {"{\"vsync\": tru", "settings.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Error(c.text).rfind(c.message, 0), 0u) << Error(c.text);
    }
}

}  // namespace
