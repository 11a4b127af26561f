// The player's settings file: defaults when absent, a round trip, and a
// named field for every mistake.

#include <game/core/settings.h>
#include <game/core/game_data.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes small JSON texts to a temporary file, loads them as settings and checks either the
// resulting values or the error message. The tests share one path per process, and every write
// replaces the whole file, so what a load sees is the latest text alone. Good input is checked
// field by field, including a round trip through SaveSettings. Bad input goes through the Error
// helper, and most tables compare only the start of the message, so their entries may be shorter
// than the full text.
class SettingsTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time from writing over
    // each other's file.
    SettingsTest() : path(fs::temp_directory_path() / ("motobrawl-settings-" + std::to_string(::getpid()) + ".json")) {}
    // Removing a file that does not exist is no error for fs::remove, so a test that never wrote
    // one ends normally too.
    ~SettingsTest() override { fs::remove(path); }
    // Returns the message of the DataError, or an empty string when the text loads, so an accepted
    // mistake shows up as a mismatch. An exception of another type is not caught and fails the
    // test.
    std::string Error(const std::string& text) {
        // The temporary stream is closed by the end of the statement, so the load below sees the
        // complete text.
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
    // Nothing has been written to the path yet in this test, so the load meets a missing file and
    // must return defaults without throwing.
    game::Settings s = game::LoadSettings(path.string());
    EXPECT_EQ(s.windowWidth, 1280);
    EXPECT_TRUE(s.vsync);
    EXPECT_FALSE(s.gles) << "desktop OpenGL unless asked";
    EXPECT_EQ(s.controlMode, game::ControlMode::touch);
    EXPECT_FALSE(s.keys.empty());
    EXPECT_FALSE(s.fullscreenChosen);
    EXPECT_EQ(s.reachability, engine::ReachabilitySetting::Detect);
}

TEST_F(SettingsTest, AWrittenFullscreenIsAChoiceEitherWay) {
    // What counts is that the field is present, not its value: an explicit false is as much a
    // choice as true. The file with only vsync, further down, leaves fullscreenChosen false.
    for (const char* text : {"{\"fullscreen\": false}", "{\"fullscreen\": true}"}) {
        std::ofstream(path) << text;
        EXPECT_TRUE(game::LoadSettings(path.string()).fullscreenChosen) << text;
    }
    std::ofstream(path) << "{\"vsync\": false}";
    EXPECT_FALSE(game::LoadSettings(path.string()).fullscreenChosen);
}

TEST_F(SettingsTest, SavedSettingsReadBackTheSame) {
    // The width, vsync, gles, control mode and reachability are set away from the defaults checked
    // above, so a field that was not saved or not read would come back as its default and fail.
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
    s.ads = {.houseAds = false, .ironSource = game::AdFill::neverFills, .admob = game::AdFill::failsToLoad,
             .cobalt = game::AdFill::slowToLoad};
    s.reachability = engine::ReachabilitySetting::Off;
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
    // Stops the test if the size is wrong, since the lines below index the list. The size of 2
    // also shows that the saved list replaces the defaults and is not added to them.
    ASSERT_EQ(r.keys.size(), 2u);
    EXPECT_EQ(r.keys[1].action, "strike");
    EXPECT_EQ(r.keys[1].key, "return");
    EXPECT_FALSE(r.ads.houseAds);
    EXPECT_EQ(r.ads.ironSource, game::AdFill::neverFills);
    EXPECT_EQ(r.ads.admob, game::AdFill::failsToLoad);
    EXPECT_EQ(r.ads.cobalt, game::AdFill::slowToLoad);
    EXPECT_EQ(r.reachability, engine::ReachabilitySetting::Off);
}

TEST_F(SettingsTest, TheDefaultsSavedReadBackTheSame) {
    ASSERT_TRUE(game::SaveSettings(game::Settings{}, path.string()));
    const game::Settings r = game::LoadSettings(path.string());
    // Guards the loop below, which walks both lists by the same index and so depends on equal
    // lengths and the same order.
    ASSERT_EQ(r.keys.size(), game::Settings::DefaultKeys().size());
    for (size_t i = 0; i < r.keys.size(); ++i) EXPECT_EQ(r.keys[i].key, game::Settings::DefaultKeys()[i].key);
}

// A given keys list replaces the defaults, so a key no device has would leave
// its action with no key at all.
TEST_F(SettingsTest, KeyBindingsNameKeysTheWindowWrites) {
    // A sample of the spellings in use: single letters, names with a space, a bracketed keypad
    // name, function keys and the "pad " prefix for controller buttons.
    for (const char* key : {"a", "left shift", "page up", "[1]", "f13", "pad x", "pad leftshoulder", "return"}) {
        std::ofstream(path) << R"({"keys": [{"action": "brake", "key": ")" << key << R"("}]})";
        const game::Settings s = game::LoadSettings(path.string());
        ASSERT_EQ(s.keys.size(), 1u) << key;
        EXPECT_EQ(s.keys[0].key, key);
    }
    struct Case { const char* key; const char* message; };
    // Names must match exactly. "A" fails although "a" is a key, and "pageup" fails although "page
    // up" is one. An empty name gets its own message instead of being called unknown.
    const Case cases[] = {
        {"notakey", "settings.json: keys[0].key: unknown key \"notakey\""},
        {"pad zzz", "settings.json: keys[0].key: unknown key \"pad zzz\""},
        {"A", "settings.json: keys[0].key: unknown key \"A\""},
        {"pageup", "settings.json: keys[0].key: unknown key \"pageup\""},
        {"", "settings.json: keys[0].key: must not be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Compares the whole message and not just its start, so nothing may follow the quoted key.
        EXPECT_EQ(Error(std::string(R"({"keys": [{"action": "brake", "key": ")") + c.key + R"("}]})"), c.message);
    }
}

// The range is the one of the number as written, not of its nearest float.
TEST_F(SettingsTest, RangesHoldForTheNumberAsWritten) {
    // The float nearest to 0.99999999 is 1.0, which the range [0, 1) excludes. The number as
    // written is allowed, so it must load, but the stored float has to stay just below 1.
    std::ofstream(path) << R"({"tiltSensitivity": 10, "tiltDeadZone": 0.99999999})";
    game::Settings s = game::LoadSettings(path.string());
    EXPECT_EQ(s.tiltSensitivity, 10.0f);
    EXPECT_LT(s.tiltDeadZone, 1.0f) << "the dead zone stays inside its range as a float";
    EXPECT_GT(s.tiltDeadZone, 0.9999f);
    // The same at the other end: 1e-300 is far below the smallest float and would turn into 0,
    // which (0, 10] excludes. The dead zone of 0 is allowed, because its range includes that end.
    std::ofstream(path) << R"({"tiltSensitivity": 1e-300, "tiltDeadZone": 0})";
    s = game::LoadSettings(path.string());
    EXPECT_GT(s.tiltSensitivity, 0.0f) << "the sensitivity stays inside its range as a float";
    EXPECT_EQ(s.tiltDeadZone, 0.0f);

    struct Case { const char* text; const char* message; };
    // The reverse situation: these numbers would pass if they were rounded first. 10.0000001
    // becomes 10 as a float, and -1e-300 becomes a zero, yet both are refused because the check
    // sees the number as written.
    const Case cases[] = {
        {R"({"tiltSensitivity": 10.0000001})", "settings.json: tiltSensitivity: must lie in (0, 10], found 10.0000001"},
        {R"({"tiltSensitivity": 0})", "settings.json: tiltSensitivity: must lie in (0, 10], found 0"},
        {R"({"tiltSensitivity": -1e-300})", "settings.json: tiltSensitivity: must lie in (0, 10], found -1e-300"},
        {R"({"tiltDeadZone": 1})", "settings.json: tiltDeadZone: must lie in [0, 1), found 1"},
        {R"({"tiltDeadZone": -1e-300})", "settings.json: tiltDeadZone: must lie in [0, 1), found -1e-300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Error(c.text), c.message);
    }
}

TEST_F(SettingsTest, TextsHoldAtMost256Bytes) {
    const std::string atLimit = "https://" + std::string(248, 'a');
    std::ofstream(path) << R"({"analyticsEndpoint": ")" << atLimit << R"("})";
    EXPECT_EQ(game::LoadSettings(path.string()).analyticsEndpoint, atLimit);
    const std::string refused = Error(R"({"analyticsEndpoint": "https://)" + std::string(300, 'a') + R"("})");
    EXPECT_EQ(refused.rfind("settings.json: analyticsEndpoint: must have at most 256 bytes", 0), 0u) << refused;
}

TEST_F(SettingsTest, MistakesNameTheField) {
    struct Case { const char* text; const char* message; };
    // Covers one kind of mistake per entry: wrong type, out of range, unknown word, unknown name
    // and broken JSON. Nested fields are named by their full path, such as ads.admob or
    // keys[0].action, and words are matched with their case, so "On" is refused.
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
        {"{\"ads\": true}", "settings.json: ads: must be an object, found true"},
        {"{\"reachability\": \"On\"}", "settings.json: reachability: must be \"detect\", \"on\" or \"off\", found \"On\""},
        {"{\"reachability\": true}", "settings.json: reachability: must be"},
        {"{\"ads\": {\"houseAds\": \"no\"}}", "settings.json: ads.houseAds: must be true or false"},
        {"{\"ads\": {\"admob\": \"always\"}}",
         "settings.json: ads.admob: must be \"fills\", \"never_fills\", \"fails_to_load\" or \"slow_to_load\", found \"always\""},
        {"{\"ads\": {\"cobalt\": 1}}", "settings.json: ads.cobalt: must be"},
        {"{\"ads\": {\"unity\": \"fills\"}}", "settings.json: ads.unity: unknown ad setting"},
        {"{\"vsync\": tru", "settings.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A prefix comparison. The second call to Error runs only when the check fails, to print
        // the message that was received.
        EXPECT_EQ(Error(c.text).rfind(c.message, 0), 0u) << Error(c.text);
    }
}

// Values that once slipped through: converted, wrapped, rounded or crashing
// the reader. Every message names the field and quotes at most a short excerpt.
TEST_F(SettingsTest, HostileValuesAreRefusedWithShortMessages) {
    // Properly closed brackets, 100000 deep, so the text is refused for its nesting and not for a
    // syntax error. A reader that recursed once per level could run out of stack on it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string longName(5000, 'k');
    struct Case { std::string text; std::string message; };
    // 4294968576 is 2^32 + 1280 and would pass as 1280 if cut to 32 bits; 18446744073709551615 is
    // 2^64 - 1, which reads as -1 in a signed type. 1e400 is too large even for a double, while
    // 1e39 fits a double but not a float. For texts there are two limits: 300 bytes break the
    // field's limit of 256, and 5000 bytes already break the reader's limit of 4096.
    const Case cases[] = {
        {"{\"windowWidth\": 4294968576}", "settings.json: windowWidth: 4294968576 is outside 320 … 7680"},
        {"{\"windowWidth\": 18446744073709551615}", "settings.json: windowWidth: 18446744073709551615 is outside"},
        {"{\"windowWidth\": 1280.9}", "settings.json: windowWidth: must be a whole number, found 1280.9"},
        {"{\"windowHeight\": 1e3}", "settings.json: windowHeight: must be a whole number"},
        {"{\"tiltSensitivity\": true}", "settings.json: tiltSensitivity: must be a number, found boolean"},
        {"{\"tiltSensitivity\": 1e400}", "settings.json: tiltSensitivity: number 1e400 is too large"},
        {"{\"tiltDeadZone\": 1e39}", "settings.json: tiltDeadZone: 1e+39 is outside"},
        {"{\"fullscreen\": 0}", "settings.json: fullscreen: must be true or false, found 0"},
        {"{\"keys\": " + deep + "}", "settings.json: keys[0][0][0]"},
        {"{\"volume\": " + deep + "}", "settings.json: volume[0][0][0]"},
        {"{\"vsync\": true, \"vsync\": false}", "settings.json: vsync: given twice"},
        {"{\"keys\": [{\"action\": \"brake\", \"key\": \"x\", \"repeat\": 3}]}",
         "settings.json: keys[0].repeat: unknown field"},
        {"{\"keys\": [{\"action\": \"brake\", \"key\": \"" + std::string(65, 'x') + "\"}]}",
         "settings.json: keys[0].key: must have at most 64 bytes"},
        {"{\"controlMode\": \"" + longName + "\"}", "settings.json: controlMode: a text of 5000 bytes is longer than 4096"},
        {"{\"controlMode\": \"" + longName.substr(0, 300) + "\"}", "settings.json: controlMode: must have at most 256 bytes"},
        {"{\"" + longName + "\": 1}", "settings.json: (top level): a key of 5000 bytes is longer than 4096"},
        {"{\"keys\": [" + std::string(1000, ' ') + "{}" + "]}", "settings.json: keys[0]: must be {\"action\""},
        {"{\"vsync\": true}" + std::string(2 << 20, ' '), "settings.json: (top level): larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string error = Error(c.text);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error.substr(0, 300);
        // Bounds the whole message, so a value or key of thousands of bytes cannot be copied into
        // it. The failure output is cut to 300 bytes for the same reason.
        EXPECT_LE(error.size(), 200u) << error.substr(0, 300);
    }
}

}  // namespace
