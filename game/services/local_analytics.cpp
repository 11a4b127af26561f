/*
 * Keeps analytics events in memory until collection is on and the SQLite file is open, then writes
 * them in batches and wakes the uploader if one is configured. A worker thread opens the file and
 * passes the connection through the main-thread queue, so the database handle, row count and flags
 * are set on the thread that drains it and need no lock. The waiting queue is the link between the
 * steps: logging fills it, and a committed transaction empties it. Logging, enabling collection
 * and the end of the check all lead to the same write step, so they may come in either order. A
 * separate reader opens the file read-only on its own connection.
 */
#include <game/services/local_analytics.h>

#include <engine/log.h>
#include <engine/store.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <random>

namespace game::services {

namespace {

// This runs at each open, hence IF NOT EXISTS. Database::Open compares an existing file with it
// column by column, so changing a column here makes it move players' present files aside.
// AUTOINCREMENT does not reuse ids after deletes, so id order stays insertion order, which
// trimming and reading rely on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " session TEXT NOT NULL,"
    " seq INTEGER NOT NULL,"
    " wall_ms INTEGER NOT NULL,"
    " game_time REAL NOT NULL,"
    " name TEXT NOT NULL,"
    " sent INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS events_unsent ON events(sent, id);";

std::string NewSessionId() {
    std::random_device random;
    // Two 32-bit draws fill the high and low halves. The format pads with zeros, so even a small
    // value such as 0x1a gives 16 digits: "000000000000001a".
    const uint64_t value = (static_cast<uint64_t>(random()) << 32) ^ random();
    return fmt::format("{:016x}", value);
}

int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LocalAnalytics::LocalAnalytics(AnalyticsConfig config, std::function<double()> gameClock)
    : config_(std::move(config)), gameClock_(std::move(gameClock)), session_(NewSessionId()) {}

LocalAnalytics::~LocalAnalytics() {
    // The worker uses config_ and pushes to mainThread_, so it must end before those members do.
    // Joining first also ensures its result is in the queue when Drain runs below.
    if (check_.joinable()) check_.join();
    // A short run may end before a frame took the check's result: take its
    // file now and write what waits, so the run's events are not lost. The
    // completion is not run: whoever waited for it is gone by now.
    closing_ = true;
    mainThread_.Drain();
    // enabled_ is false both before collection was first switched on and after it was switched
    // off. switchedOff_ tells them apart: events of the first case are written, those of the
    // second are dropped.
    if (!switchedOff_) {
        enabled_ = true;
        WriteWaiting();
    }
    uploader_.reset();
}

void LocalAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Assigning to a thread that is still joinable would terminate the program, so a second call
    // waits for the first check.
    if (check_.joinable()) check_.join();
    check_ = std::thread([this, done = std::move(done)]() mutable {
        // Database can be moved but not copied; holding it and the two strings through shared
        // pointers keeps the queued closure copyable.
        auto moved = std::make_shared<std::string>();
        auto error = std::make_shared<std::string>();
        auto db = std::make_shared<Database>(Database::Open(config_.path, kSchema, *moved, *error));
        int64_t rows = 0;
        if (db->IsOpen()) {
            sqlite3_stmt* count = nullptr;
            // Counted here, off the main thread, because COUNT(*) may have to walk a large file;
            // afterwards rows_ is kept up to date by arithmetic.
            if (sqlite3_prepare_v2(db->Handle(), "SELECT COUNT(*) FROM events", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
        }
        mainThread_.Push([this, db, moved, error, rows, done = std::move(done)] {
            if (!moved->empty())
                engine::LogError("analytics: {} was not a readable events file; moved aside to {}", config_.path,
                                 *moved);
            if (!db->IsOpen()) {
                engine::LogError("analytics: {}: {}; events are kept in memory for this run", config_.path, *error);
            } else {
                db_ = std::move(*db);
                rows_ = rows;
                // Set before the completion runs, so a completion that switches collection on gets
                // the waiting events written at once. The WriteWaiting after it serves the case
                // where collection was on already.
                opened_ = true;
            }
            if (done && !closing_) done(db_.IsOpen() ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
            WriteWaiting();
        });
    });
}

// Switching off discards nothing: events go on collecting in memory, up to the limit, and are
// written if collection is switched on again.
void LocalAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    enabled_ = enabled;
    switchedOff_ = !enabled;
    WriteWaiting();
}

void LocalAnalytics::LogEvent(std::string_view name) {
    StoredEvent event;
    event.session = session_;
    // Numbers are given out at logging, not at writing, so events dropped from the waiting queue
    // leave a gap in the session's sequence.
    event.seq = nextSeq_++;
    event.wallMs = WallMs();
    // Frame steps add up in floats: beyond the millisecond the digits are noise.
    event.gameTime = gameClock_ ? std::round(gameClock_() * 1000) / 1000 : 0;
    event.name = name;
    waiting_.push_back(std::move(event));
    // One event was just added, so dropping one restores the limit: with maxEvents 100000, the
    // 100001st waiting event pushes out the first. trimLogged_ is shared with TrimToLimit, so the
    // line is logged once per run at most.
    if (static_cast<int64_t>(waiting_.size()) > config_.maxEvents) {
        waiting_.pop_front();
        if (!trimLogged_) engine::LogError("analytics: more than {} events kept; the oldest go first", config_.maxEvents);
        trimLogged_ = true;
    }
    WriteWaiting();
}

void LocalAnalytics::DispatchCompletions() { mainThread_.Drain(); }

void LocalAnalytics::WriteWaiting() {
    if (!enabled_ || !opened_) return;
    // An empty queue still goes on to the uploader, since the file may hold unsent rows from
    // before; a failed write does not wake it.
    if (!waiting_.empty() && !WriteEvents()) return;
    // Quitting: the events stay in the file for the next run's upload. At
    // start-up this also sends what an earlier run left unsent.
    if (config_.upload && !closing_) {
        // Created late on purpose of order: by now the file is open and its tables exist, which
        // the uploader's constructor expects.
        if (!uploader_) uploader_ = std::make_unique<AnalyticsUploader>(config_.path, *config_.upload, mainThread_);
        uploader_->Notify();
    }
}

bool LocalAnalytics::WriteEvents() {
    Statement insert(db_,
                     "INSERT INTO events(session, seq, wall_ms, game_time, name) VALUES(?1, ?2, ?3, ?4, ?5)");
    std::string error;
    // IMMEDIATE takes the write lock at the start, so a clash with the uploader's writes shows up
    // here, after the connection's 200 ms busy wait, before a row has been inserted. One
    // transaction also spares a commit per event.
    if (!insert.IsValid() || !db_.Exec("BEGIN IMMEDIATE", error)) {
        engine::LogError("analytics: {}: cannot write events: {}", config_.path, sqlite3_errmsg(db_.Handle()));
        return false;
    }
    size_t written = 0;
    for (const StoredEvent& event : waiting_) {
        sqlite3_stmt* s = insert.Get();
        sqlite3_bind_text(s, 1, event.session.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, event.seq);
        sqlite3_bind_int64(s, 3, event.wallMs);
        sqlite3_bind_double(s, 4, event.gameTime);
        sqlite3_bind_text(s, 5, event.name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_DONE) break;
        insert.Reset();
        ++written;
    }
    // A short count skips the COMMIT, so the batch is stored whole or not at all and a retry makes
    // no duplicates. The message is logged before the ROLLBACK, which would replace it.
    if (written != waiting_.size() || !db_.Exec("COMMIT", error)) {
        // Kept in memory: the next event tries them all again.
        engine::LogError("analytics: {}: cannot write events: {}", config_.path, sqlite3_errmsg(db_.Handle()));
        db_.Exec("ROLLBACK", error);
        return false;
    }
    rows_ += static_cast<int64_t>(written);
    // Emptied only after the commit succeeded; until then the queue holds the sole lasting copy of
    // these events.
    waiting_.clear();
    TrimToLimit();
    return true;
}

// Deletes the lowest ids, sent or not: with rows_ at 100003 and a limit of 100000, the 3 oldest
// rows go. It runs after the commit, so a failure here does not undo the events just written;
// rows_ then stays over the limit and the next write tries again.
void LocalAnalytics::TrimToLimit() {
    if (rows_ <= config_.maxEvents) return;
    const int64_t over = rows_ - config_.maxEvents;
    sqlite3_stmt* trim = nullptr;
    if (sqlite3_prepare_v2(db_.Handle(), "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?1)",
                           -1, &trim, nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_int64(trim, 1, over);
    // Subtracts what was really deleted, read before another statement on this connection changes
    // the figure.
    if (sqlite3_step(trim) == SQLITE_DONE) rows_ -= sqlite3_changes(db_.Handle());
    sqlite3_finalize(trim);
    if (!trimLogged_) engine::LogError("analytics: more than {} events kept; the oldest go first", config_.maxEvents);
    trimLogged_ = true;
}

bool ReadEvents(const std::string& path, const std::string& session, std::vector<StoredEvent>& events,
                std::string& error) {
    events.clear();
    sqlite3* db = nullptr;
    // Reading creates nothing, and works in a folder that refuses writes.
    if (sqlite3_open_v2(engine::ReadOnlyDatabaseUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open";
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too;
        // null is accepted.
        sqlite3_close(db);
        return false;
    }
    // Waits up to a second for a lock, longer than the game's own 200 ms, as this reader can run
    // beside a writer.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = session.empty()
        ? "SELECT session, seq, wall_ms, game_time, name, sent FROM events ORDER BY id"
        : "SELECT session, seq, wall_ms, game_time, name, sent FROM events WHERE session = ?1 ORDER BY id";
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        if (!session.empty()) sqlite3_bind_text(stmt, 1, session.c_str(), -1, SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            StoredEvent e;
            // The column numbers follow the order of the SELECT lists above, which both queries
            // must share.
            e.session = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            e.seq = sqlite3_column_int64(stmt, 1);
            e.wallMs = sqlite3_column_int64(stmt, 2);
            e.gameTime = sqlite3_column_double(stmt, 3);
            e.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
            e.sent = sqlite3_column_int(stmt, 5) != 0;
            events.push_back(std::move(e));
        }
    }
    // rc holds the prepare error or the last step's result, so a failure at either point ends up
    // here. A file with no matching rows still ends in SQLITE_DONE and counts as success; after a
    // failure midway, `events` keeps the rows read so far.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

}  // namespace game::services
