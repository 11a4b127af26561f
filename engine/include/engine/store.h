#pragma once
// The progress store: a flat key-value store of 32-bit integers and texts kept
// in a SQLite file. Every read sees the latest write at once; the writes of a
// frame are committed to the file in one transaction when the frame ends.
//
// A file that is not a readable database, fails SQLite's integrity check or
// holds any other tables than the store's own is moved aside (renamed with a
// time stamp, never deleted) and a fresh store starts. When a commit fails
// (disk full, read-only) the error is logged, the values stay in memory and
// the commit is tried again at the next frame's end; SaveError() tells why.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// The integers a key may hold, both ends included.
struct IntRange {
    int32_t min = INT32_MIN;
    int32_t max = INT32_MAX;
};

/// `a + b`, held at the 32-bit limits instead of wrapping around.
int32_t SaturatingAdd(int32_t a, int32_t b);

/// Moves the broken SQLite file at `path` and its journal to
/// "<path>.corrupt-YYYYMMDD-HHMMSS" (local time; "-N" added when that name is
/// taken); never replaces an existing file. Returns the new name, or an empty
/// string with `error` set when the file stays put. A journal that could not
/// follow leaves the new name returned and `error` set.
std::string MoveAside(const std::string& path, std::string& error);

/// The SQLite URI that opens the database file at `path` only to read it
/// (with SQLITE_OPEN_READONLY | SQLITE_OPEN_URI), creating nothing beside it,
/// also in a folder that refuses writes.
std::string ReadOnlyDatabaseUri(const std::string& path);

/// How a Store uses its file.
enum class StoreAccess {
    /// Creates a missing file, moves a broken one aside and commits the changes.
    ReadWrite,
    /// Reads the file that is there and changes nothing on the disk: a missing
    /// or broken file is only reported, and Commit() always fails.
    ReadOnly,
};

/// Keys are compared exactly (byte for byte, letter case included); each key
/// holds one value, an integer or a text. Keys are never deleted.
class Store {
public:
    /// Opens (or creates) the store file at `path` and loads all its values;
    /// never throws for bad files. A file that is not a readable database is
    /// renamed to "<path>.corrupt-YYYYMMDD-HHMMSS" (local time; "-N" added when
    /// that name is taken), its side files with it, and the store starts empty.
    /// A file that cannot be opened for writing (a folder that refuses
    /// writes, a full disk) is read if it can be, and the store keeps its
    /// changes in memory: Commit() returns false and tries to open the file
    /// again now and then, writing the changes once it opens. Both cases log
    /// one error line.
    /// Read-only, neither happens: such a file leaves an empty store with SaveError() set.
    explicit Store(std::string path, StoreAccess access = StoreAccess::ReadWrite);
    /// An in-memory store with no file, for tests and tools; Commit() is a no-op.
    Store();
    /// Commits what is still pending, then closes the file.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// The integer under `key`; `defaultValue` when the key is absent or holds a text.
    /// Tools and tests; the game reads its numbers with ReadInt.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    /// The integer under `key` as the game reads it. A text holding a decimal
    /// integer ("-12", "5000") counts as that integer. Any other text, or an
    /// integer outside `range`, is copied to "<key>.invalid", logged in one
    /// line, and `key` is removed: this read and later ones yield
    /// `defaultValue` and HasKey is false until the key is written again.
    int32_t ReadInt(std::string_view key, int32_t defaultValue = 0, IntRange range = {});
    /// Creates or replaces the value under `key`; seen by every later read at once.
    void SetInt(std::string_view key, int32_t value);
    /// The text under `key`; `defaultValue` when the key is absent or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Creates or replaces the value under `key`; seen by every later read at once.
    void SetString(std::string_view key, std::string_view value);
    /// True when any value, of either type, is stored under `key`.
    bool HasKey(std::string_view key) const;

    /// Writes the uncommitted changes in one transaction; on the disk (safe
    /// from a killed process and from a power cut) once it returns true. False when it failed: the changes
    /// stay pending for the next call, and the error is logged once per run of
    /// failures, not at every call.
    bool Commit();
    /// True while changes wait for a successful commit.
    bool HasPendingChanges() const { return !pending_.empty(); }
    /// Why changes cannot reach the file: set while the file could not be
    /// opened or since the last commit failed; empty again after a commit
    /// succeeds, and always empty for an in-memory store. A read-only store
    /// that opened has it empty until a commit is tried.
    const std::string& SaveError() const { return saveError_; }

    using Value = std::variant<int32_t, std::string>;
    /// Every key with its value, sorted by key.
    std::vector<std::pair<std::string, Value>> Entries() const;

    /// Path of the file, empty for an in-memory store.
    const std::string& Path() const { return path_; }
    /// Path the broken file was moved to when the store had to start fresh, else empty.
    const std::string& MovedAsidePath() const { return movedAside_; }

private:
    struct Impl;
    void Assign(std::string_view key, std::optional<Value> value);
    /// Tries again to open a file that could not be opened; true once it is.
    bool Reopen();
    static constexpr int kReopenEvery = 60;

    std::string path_;
    std::string movedAside_;
    std::string saveError_;
    /// The file could not be opened: Commit() tries again every kReopenEvery calls.
    bool reopen_ = false;
    int reopenWait_ = 0;
    std::map<std::string, Value, std::less<>> values_;
    /// Latest value of each key changed since the last successful commit;
    /// empty for a key removed by ReadInt.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
