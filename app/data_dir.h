#pragma once
// Where the game keeps its files between runs: the progress store, the
// player's settings and the log.

#include <string>

namespace app {

/// "$XDG_DATA_HOME/motobrawl" when `xdgDataHome` is an absolute path, else
/// "<home>/.local/share/motobrawl"; either argument may be null.
std::string DefaultDataDir(const char* xdgDataHome, const char* home);
/// The same, from this process's environment (the password entry when HOME is unset).
std::string DefaultDataDir();

/// Creates `dir` and its parents when missing; false with `error` set when that fails.
bool CreateDataDir(const std::string& dir, std::string& error);
/// For a command that only reads `file` in `dir`, which must make nothing: false
/// with `error` set when the folder or the file is missing (a mistyped folder
/// is not an empty one).
bool FindDataFile(const std::string& dir, const std::string& file, std::string& error);

/// The progress store file in `dataDir`.
std::string ProgressStorePath(const std::string& dataDir);
/// The player's settings file in `dataDir`.
std::string SettingsPath(const std::string& dataDir);
/// The diagnostic log file in `dataDir`.
std::string LogFilePath(const std::string& dataDir);
/// The analytics events file, and the local game-services state, in `dataDir`.
std::string AnalyticsPath(const std::string& dataDir);
std::string GameServicesPath(const std::string& dataDir);

}  // namespace app
