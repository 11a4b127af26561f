/*
 * Loads the player's settings from JSON and writes them back. LoadSettings starts from the
 * defaults in Settings and overwrites just the fields the file names, with ReadAds handling the
 * nested advertisement part; a refused value ends the load through JsonReader::Fail, so no
 * half-read settings are returned. SaveSettings writes the names that LoadSettings knows, so a new
 * field has to be added to the list of known names, to the reading code and to the writing code
 * together.
 */
#include <game/core/settings.h>

#include <game/core/json_reader.h>

#include <engine/key_names.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

namespace game {

namespace {

using nlohmann::json;

// The names a binding in the file may use. DefaultKeys does not pass through this check, so a
// renamed action must be changed in both places.
const std::set<std::string>& Actions() {
    static const std::set<std::string> actions{"steer_left", "steer_right", "brake", "boost", "strike",
                                               "switch_weapon", "pause"};
    return actions;
}

// Pairs each value with its word in the file. ReadAds searches it by word and AdFillName by value,
// so one new row serves both reading and writing; the words in ReadAds's error text are listed
// separately.
constexpr std::pair<AdFill, const char*> kAdFills[] = {{AdFill::fills, "fills"},
                                                       {AdFill::neverFills, "never_fills"},
                                                       {AdFill::failsToLoad, "fails_to_load"},
                                                       {AdFill::slowToLoad, "slow_to_load"}};

const char* AdFillName(AdFill fill) {
    for (const auto& [value, name] : kAdFills)
        if (value == fill) return name;
    return "fills";
}

AdSettings ReadAds(const JsonReader& r, const json& v) {
    AdSettings ads;
    if (!v.is_object()) r.Fail("ads", "must be an object, found " + JsonReader::Describe(v));
    r.OnlyKnown(v, "ads", {"houseAds", "ironSource", "admob", "cobalt"}, "unknown ad setting");
    if (const json* h = r.Optional(v, "houseAds")) ads.houseAds = r.Bool(*h, "ads.houseAds");
    // Each key is paired with a pointer to the field it fills, so the three networks share one
    // check. An absent key leaves its field at the default.
    for (auto [key, field] : {std::pair{"ironSource", &ads.ironSource}, std::pair{"admob", &ads.admob},
                              std::pair{"cobalt", &ads.cobalt}}) {
        const json* f = r.Optional(v, key);
        if (!f) continue;
        const std::string where = std::string("ads.") + key;
        const std::string text = r.Text(*f, where);
        bool known = false;
        for (const auto& [value, name] : kAdFills)
            if (text == name) *field = value, known = true;
        if (!known)
            r.Fail(where, "must be \"fills\", \"never_fills\", \"fails_to_load\" or \"slow_to_load\", found " +
                              JsonReader::Describe(*f));
    }
    return ads;
}

}  // namespace

// An action may appear several times, once for each of its keys: boost has w, up and left shift.
std::vector<KeyBinding> Settings::DefaultKeys() {
    return {{"steer_left", "a"},    {"steer_left", "left"}, {"steer_right", "d"},         {"steer_right", "right"},
            {"brake", "s"},         {"brake", "down"},      {"boost", "w"},               {"boost", "up"},
            {"boost", "left shift"}, {"strike", "space"},   {"switch_weapon", "q"},       {"pause", "escape"}};
}

Settings LoadSettings(const std::string& path) {
    Settings s;
    if (!std::filesystem::exists(path)) return s;
    const JsonReader r(ReadDataFile(path, "settings.json"), "settings.json");
    const json& j = r.Root();
    // Runs before any field is read, so a misspelt name such as "vsynch" is reported instead of
    // leaving vsync at its default.
    r.OnlyKnown(j, "", {"windowWidth", "windowHeight", "fullscreen", "vsync", "gles", "controlMode", "tiltSensitivity",
                        "tiltDeadZone", "keys", "analyticsEndpoint", "ads", "reachability"},
                "unknown setting");

    if (const json* v = r.Optional(j, "windowWidth")) s.windowWidth = r.Int(*v, "windowWidth", 320, 7680);
    if (const json* v = r.Optional(j, "windowHeight")) s.windowHeight = r.Int(*v, "windowHeight", 240, 4320);
    if (const json* v = r.Optional(j, "fullscreen")) {
        s.fullscreen = r.Bool(*v, "fullscreen");
        // Set even when the value is false: false is also the default, so the value alone could
        // not show that the file named it.
        s.fullscreenChosen = true;
    }
    if (const json* v = r.Optional(j, "vsync")) s.vsync = r.Bool(*v, "vsync");
    if (const json* v = r.Optional(j, "gles")) s.gles = r.Bool(*v, "gles");
    if (const json* v = r.Optional(j, "controlMode")) {
        const std::string mode = r.Text(*v, "controlMode");
        if (mode == "touch") s.controlMode = ControlMode::touch;
        else if (mode == "simple") s.controlMode = ControlMode::simple;
        else r.Fail("controlMode", "must be \"touch\" or \"simple\", found " + JsonReader::Describe(*v));
    }
    // Both ranges are checked on the number as written. One just inside an
    // open end may round onto that end as a float (0.99999999 becomes 1), so
    // it is kept as the nearest float inside instead.
    if (const json* v = r.Optional(j, "tiltSensitivity")) {
        const double d = r.NumberAsWritten(*v, "tiltSensitivity");
        // Written as a negated range, so a NaN, which fails every comparison, would be refused
        // too.
        if (!(d > 0 && d <= 10)) r.Fail("tiltSensitivity", "must lie in (0, 10], found " + JsonReader::Describe(*v));
        // A tiny positive number such as 1e-50 becomes 0 as a float; the smallest positive float
        // then takes its place.
        s.tiltSensitivity = std::max(static_cast<float>(d), std::numeric_limits<float>::denorm_min());
    }
    if (const json* v = r.Optional(j, "tiltDeadZone")) {
        const double d = r.NumberAsWritten(*v, "tiltDeadZone");
        if (!(d >= 0 && d < 1)) r.Fail("tiltDeadZone", "must lie in [0, 1), found " + JsonReader::Describe(*v));
        // nextafter gives the largest float below 1, about 0.99999994.
        s.tiltDeadZone = std::min(static_cast<float>(d), std::nextafter(1.0f, 0.0f));
    }
    if (const json* v = r.Optional(j, "keys")) {
        if (!v->is_array()) r.Fail("keys", "must be a list of {\"action\", \"key\"}");
        r.Array(*v, "keys", Settings::kMaxKeys);
        // The file's list replaces the defaults as a whole instead of adding to them, so an empty
        // list leaves no bindings.
        s.keys.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            const json& k = (*v)[i];
            const std::string field = JsonReader::Index("keys", i);
            // The order matters: contains is tested before the const operator[], whose behaviour
            // is undefined for a missing key.
            if (!k.is_object() || !k.contains("action") || !k.contains("key") || !k["action"].is_string() ||
                !k["key"].is_string())
                r.Fail(field, "must be {\"action\": text, \"key\": text}");
            r.OnlyKnown(k, field, {"action", "key"});
            KeyBinding b{r.Text(k["action"], field + ".action"), r.Text(k["key"], field + ".key", Settings::kMaxKeyName)};
            if (!Actions().count(b.action)) r.Fail(field + ".action", "unknown action " + JsonReader::Describe(k["action"]));
            if (b.key.empty()) r.Fail(field + ".key", "must not be empty");
            // A binding replaces the defaults, so a name no key has would leave the action with no key at all.
            if (!engine::IsKeyName(b.key)) r.Fail(field + ".key", "unknown key " + JsonReader::Describe(k["key"]));
            s.keys.push_back(std::move(b));
        }
    }
    if (const json* v = r.Optional(j, "analyticsEndpoint")) {
        s.analyticsEndpoint = r.Text(*v, "analyticsEndpoint", Settings::kMaxText);
        const std::string& url = s.analyticsEndpoint;
        // Events leave the machine only encrypted; plain HTTP only to this machine.
        const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
        bool local = false;
        for (const char* prefix : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
            const std::string p = prefix;
            local = local || (url.rfind(p, 0) == 0 && (url.size() == p.size() || url[p.size()] == ':' ||
                                                       url[p.size()] == '/'));
        }
        for (unsigned char c : url)
            if (c <= 0x20 || c == 0x7f) r.Fail("analyticsEndpoint", "must not hold spaces or control characters");
        // An empty address passes, as it means no upload.
        if (!url.empty() && !https && !local)
            r.Fail("analyticsEndpoint", "must be an https:// address (http:// only to 127.0.0.1 or localhost), found " +
                                            JsonReader::Describe(*v));
    }
    if (const json* v = r.Optional(j, "ads")) s.ads = ReadAds(r, *v);
    if (const json* v = r.Optional(j, "reachability")) {
        const std::optional<engine::ReachabilitySetting> setting =
            engine::ParseReachabilitySetting(r.Text(*v, "reachability", 16));
        if (!setting) r.Fail("reachability", "must be \"detect\", \"on\" or \"off\", found " + JsonReader::Describe(*v));
        s.reachability = *setting;
    }
    return s;
}

bool SaveSettings(const Settings& s, const std::string& path) {
    // Made an array from the start: with no bindings, a plain json would be written as null, which
    // is not the list LoadSettings asks for.
    json keys = json::array();
    for (const KeyBinding& k : s.keys) keys.push_back({{"action", k.action}, {"key", k.key}});
    // fullscreenChosen is not written, since loading derives it from the presence of fullscreen.
    // Floats are widened to double, so 0.08f is written as 0.07999999821186066 and turns back into
    // the same float on loading.
    json j = {{"windowWidth", s.windowWidth},   {"windowHeight", s.windowHeight},
              {"fullscreen", s.fullscreen},     {"vsync", s.vsync},    {"gles", s.gles},
              {"controlMode", s.controlMode == ControlMode::touch ? "touch" : "simple"},
              {"tiltSensitivity", s.tiltSensitivity}, {"tiltDeadZone", s.tiltDeadZone},
              {"keys", keys}, {"analyticsEndpoint", s.analyticsEndpoint},
              {"reachability", engine::ToString(s.reachability)},
              {"ads", {{"houseAds", s.ads.houseAds}, {"ironSource", AdFillName(s.ads.ironSource)},
                       {"admob", AdFillName(s.ads.admob)}, {"cobalt", AdFillName(s.ads.cobalt)}}}};
    // Write a side file first so a crash mid-write never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which on Windows could
        // otherwise fail on the open file.
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << j.dump(2) << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    // Takes the place of an existing file. The error_code form reports a failure as a value
    // instead of throwing, so the caller gets false.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace game
