/*
 * Keeps sign-in, scores and achievement progress in an SQLite file and answers each request
 * through a queued callback. Requests check signedIn_ and their arguments, use the database, then
 * hand the outcome to Complete; DispatchCompletions runs the callbacks later. An interactive
 * sign-in takes longer: Authenticate raises the dialog and parks its callback until AnswerSignIn.
 * Changes to what is shown also bump a version counter, which tells the screens when to read
 * TopScores and Achievements again.
 */
#include <game/services/local_game_services.h>

#include <engine/log.h>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace game::services {

namespace {

// IF NOT EXISTS lets the same text run against a file that already has its tables. The CHECK holds
// player to a single row, AUTOINCREMENT makes a larger score id mean a later submission, and a
// null unlocked_ms marks an achievement with progress but no unlock.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS player ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " name TEXT NOT NULL,"
    " signed_in_ms INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " leaderboard TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " at_ms INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements ("
    " id TEXT PRIMARY KEY,"
    " percent REAL NOT NULL,"
    " unlocked_ms INTEGER);";

// Wall-clock time, since the stored values must still make sense in a later run and be turned into
// dates.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string SystemPlayerName() {
    // getpwuid gives null for a user without an account entry and otherwise points to storage the
    // C library reuses, so the name is copied out at once.
    if (const passwd* account = getpwuid(getuid()); account && account->pw_name && *account->pw_name)
        return account->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}

LocalGameServices::LocalGameServices(std::string path, std::string playerName, const ServicesData& data)
    : path_(std::move(path)), playerName_(std::move(playerName)), data_(data) {
    std::string moved, error;
    db_ = Database::Open(path_, kSchema, moved, error);
    if (!moved.empty())
        engine::LogError("game services: {} was not a readable state file; moved aside to {}", path_, moved);
    if (!db_.IsOpen())
        engine::LogError("game services: {}: {}; sign-in, scores and achievements last only this run", path_, error);
}

void LocalGameServices::Initialize(const GameServicesConfig& config) { debugLog_ = config.debugLog; }

void LocalGameServices::Activate() {
    if (debugLog_) engine::LogDebug("game services: local provider active, state in {}", path_);
}

void LocalGameServices::SetDefaultLeaderboard(std::string_view leaderboardId) {
    defaultLeaderboard_ = leaderboardId;
}

bool LocalGameServices::HasSignedInBefore() const {
    Statement query(db_, "SELECT 1 FROM player WHERE id = 1");
    return query.IsValid() && sqlite3_step(query.Get()) == SQLITE_ROW;
}

// Signed in already, the answer is true; silent looks only for the stored player row and shows
// nothing; otherwise the dialog goes up and `done` waits in pendingSignIn_ for AnswerSignIn. In
// each case the callback runs from DispatchCompletions, not from inside this call.
void LocalGameServices::Authenticate(bool silent, std::function<void(bool)> done) {
    if (signedIn_) return Complete(std::move(done), true);
    if (silent) {
        signedIn_ = HasSignedInBefore();
        if (debugLog_) engine::LogDebug("game services: silent sign-in {}", signedIn_ ? "succeeded" : "failed");
        if (signedIn_) Changed();
        return Complete(std::move(done), signedIn_);
    }
    // A second request while the dialog is up replaces the first, which ends unanswered.
    if (pendingSignIn_) Complete(std::move(pendingSignIn_), false);
    pendingSignIn_ = std::move(done);
    screen_ = Screen::SignIn;
    Changed();
}

void LocalGameServices::AnswerSignIn(bool signIn) {
    if (screen_ != Screen::SignIn) return;
    screen_ = Screen::None;
    Changed();
    if (signIn) {
        // Set before the write, so a failed write costs the next start's silent sign-in but not
        // this session.
        signedIn_ = true;
        Statement upsert(db_, "INSERT OR REPLACE INTO player(id, name, signed_in_ms) VALUES(1, ?1, ?2)");
        if (upsert.IsValid()) {
            sqlite3_bind_text(upsert.Get(), 1, playerName_.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(upsert.Get(), 2, NowMs());
        }
        if (!upsert.IsValid() || sqlite3_step(upsert.Get()) != SQLITE_DONE)
            engine::LogError("game services: {}: the sign-in could not be kept for the next start", path_);
    }
    Complete(std::move(pendingSignIn_), signIn);
    // A moved-from std::function has an unspecified state, and Authenticate tests this one to see
    // whether a request is waiting, so it is emptied explicitly.
    pendingSignIn_ = nullptr;
}

void LocalGameServices::ShowLeaderboardUI() {
    if (!signedIn_) return;
    screen_ = Screen::Leaderboard;
    Changed();
}

void LocalGameServices::ShowAchievementsUI() {
    if (!signedIn_) return;
    screen_ = Screen::Achievements;
    Changed();
}

void LocalGameServices::CloseScreen() {
    // The sign-in dialog is left alone: closing it here would leave its waiting callback
    // unanswered.
    if (screen_ != Screen::Leaderboard && screen_ != Screen::Achievements) return;
    screen_ = Screen::None;
    Changed();
}

// Stores the highest percentage reported so far and, at 100, the time of the unlock. With 40
// stored, a report of 25 writes 40 again with a null time; a report of 150 is cut to 100, stamps
// the time and queues a banner. `done` gets false for a signed-out player, an unknown id, a
// negative or non-finite percentage, or a failed write.
void LocalGameServices::ReportProgress(std::string_view achievementId, double percent,
                                       std::function<void(bool)> done) {
    const AchievementDef* def = data_.FindAchievement(std::string(achievementId));
    if (!signedIn_ || !def || !std::isfinite(percent) || percent < 0) return Complete(std::move(done), false);
    percent = std::min(percent, 100.0);
    const bool unlocks = percent >= 100;
    Statement read(db_, "SELECT percent, unlocked_ms FROM achievements WHERE id = ?1");
    double before = 0;
    bool wasUnlocked = false;
    if (read.IsValid()) {
        sqlite3_bind_text(read.Get(), 1, def->id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(read.Get()) == SQLITE_ROW) {
            before = sqlite3_column_double(read.Get(), 0);
            wasUnlocked = sqlite3_column_type(read.Get(), 1) != SQLITE_NULL;
        }
    }
    // A repeat succeeds without writing, which keeps the first unlock time and prevents a second
    // banner.
    if (wasUnlocked) return Complete(std::move(done), true);
    Statement write(db_, "INSERT OR REPLACE INTO achievements(id, percent, unlocked_ms) VALUES(?1, ?2, ?3)");
    bool ok = write.IsValid();
    if (ok) {
        sqlite3_bind_text(write.Get(), 1, def->id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(write.Get(), 2, std::max(before, percent));
        if (unlocks) sqlite3_bind_int64(write.Get(), 3, NowMs());
        else sqlite3_bind_null(write.Get(), 3);
        ok = sqlite3_step(write.Get()) == SQLITE_DONE;
    }
    if (!ok) {
        engine::LogError("game services: {}: achievement {} could not be written", path_, def->id);
        return Complete(std::move(done), false);
    }
    // Partial progress bumps no version because the achievement rows show only locked or unlocked.
    if (unlocks) {
        banners_.push_back("Achievement unlocked: " + def->title);
        Changed();
    }
    Complete(std::move(done), true);
}

// Each accepted score becomes a new row, even when it repeats or falls below an earlier one;
// TopScores does the ranking. Only the leaderboard named in data_ is accepted, and a negative
// score is refused.
void LocalGameServices::ReportScore(int64_t score, std::string_view leaderboardId, std::function<void(bool)> done) {
    if (!signedIn_ || leaderboardId != data_.leaderboardId || score < 0) return Complete(std::move(done), false);
    Statement insert(db_, "INSERT INTO scores(leaderboard, name, score, at_ms) VALUES(?1, ?2, ?3, ?4)");
    bool ok = insert.IsValid();
    if (ok) {
        sqlite3_bind_text(insert.Get(), 1, data_.leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.Get(), 2, playerName_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.Get(), 3, score);
        sqlite3_bind_int64(insert.Get(), 4, NowMs());
        ok = sqlite3_step(insert.Get()) == SQLITE_DONE;
    }
    if (!ok) engine::LogError("game services: {}: the score could not be written", path_);
    else Changed();
    Complete(std::move(done), ok);
}

// In a fresh table, submissions of 50, 80 and 80 get ids 1, 2 and 3. The list is then id 2 at rank
// 1, id 3 at rank 2 and id 1 at rank 3, with id 3 marked newest. The marked row can fall outside
// `count` when many scores tie for the top.
std::vector<LocalGameServices::ScoreRow> LocalGameServices::TopScores(int count) const {
    std::vector<ScoreRow> rows;
    const std::string& board = defaultLeaderboard_.empty() ? data_.leaderboardId : defaultLeaderboard_;
    // The newest best: the latest submission no lower than any before it,
    // which is the latest of the highest scores.
    Statement best(db_, "SELECT id FROM scores WHERE leaderboard = ?1 ORDER BY score DESC, id DESC LIMIT 1");
    int64_t newestBestId = -1;
    if (best.IsValid()) {
        sqlite3_bind_text(best.Get(), 1, board.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(best.Get()) == SQLITE_ROW) newestBestId = sqlite3_column_int64(best.Get(), 0);
    }
    // Equal scores rank by who made them first.
    Statement query(db_,
                    "SELECT name, score, at_ms, id FROM scores WHERE leaderboard = ?1 "
                    "ORDER BY score DESC, id ASC LIMIT ?2");
    if (!query.IsValid()) return rows;
    sqlite3_bind_text(query.Get(), 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(query.Get(), 2, count);
    while (sqlite3_step(query.Get()) == SQLITE_ROW) {
        ScoreRow row;
        row.rank = static_cast<int>(rows.size()) + 1;
        row.name = reinterpret_cast<const char*>(sqlite3_column_text(query.Get(), 0));
        row.score = sqlite3_column_int64(query.Get(), 1);
        row.atMs = sqlite3_column_int64(query.Get(), 2);
        row.newest = sqlite3_column_int64(query.Get(), 3) == newestBestId;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<LocalGameServices::AchievementRow> LocalGameServices::Achievements() const {
    std::vector<AchievementRow> rows;
    Statement query(db_, "SELECT unlocked_ms FROM achievements WHERE id = ?1");
    for (const AchievementDef& def : data_.achievements) {
        AchievementRow row;
        row.def = &def;
        if (query.IsValid()) {
            sqlite3_bind_text(query.Get(), 1, def.id.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(query.Get()) == SQLITE_ROW && sqlite3_column_type(query.Get(), 0) != SQLITE_NULL) {
                row.unlocked = true;
                row.unlockedAtMs = sqlite3_column_int64(query.Get(), 0);
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // without this the second achievement could not be looked up.
            query.Reset();
        }
        rows.push_back(row);
    }
    return rows;
}

std::string LocalGameServices::TakeBanner() {
    if (banners_.empty()) return {};
    std::string text = std::move(banners_.front());
    banners_.pop_front();
    return text;
}

// Queuing instead of calling keeps a request from being re-entered halfway through. An empty
// callback is dropped here, so DispatchCompletions can call each entry unchecked.
void LocalGameServices::Complete(std::function<void(bool)> done, bool result) {
    if (done) completions_.emplace_back(std::move(done), result);
}

void LocalGameServices::DispatchCompletions() {
    if (completions_.empty()) return;
    // The swap leaves completions_ empty while the callbacks run, so one that starts another
    // request appends there without disturbing this loop; its answer goes out at the next
    // dispatch.
    running_.swap(completions_);
    for (auto& [done, result] : running_) done(result);
    running_.clear();
}

}  // namespace game::services
