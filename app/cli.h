#pragma once
// The motobrawl command line: a game run (windowed or headless) or a
// progress-store subcommand.

#include <engine/log.h>
#include <engine/reachability.h>

#include <iosfwd>
#include <optional>
#include <string>

namespace app {

/// Exit statuses of the motobrawl executable.
enum ExitStatus : int {
    kExitOk = 0,
    /// A run that could not go on: a broken level with no menu to return to, a file that failed.
    kExitFailure = 1,
    /// Bad command line, bad scene data, bad script, unknown scene: nothing was run.
    kExitUsage = 2,
    /// A script's `expect` did not hold.
    kExitExpectationFailed = 3,
};

/// How one game run goes.
struct RunOptions {
    /// No window and no audio; frames run back to back at `frameTime`.
    bool headless = false;
    /// Folder of the progress store and the log; created when missing.
    std::string dataDir;
    /// Folder of the scene data files.
    std::string assetDir;
    /// Scene loaded first; empty for the boot scene (build position 0).
    std::string scene;
    /// Stored as "SelectedLevel" before the run when 1 or more; 0 leaves the store alone.
    int level = 0;
    /// The run ends after this many real seconds; negative for no limit.
    double seconds = -1;
    /// The run ends after this many frames; negative for no limit.
    long long frames = -1;
    /// Real seconds per headless frame.
    float frameTime = 1.0f / 60.0f;
    /// Timed actions file; empty for none.
    std::string scriptPath;
    /// The riding bot plays the levels from the first frame.
    bool autoplay = false;
    /// Window only: swaps without waiting for the display, whatever the settings say.
    bool noVsync = false;
    /// Window only: frames per second at most; 0 for the display's refresh (with vsync).
    int maxFps = 0;
    /// Window only: full screen, whatever the settings say.
    bool fullscreen = false;
    /// Window only: a PNG of the last frame rendered when the run ends by a limit
    /// or a script's quit; empty for none.
    std::string screenshotPath;
    engine::LogLevel logLevel = engine::LogLevel::Info;
    /// Whether the network counts as reachable, over settings.json's
    /// "reachability"; none leaves the settings' choice.
    std::optional<engine::ReachabilitySetting> reachability;
    /// At the end of the run, frame figures on stdout (see FrameStats).
    bool stats = false;
    /// Window only: an OpenGL ES 3.0 context and ES shaders, whatever the settings say.
    bool gles = false;
};

enum class StoreAction { List, Get, Set };

/// One `motobrawl store ...` request.
struct StoreCommand {
    StoreAction action = StoreAction::List;
    std::string dataDir;
    std::string key;
    /// "int" or "text", for Set.
    std::string type;
    /// The value as typed, for Set; checked when the command runs.
    std::string value;
};

/// One `motobrawl events ...` request.
struct EventsCommand {
    std::string dataDir;
    /// Every session's events, not only the latest session's.
    bool allSessions = false;
};

/// What the command line asks for.
struct CommandLine {
    /// Set when the process ends at once with this status (help shown, usage error).
    std::optional<int> exitStatus;
    /// Set for `motobrawl store ...`; otherwise `run` holds a game run.
    std::optional<StoreCommand> store;
    /// Set for `motobrawl events ...`.
    std::optional<EventsCommand> events;
    RunOptions run;
};

/// Parses `argv`; help goes to `out`, a usage error (message and usage) to `err`
/// and gives exitStatus kExitUsage. Missing folders get their defaults.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace app
