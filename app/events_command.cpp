/*
 * Makes sure the folder and the events file exist, reads the stored events into memory, then
 * prints those of one session or of all, a line each.
 */
#include "events_command.h"

#include "data_dir.h"

#include <game/services/local_analytics.h>

#include <fmt/format.h>

#include <ctime>
#include <ostream>

namespace app {

namespace {

// Splits milliseconds since 1970 into whole seconds and a remainder padded to three digits: 61005
// gives 61 s and 5 ms, printed as 1970-01-01T00:01:01.005Z.
std::string FormatTime(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", text, ms % 1000);
}

}  // namespace

int RunEventsCommand(const EventsCommand& command, std::ostream& out, std::ostream& err) {
    const std::string path = AnalyticsPath(command.dataDir);
    std::string error;
    // Reading makes nothing: a mistyped folder is an error, not one without events.
    if (!FindDataFile(command.dataDir, path, error)) {
        err << "events: " << error << "\n";
        return kExitFailure;
    }
    std::vector<game::services::StoredEvent> events;
    if (!game::services::ReadEvents(path, "", events, error)) {
        err << "events: " << path << ": " << error << "\n";
        return kExitFailure;
    }
    // The latest session is the one of the newest event.
    const std::string latest = events.empty() ? "" : events.back().session;
    // Filtering waits until everything is read, since the session to keep is known only from the
    // last event.
    for (const auto& event : events) {
        if (!command.allSessions && event.session != latest) continue;
        out << FormatTime(event.wallMs) << '\t' << event.session << '\t' << event.name << '\n';
    }
    return kExitOk;
}

}  // namespace app
