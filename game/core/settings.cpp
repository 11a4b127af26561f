#include <game/core/settings.h>

#include <game/scenes/data.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace game {

namespace {

using nlohmann::json;

const std::set<std::string>& Actions() {
    static const std::set<std::string> actions{"steer_left", "steer_right", "brake", "boost", "strike",
                                               "switch_weapon", "pause"};
    return actions;
}

[[noreturn]] void Fail(const std::string& field, const std::string& problem) {
    throw DataError("settings.json: " + field + ": " + problem);
}

template <class T> T Get(const json& j, const char* key, T fallback, const char* kind) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        Fail(key, std::string("must be ") + kind + ", found " + it->dump());
    }
}

}  // namespace

std::vector<KeyBinding> Settings::DefaultKeys() {
    return {{"steer_left", "a"},    {"steer_left", "left"}, {"steer_right", "d"},         {"steer_right", "right"},
            {"brake", "s"},         {"brake", "down"},      {"boost", "w"},               {"boost", "up"},
            {"boost", "left shift"}, {"strike", "space"},   {"switch_weapon", "q"},       {"pause", "escape"}};
}

Settings LoadSettings(const std::string& path) {
    Settings s;
    std::ifstream in(path);
    if (!in) {
        if (std::filesystem::exists(path)) throw DataError("settings.json: cannot read " + path);
        return s;
    }
    json j;
    try {
        j = json::parse(in);
    } catch (const json::parse_error& e) {
        throw DataError("settings.json: not valid JSON: " + std::string(e.what()));
    }
    if (!j.is_object()) Fail("(top level)", "must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!std::set<std::string>{"windowWidth", "windowHeight", "fullscreen", "vsync", "controlMode",
                                   "tiltSensitivity", "tiltDeadZone", "keys", "analyticsEndpoint"}
                 .count(it.key()))
            Fail(it.key(), "unknown setting");

    s.windowWidth = Get(j, "windowWidth", s.windowWidth, "a whole number");
    s.windowHeight = Get(j, "windowHeight", s.windowHeight, "a whole number");
    if (s.windowWidth < 320 || s.windowWidth > 7680) Fail("windowWidth", std::to_string(s.windowWidth) + " is outside 320 … 7680");
    if (s.windowHeight < 240 || s.windowHeight > 4320) Fail("windowHeight", std::to_string(s.windowHeight) + " is outside 240 … 4320");
    s.fullscreen = Get(j, "fullscreen", s.fullscreen, "true or false");
    s.vsync = Get(j, "vsync", s.vsync, "true or false");
    std::string mode = Get<std::string>(j, "controlMode", s.controlMode == ControlMode::touch ? "touch" : "simple", "a text");
    if (mode == "touch") s.controlMode = ControlMode::touch;
    else if (mode == "simple") s.controlMode = ControlMode::simple;
    else Fail("controlMode", "must be \"touch\" or \"simple\", found \"" + mode + "\"");
    s.tiltSensitivity = Get(j, "tiltSensitivity", s.tiltSensitivity, "a number");
    if (!(s.tiltSensitivity > 0 && s.tiltSensitivity <= 10)) Fail("tiltSensitivity", "must lie in (0, 10]");
    s.tiltDeadZone = Get(j, "tiltDeadZone", s.tiltDeadZone, "a number");
    if (!(s.tiltDeadZone >= 0 && s.tiltDeadZone < 1)) Fail("tiltDeadZone", "must lie in [0, 1)");
    if (auto it = j.find("keys"); it != j.end()) {
        if (!it->is_array()) Fail("keys", "must be a list of {\"action\", \"key\"}");
        s.keys.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const json& k = (*it)[i];
            std::string field = "keys[" + std::to_string(i) + "]";
            if (!k.is_object() || !k.contains("action") || !k.contains("key") || !k["action"].is_string() ||
                !k["key"].is_string())
                Fail(field, "must be {\"action\": text, \"key\": text}");
            KeyBinding b{k["action"].get<std::string>(), k["key"].get<std::string>()};
            if (!Actions().count(b.action)) Fail(field + ".action", "unknown action \"" + b.action + "\"");
            if (b.key.empty()) Fail(field + ".key", "must not be empty");
            s.keys.push_back(std::move(b));
        }
    }
    s.analyticsEndpoint = Get<std::string>(j, "analyticsEndpoint", s.analyticsEndpoint, "a text");
    if (!s.analyticsEndpoint.empty()) {
        const std::string& url = s.analyticsEndpoint;
        // Events leave the machine only encrypted; plain HTTP only to this machine.
        const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
        bool local = false;
        for (const char* prefix : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
            const std::string p = prefix;
            local = local || (url.rfind(p, 0) == 0 && (url.size() == p.size() || url[p.size()] == ':' ||
                                                       url[p.size()] == '/'));
        }
        if (!https && !local)
            Fail("analyticsEndpoint", "must be an https:// address (http:// only to 127.0.0.1 or localhost), found \"" +
                                          url + "\"");
        for (unsigned char c : url)
            if (c <= 0x20 || c == 0x7f) Fail("analyticsEndpoint", "must not hold spaces or control characters");
    }
    return s;
}

bool SaveSettings(const Settings& s, const std::string& path) {
    json keys = json::array();
    for (const KeyBinding& k : s.keys) keys.push_back({{"action", k.action}, {"key", k.key}});
    json j = {{"windowWidth", s.windowWidth},   {"windowHeight", s.windowHeight},
              {"fullscreen", s.fullscreen},     {"vsync", s.vsync},
              {"controlMode", s.controlMode == ControlMode::touch ? "touch" : "simple"},
              {"tiltSensitivity", s.tiltSensitivity}, {"tiltDeadZone", s.tiltDeadZone},
              {"keys", keys}, {"analyticsEndpoint", s.analyticsEndpoint}};
    // Write a side file first so a crash mid-write never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << j.dump(2) << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace game
