#pragma once
// `motobrawl events`: prints the analytics events kept in the data folder.

#include "cli.h"

#include <iosfwd>

namespace app {

/// Prints the events of "<data dir>/analytics.db" as `time<TAB>session<TAB>name`,
/// oldest first, the time in UTC (ISO 8601, milliseconds). Returns kExitOk
/// (also for no events), or kExitFailure when the file cannot be read.
int RunEventsCommand(const EventsCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
