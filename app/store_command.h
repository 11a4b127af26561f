#pragma once
// `motobrawl store list|get|set`: reads or changes the progress store in the data folder.

#include "cli.h"

#include <iosfwd>

namespace app {

/// Runs `command` on "<data dir>/progress.db"; values go to `out`, problems to `err`.
/// `list` prints `key<TAB>int|text<TAB>value` lines, a tab, newline, carriage
/// return or backslash in a key or text written as \t, \n, \r, \\; `get` prints
/// the value as stored. `list` and `get` only read: they create nothing and open
/// the file read-only. `set` creates the folder and the file when missing.
/// Returns kExitOk, kExitFailure (key absent; folder or store file missing or
/// unreadable; commit failed) or kExitUsage (empty key, a control character in
/// the key or text, bad int).
int RunStoreCommand(const StoreCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
