#pragma once
// `motobrawl events`: prints the analytics events kept in the data folder.

#include "cli.h"

#include <iosfwd>

namespace app {

/// Prints the events of "<data dir>/analytics.db" as `time<TAB>session<TAB>name`,
/// oldest first, the time in UTC (ISO 8601, milliseconds), reading the file
/// read-only and creating nothing. Returns kExitOk (also for no events), or
/// kExitFailure when the folder or the file is missing or cannot be read.
int RunEventsCommand(const EventsCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
