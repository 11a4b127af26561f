#pragma once
// Timed actions for a run, one a line, read and checked entirely before the
// run starts:
//
//   # comment (whole lines only) and blank lines
//   at <seconds> call <Component>.<operation> [bool|int|float|text argument]
//   at <seconds> tilt <x>              device tilt along x, -1 … 1
//   at <seconds> axis <name> <value>   input axis (Horizontal, Vertical, Steer), -1 … 1
//   at <seconds> key <name> down|up    a key the window writes (engine/key_names.h)
//   at <seconds> expect scene <name>
//   at <seconds> expect active <object name>   an object shown in the hierarchy
//   at <seconds> expect hidden <object name>   no object of that name shown
//   at <seconds> quit
//   at <seconds> press <button object name>   a click, as a player makes it
//   at <seconds> autoplay on|off       the riding bot
//
// Seconds are real (unscaled) seconds since the run started, in file order.
// Numbers are plain decimals ("-3", "0.25": no exponent, inf, nan or hex, at
// most 24 characters): seconds 0 … 86400, float arguments within ±1e6, int
// arguments within the range of an int. A script file holds at most 1 MiB.
// Names are checked and resolved here, once: component types and operations
// in the type registry, axes and keys in the world's input.
//
// A new action is one struct in `Action`, one parse function in script.cpp's
// table and one case where the runner plays it.

#include <engine/object.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class Input;
}

namespace app {

/// Calls `op` on the first live component of `type`, with `arg` of the operation's kind.
struct CallAction {
    const engine::ComponentType* type = nullptr;
    const engine::Operation* op = nullptr;
    engine::Arg arg;
};
/// Sets the device tilt along x (input acceleration x), -1 … 1.
struct TiltAction {
    float x = 0;
};
struct AxisAction {
    int axis = -1;  ///< id in the world's input
    float value = 0;
};
struct KeyAction {
    int key = -1;  ///< id in the world's input
    bool down = false;
};
/// Ends the run with kExitExpectationFailed unless `scene` is the active scene.
struct ExpectSceneAction {
    std::string scene;
};
/// Ends the run with kExitExpectationFailed unless an object named `name`
/// is active in the hierarchy (`shown`), or unless none is (not `shown`).
struct ExpectActiveAction {
    std::string name;
    bool shown = true;
};
/// Ends the run with success.
struct QuitAction {};
/// Clicks the first pressable button on an object named `name`, as a player would.
struct PressAction {
    std::string name;
};
/// Switches the riding bot on or off.
struct AutoplayAction {
    bool on = false;
};

using Action = std::variant<CallAction, TiltAction, AxisAction, KeyAction, ExpectSceneAction, ExpectActiveAction,
                            QuitAction, PressAction, AutoplayAction>;

struct ScriptStep {
    /// Real seconds since the start of the run.
    double at = 0;
    /// 1-based line in the script file, for messages.
    int line = 0;
    Action action;
};

struct Script {
    std::string fileName;
    /// In file order, which is time order.
    std::vector<ScriptStep> steps;
};

/// A parsed script, or the first problem found.
struct ScriptParse {
    Script script;
    /// "<file>:<line>: <problem>", empty when the script is good.
    std::string error;
    bool IsValid() const { return error.empty(); }
};

/// Parses the script `text` named `fileName` in messages. Component types come
/// from engine::TypeRegistry (register them first); axis and key ids from `input`,
/// which must be the input of the world the script plays in.
ScriptParse ParseScript(std::string_view text, std::string_view fileName, engine::Input& input);

/// Reads and parses the script file at `path`; a file over 1 MiB is refused unread.
ScriptParse LoadScriptFile(const std::string& path, engine::Input& input);

}  // namespace app
