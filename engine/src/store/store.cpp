// The progress store on SQLite.
//
// The file holds one table and nothing else; SQLite's default BINARY
// collation makes the key comparison exact, letter case included:
//
//   CREATE TABLE kv(
//     key        TEXT PRIMARY KEY NOT NULL,
//     kind       INTEGER NOT NULL CHECK (kind IN (0, 1)),  -- 0 integer, 1 text
//     int_value  INTEGER,                                  -- set when kind = 0
//     text_value TEXT                                      -- set when kind = 1
//   ) WITHOUT ROWID;
//
// All values live in memory from the moment the file is opened, so reads never
// touch SQLite. Writes are collected per key and written in one transaction by
// Commit(), which the world calls once at the end of each frame.
//
// The journal is WAL with synchronous=FULL: COMMIT returns once the WAL is
// synced, so a commit that returned survives a power cut as well as a killed
// process. The sync costs one fsync per frame that wrote a key, and only a
// few frames do (a reward, a purchase, a choice); see bench/store_bench.cpp.

#include <engine/log.h>
#include <engine/store.h>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

// SQLite keeps this text, as written, as the table's entry in its schema:
// the open check compares the two.
constexpr const char* kCreateTable =
    "CREATE TABLE kv("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
    " int_value INTEGER,"
    " text_value TEXT"
    ") WITHOUT ROWID";
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

enum class OpenStatus { Ok, Broken, Failed };

struct OpenResult {
    OpenStatus status = OpenStatus::Ok;
    std::string message;
};

}  // namespace

std::string ReadOnlyDatabaseUri(const std::string& path) {
    // An absolute path goes after an empty authority, so that one starting "//" is no host name.
    std::string uri = !path.empty() && path.front() == '/' ? "file://" : "file:";
    for (char c : path) {
        if (c == '%') uri += "%25";
        else if (c == '?') uri += "%3f";
        else if (c == '#') uri += "%23";
        else uri += c;
    }
    // A reader of a WAL file makes its -wal and -shm files when they are
    // missing, and leaves them behind (or fails in a folder that refuses
    // them). With no -wal file nobody has the file open for writing, and
    // everything is in the file itself, so it is read as it stands.
    std::error_code ec;
    const bool journal = std::filesystem::exists(path + "-wal", ec) || ec;
    return uri + (journal ? "?mode=ro" : "?mode=ro&immutable=1");
}

struct Store::Impl {
    sqlite3* db = nullptr;
    bool readOnly = false;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    /// A commit failed and none has succeeded since: the error is logged once.
    bool failing = false;

    ~Impl() { Close(false); }

    /// `keepJournal` leaves the WAL as it is instead of copying it into a file
    /// that is about to be moved aside.
    void Close(bool keepJournal) {
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove}) sqlite3_finalize(s);
        begin = commit = rollback = upsert = remove = nullptr;
        if (db && keepJournal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }

    /// Runs a statement to its end and resets it; SQLITE_OK or the error code.
    static int Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        while (rc == SQLITE_ROW) rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    /// Writes `value` under `key`, or removes the key when there is none.
    int Write(const std::string& key, const std::optional<Value>& change) {
        if (!change) {
            sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            return Run(remove);
        }
        const Value& value = *change;
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(upsert, 2, kKindInt);
            sqlite3_bind_int(upsert, 3, *i);
            sqlite3_bind_null(upsert, 4);
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_int(upsert, 2, kKindText);
            sqlite3_bind_null(upsert, 3);
            sqlite3_bind_text(upsert, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        return Run(upsert);
    }

    OpenResult Fail(int rc, bool brokenOnSchemaError) {
        int primary = rc & 0xff;
        bool broken = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
                      (brokenOnSchemaError && primary == SQLITE_ERROR);
        return {broken ? OpenStatus::Broken : OpenStatus::Failed,
                db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    }

    /// A file holding anything else than exactly the store's table (another
    /// table, an index, a kv of another shape) is not this store's, and is
    /// treated like a broken one; `empty` is set for a file with no tables.
    OpenResult CheckSchema(bool& empty) {
        sqlite3_stmt* list = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &list, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, false);
        int objects = 0;
        std::string foreign;
        while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
            ++objects;
            auto column = [list](int i) {
                const unsigned char* text = sqlite3_column_text(list, i);
                return std::string(text ? reinterpret_cast<const char*>(text) : "");
            };
            if (foreign.empty() && (column(0) != "table" || column(1) != "kv" || column(2) != kCreateTable))
                foreign = fmt::format("holds {} {} that is not the store's own table", column(0), column(1));
        }
        sqlite3_finalize(list);
        if (rc != SQLITE_DONE) return Fail(rc, false);
        if (!foreign.empty()) return {OpenStatus::Broken, foreign};
        empty = objects == 0;
        return {};
    }

    /// Damaged pages may only show when they are read: check them all now
    /// rather than meet them half-way through a later frame. The full check,
    /// not the quick one, because only it sees keys out of order, which would
    /// make a later write of one key land beside its old row.
    OpenResult CheckIntegrity() {
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, false);
        rc = sqlite3_step(check);
        std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
        sqlite3_finalize(check);
        if (rc != SQLITE_ROW) return Fail(rc, false);
        if (verdict == "ok") return {};
        // The report is a heading and a line per damaged page; the first
        // damage says enough for one log line.
        if (verdict.rfind("***", 0) == 0 && verdict.find('\n') != std::string::npos)
            verdict.erase(0, verdict.find('\n') + 1);
        return {OpenStatus::Broken, verdict.substr(0, verdict.find('\n'))};
    }

    OpenResult Open(const std::string& path, std::map<std::string, Value, std::less<>>& values) {
        int rc = readOnly ? sqlite3_open_v2(ReadOnlyDatabaseUri(path).c_str(), &db,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                          : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, false);
        sqlite3_extended_result_codes(db, 1);

        // The checks come before anything is written, so that a file moved
        // aside keeps the bytes it had. A file that is not a database shows
        // at the first read of its header, in the schema check.
        bool empty = false;
        if (OpenResult schema = CheckSchema(empty); schema.status != OpenStatus::Ok) return schema;
        if (OpenResult check = CheckIntegrity(); check.status != OpenStatus::Ok) return check;
        // An empty file holds no keys yet, and only a writer gives it the table.
        if (readOnly) return empty ? OpenResult{} : Load(values);
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && empty) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, false);
        if (OpenResult load = Load(values); load.status != OpenStatus::Ok) return load;

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&upsert, "INSERT OR REPLACE INTO kv(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4)"},
            {&remove, "DELETE FROM kv WHERE key = ?1"},
        };
        for (auto [stmt, sql] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return Fail(rc, true);
        }
        return {};
    }

    OpenResult Load(std::map<std::string, Value, std::less<>>& values) {
        sqlite3_stmt* load = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM kv", -1, &load, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, true);
        while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(load, 0)),
                            sqlite3_column_bytes(load, 0));
            const bool isText = sqlite3_column_int(load, 1) == kKindText;
            const int column = isText ? 3 : 2;
            const sqlite3_int64 number = sqlite3_column_int64(load, column);
            if (!isText && sqlite3_column_type(load, column) == SQLITE_INTEGER && number >= INT32_MIN &&
                number <= INT32_MAX) {
                values[std::move(key)] = static_cast<int32_t>(number);
            } else {
                // An integer no 32-bit value can hold (or no integer at all)
                // is kept as its text, never cut down to some other number;
                // the game's read then sets it aside.
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(load, column));
                values[std::move(key)] = std::string(text ? text : "", sqlite3_column_bytes(load, column));
            }
        }
        sqlite3_finalize(load);
        if (rc != SQLITE_DONE) {
            values.clear();
            return Fail(rc, false);
        }
        return {};
    }
};

Store::Store() : impl_(std::make_unique<Impl>()) {}

Store::Store(std::string path, StoreAccess access) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    impl_->readOnly = access == StoreAccess::ReadOnly;
    OpenResult result = impl_->Open(path_, values_);
    if (result.status != OpenStatus::Ok && impl_->readOnly) {
        impl_->Close(false);
        values_.clear();
        LogError("progress store {}: cannot read ({})", path_, result.message);
        saveError_ = (result.status == OpenStatus::Broken ? "not a readable database: " : "cannot open: ") +
                     result.message;
        return;
    }
    if (result.status == OpenStatus::Broken) {
        impl_->Close(true);
        values_.clear();
        std::string error;
        movedAside_ = MoveAside(path_, error);
        if (movedAside_.empty()) {
            // Never write over a file we could not move: its bytes may still
            // hold the player's progress.
            LogError("progress store {}: not a readable database ({}) and could not be moved aside ({}); "
                     "progress is kept in memory only for this run", path_, result.message, error);
            saveError_ = "the file is damaged and could not be moved aside: " + error;
            return;
        }
        LogError("progress store {}: not a readable database ({}); moved it to {}{} and started empty",
                 path_, result.message, movedAside_, error.empty() ? "" : " (" + error + ")");
        result = impl_->Open(path_, values_);
    }
    if (result.status != OpenStatus::Ok) {
        impl_->Close(false);
        values_.clear();
        // A folder that refuses writes (read-only, or a full disk) may still
        // hold a file that reads: the player sees the progress in it, and the
        // changes wait in memory until the file can be opened for them.
        Impl reader;
        reader.readOnly = true;
        std::error_code ec;
        const bool read = std::filesystem::is_regular_file(path_, ec) &&
                          reader.Open(path_, values_).status == OpenStatus::Ok;
        if (!read) values_.clear();
        LogError("progress store {}: cannot open ({}); {}, and the changes are kept in memory until it opens",
                 path_, result.message, read ? "its progress was read" : "starting empty");
        saveError_ = "cannot open: " + result.message;
        reopen_ = true;
    }
}

Store::~Store() {
    if ((impl_->db || reopen_) && !pending_.empty()) Commit();
}

bool Store::Reopen() {
    // Opening checks the whole file: about once a second of frames is soon enough.
    if (reopenWait_-- > 0) return false;
    reopenWait_ = kReopenEvery;
    std::map<std::string, Value, std::less<>> onDisk;  // this run's values stand
    if (impl_->Open(path_, onDisk).status != OpenStatus::Ok) {
        impl_->Close(false);
        return false;
    }
    LogInfo("progress store {}: opened at last; writing the {} changes kept in memory", path_, pending_.size());
    reopen_ = false;
    return true;
}

int32_t Store::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    const std::string* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

bool Store::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Store::SetInt(std::string_view key, int32_t value) { Assign(key, value); }

void Store::SetString(std::string_view key, std::string_view value) { Assign(key, std::string(value)); }

void Store::Assign(std::string_view key, std::optional<Value> value) {
    // A store without a file has nothing to commit, so it keeps nothing pending.
    if (!path_.empty()) {
        auto it = pending_.find(key);
        if (it == pending_.end()) pending_.emplace(std::string(key), value);
        else it->second = value;
    }
    auto it = values_.find(key);
    if (!value) {
        if (it != values_.end()) values_.erase(it);
    } else if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(*value));
    } else {
        it->second = std::move(*value);
    }
}

int32_t Store::ReadInt(std::string_view key, int32_t defaultValue, IntRange range) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    std::optional<int32_t> number;
    if (const int32_t* i = std::get_if<int32_t>(&it->second)) {
        number = *i;
    } else {
        // Decimal only: an optional minus and digits, nothing around them.
        const std::string& text = std::get<std::string>(it->second);
        int32_t parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) number = parsed;
    }
    if (number && *number >= range.min && *number <= range.max) return *number;

    // The odd value is kept for whoever wants to look at it, out of the
    // game's way, and the key starts over as if it had never been written.
    Value odd = it->second;
    const std::string* text = std::get_if<std::string>(&odd);
    std::string shown = text ? "\"" + *text + "\"" : std::to_string(std::get<int32_t>(odd));
    const std::string aside = std::string(key) + ".invalid";
    Assign(aside, std::move(odd));
    Assign(key, std::nullopt);
    LogError("progress store {}: {} holds {}, not an integer from {} to {}; copied it to {} and read {} instead",
             path_.empty() ? "(memory)" : path_, key, shown, range.min, range.max, aside, defaultValue);
    return defaultValue;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool Store::Commit() {
    if (pending_.empty()) return true;
    Impl& s = *impl_;
    if (!s.db && !(reopen_ && Reopen())) return false;
    if (s.readOnly) {
        saveError_ = "opened read-only";
        return false;
    }

    int rc = Impl::Run(s.begin);
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it)
        rc = s.Write(it->first, it->second);
    if (rc == SQLITE_OK) rc = Impl::Run(s.commit);
    if (rc != SQLITE_OK) {
        std::string why = sqlite3_errmsg(s.db);
        // After I/O errors and a full disk SQLite has rolled back already;
        // other failures (a busy or interrupted statement) may leave the
        // transaction open, and the next BEGIN would fail for good.
        if (!sqlite3_get_autocommit(s.db)) Impl::Run(s.rollback);
        if (!s.failing)
            LogError("progress store {}: commit failed ({}); {} changes kept in memory, retrying every frame",
                     path_, why, pending_.size());
        s.failing = true;
        saveError_ = "cannot write: " + why;
        return false;
    }
    if (s.failing) LogInfo("progress store {}: commit succeeded again", path_);
    s.failing = false;
    saveError_.clear();
    pending_.clear();
    return true;
}

std::vector<std::pair<std::string, Store::Value>> Store::Entries() const {
    return {values_.begin(), values_.end()};
}

}  // namespace engine
