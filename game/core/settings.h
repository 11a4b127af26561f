#pragma once
// Player settings kept in <data dir>/settings.json: window, control scheme,
// key bindings and tilt response. A missing file means the defaults; a file
// that is not valid stops the game with a message naming the field
// (DataError), so a typo never turns into a silent default: an unknown field,
// a value of the wrong kind (1280.9 for a width, true for a number) or out of
// its range is refused, never rounded, wrapped or converted.

#include <game/core/control_mode.h>

#include <engine/reachability.h>

#include <cstddef>
#include <string>
#include <vector>

namespace game {

struct KeyBinding {
    std::string action;  ///< "steer_left", "steer_right", "brake", "boost", "strike", "switch_weapon", "pause"
    std::string key;     ///< a key name the window writes ("a", "left", "space", "left shift"; engine/key_names.h)
};

/// How one advertising network's house advertisements answer a load, so a
/// tester can watch each fallback: an advertisement at once, no fill, a load
/// error, or an advertisement after a few seconds.
enum class AdFill { fills, neverFills, failsToLoad, slowToLoad };

/// The house advertisements' behaviour for the three networks.
struct AdSettings {
    /// False switches them off: every network then never fills.
    bool houseAds = true;
    AdFill ironSource = AdFill::fills;
    AdFill admob = AdFill::fills;
    AdFill cobalt = AdFill::fills;
};

/// Every field's bounds; the file itself is read within those of game/core/json_reader.h.
struct Settings {
    static constexpr size_t kMaxKeys = 64;      ///< bindings in `keys`
    static constexpr size_t kMaxKeyName = 64;   ///< bytes of one key name
    static constexpr size_t kMaxText = 256;     ///< bytes of any other text, the analytics address included
    int windowWidth = 1280;                     ///< pixels, 320 … 7680
    int windowHeight = 720;                     ///< pixels, 240 … 4320
    bool fullscreen = false;
    /// The file names `fullscreen`: the player's choice wins over the first
    /// start's switch to full screen.
    bool fullscreenChosen = false;
    bool vsync = true;
    /// Draws through OpenGL ES 3.0 (the phone's renderer) instead of desktop OpenGL.
    bool gles = false;
    /// Scheme of the player bike; touch has the always-on throttle.
    ControlMode controlMode = ControlMode::touch;
    /// Tilt multiplier applied to keyboard, stick and sensor tilt, (0, 10].
    float tiltSensitivity = 1.0f;
    /// Tilt below this (0 … 1) counts as none.
    float tiltDeadZone = 0.08f;
    std::vector<KeyBinding> keys = DefaultKeys();
    /// Where analytics events are uploaded: an "https://" address, or "http://"
    /// for a server on this machine (127.0.0.1, localhost); empty for no upload.
    std::string analyticsEndpoint;
    /// "ads": {"houseAds": bool, "ironSource" | "admob" | "cobalt": "fills" |
    /// "never_fills" | "fails_to_load" | "slow_to_load"}.
    AdSettings ads;
    /// "reachability": "detect" (ask the machine's network interfaces), "on"
    /// or "off" (play offline: no configuration document is fetched).
    engine::ReachabilitySetting reachability = engine::ReachabilitySetting::Detect;

    static std::vector<KeyBinding> DefaultKeys();
};

/// Reads `path`; the defaults when the file does not exist. Throws DataError.
Settings LoadSettings(const std::string& path);
/// Writes `settings` to `path` as JSON; false when the file cannot be written.
bool SaveSettings(const Settings& settings, const std::string& path);

}  // namespace game
