// The diagnostic log on spdlog: one logger, to stderr and optionally a file.
// Every line is flushed at once so the file is complete when the game dies.

#include <engine/log.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";

// Off leaves the switch by its break and shares the last return, so a value outside the enum also
// gives off.
spdlog::level::level_enum ToSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: break;
    }
    return spdlog::level::off;
}

// filePath is the last log file that was opened, or empty when there is none. The captures are not
// owned: each adds itself on construction and removes itself on destruction.
struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::string filePath;
    std::vector<LogCapture*> captures;
};

std::shared_ptr<spdlog::logger> MakeLogger(std::vector<spdlog::sink_ptr> sinks, LogLevel level) {
    // Not registered with spdlog's registry: the game owns its one logger and
    // re-creating it must not clash with a name already taken.
    auto logger = std::make_shared<spdlog::logger>("motobrawl", sinks.begin(), sinks.end());
    logger->set_pattern(kPattern);
    logger->set_level(ToSpdlog(level));
    logger->flush_on(spdlog::level::trace);
    return logger;
}

// Built on the first call, so lines logged before InitLog go to stderr at Info level.
LogState& State() {
    static LogState state{MakeLogger({std::make_shared<spdlog::sinks::stderr_sink_mt>()}, LogLevel::Info), {}, {}};
    return state;
}

}  // namespace

// The match is exact and case-sensitive: "warn" sets out, "WARN" returns false and leaves out as
// it was.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warn", LogLevel::Warn},
        {"error", LogLevel::Error}, {"off", LogLevel::Off},
    };
    for (auto [name, level] : kNames) {
        if (text == name) {
            out = level;
            return true;
        }
    }
    return false;
}

void InitLog(const std::string& filePath, LogLevel level) {
    LogState& state = State();
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_sink_mt>()};
    std::string fileError;
    if (!filePath.empty()) {
        try {
            // Compared with the path still stored from the previous call: opening a.log first
            // starts it empty, opening a.log again appends, and going to b.log and back empties
            // a.log once more.
            bool truncate = filePath != state.filePath;
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath, truncate));
        } catch (const spdlog::spdlog_ex& e) {
            fileError = e.what();
        }
    }
    state.logger = MakeLogger(std::move(sinks), level);
    // A failed open stores an empty path, so a later successful try at the same file starts it
    // afresh.
    state.filePath = fileError.empty() ? filePath : std::string();
    if (!fileError.empty()) LogError("log file {} cannot be written ({}); logging to stderr only", filePath, fileError);
}

// Captures receive each line whatever its level, even one the logger filters out.
void LogLine(LogLevel level, std::string_view line) {
    LogState& state = State();
    for (LogCapture* capture : state.captures) capture->lines_.emplace_back(line);
    // spdlog ranks off above the other levels, so a message sent with it would pass the filter;
    // hence the test.
    if (level != LogLevel::Off) state.logger->log(ToSpdlog(level), spdlog::string_view_t(line.data(), line.size()));
}

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one. An empty text matches
// every line.
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
        [text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

}  // namespace engine
