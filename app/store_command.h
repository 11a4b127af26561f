#pragma once
// `motobrawl store list|get|set`: reads or changes the progress store in the data folder.

#include "cli.h"

#include <iosfwd>

namespace app {

/// Runs `command` on "<data dir>/progress.db"; values go to `out`, problems to `err`.
/// Returns kExitOk, kExitFailure (key absent; folder, store file or commit failed) or kExitUsage (bad int).
int RunStoreCommand(const StoreCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
