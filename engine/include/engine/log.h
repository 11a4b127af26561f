#pragma once
// The diagnostic log: debug and error lines to <data dir>/game.log and stderr.
// Game code writes the lines its text quotes through LogDebug / LogError.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error, Off };

/// Parses "debug", "info", "warn", "error" or "off"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);
/// Starts the log; `filePath` may be empty (stderr only). The file is started
/// empty, except when it is the file already in use. Safe to call again. Until
/// the first call, lines of level info and above go to stderr.
void InitLog(const std::string& filePath, LogLevel level);
/// Writes one line when `level` passes the log's level; every LogCapture gets it anyway.
void LogLine(LogLevel level, std::string_view line);

/// LogLine with a fmt format string, at the level the name says.
template <class... A> void LogDebug(fmt::format_string<A...> f, A&&... args) {
    LogLine(LogLevel::Debug, fmt::format(f, std::forward<A>(args)...));
}
template <class... A> void LogInfo(fmt::format_string<A...> f, A&&... args) {
    LogLine(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A> void LogWarn(fmt::format_string<A...> f, A&&... args) {
    LogLine(LogLevel::Warn, fmt::format(f, std::forward<A>(args)...));
}
template <class... A> void LogError(fmt::format_string<A...> f, A&&... args) {
    LogLine(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

/// Keeps every line logged while it lives, whatever the level, for tests.
/// Captures may nest; all are used on the main thread only.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// The lines as logged, without time stamp or level.
    const std::vector<std::string>& Lines() const { return lines_; }
    /// True when some line contains `text`.
    bool Contains(std::string_view text) const;
    /// Number of lines that contain `text`.
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    friend void LogLine(LogLevel, std::string_view);
    std::vector<std::string> lines_;
};

}  // namespace engine
