/*
 * Opens an SQLite file, checks that it is sound and has the tables its schema makes, and hands
 * back an owning connection. An attempt ends in one of three outcomes; a broken file is renamed
 * and the open tried once more, while other failures leave the file where it is. The table check
 * builds the schema in an in-memory database and compares the two as text. Connections and
 * statements are then held by small owning types, and a statement has to go before the connection
 * it was prepared on.
 */
#include <game/services/database.h>

#include <engine/store.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstring>

namespace game::services {

namespace {

// Broken means the content is at fault, so moving the file aside helps; Failed covers the rest,
// such as a file that cannot be opened, where renaming it could cost good data.
enum class Outcome { Ok, Broken, Failed };

// The tables and indexes of `db` with their columns, in one comparable text.
std::string Shape(sqlite3* db) {
    std::string shape;
    sqlite3_stmt* objects = nullptr;
    // The LEFT JOIN keeps objects without column information, so an index gives one line with
    // empty fields: "index|events_unsent|events|||||". A table gives a line per column, such as
    // "table|events|events|id|INTEGER|0|1|". The underscore is escaped because LIKE takes it as a
    // wildcard; the filter drops SQLite's own tables, such as the sqlite_sequence that
    // AUTOINCREMENT adds. Sorting by name and column makes the text independent of creation order.
    if (sqlite3_prepare_v2(db,
                           "SELECT m.type, m.name, m.tbl_name, c.name, c.type, c.\"notnull\", c.pk "
                           "FROM sqlite_master AS m LEFT JOIN pragma_table_info(m.name) AS c "
                           "WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, c.cid",
                           -1, &objects, nullptr) != SQLITE_OK)
        return "?";
    while (sqlite3_step(objects) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(objects); ++column) {
            const unsigned char* text = sqlite3_column_text(objects, column);
            shape += text ? reinterpret_cast<const char*>(text) : "";
            shape += '|';
        }
        shape += '\n';
    }
    sqlite3_finalize(objects);
    return shape;
}

// Whether `db` holds exactly the tables and indexes `schema` makes, column by
// column: a table of the same name from another program is a foreign file.
bool HasShapeOf(sqlite3* db, const char* schema) {
    sqlite3* fresh = nullptr;
    // The && chain stops at the first failure, so a reference database that cannot be built counts
    // as a mismatch.
    bool same = sqlite3_open_v2(":memory:", &fresh, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(fresh, schema, nullptr, nullptr, nullptr) == SQLITE_OK && Shape(fresh) == Shape(db);
    sqlite3_close(fresh);
    return same;
}

Outcome TryOpen(const std::string& path, const char* schema, sqlite3*& db, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    auto fail = [&](int code, bool brokenOnError) {
        // The message belongs to the connection, so it is copied before the close below.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
        // 779 & 0xff gives 11, SQLITE_CORRUPT.
        const int primary = code & 0xff;
        const bool broken =
            primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || (brokenOnError && primary == SQLITE_ERROR);
        sqlite3_close(db);
        db = nullptr;
        return broken ? Outcome::Broken : Outcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc, false);
    sqlite3_extended_result_codes(db, 1);
    // The upload worker and the main thread write the same file; a short wait
    // beats a failed write.
    sqlite3_busy_timeout(db, 200);
    // SQLite reads the file lazily, so a file that is not a database passes the open and is first
    // noticed here, as SQLITE_NOTADB.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    // SQLITE_ERROR here is a table of another shape (an index on a column it
    // lacks): a file we did not write. Other shapes are caught below.
    rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true);
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    rc = sqlite3_step(check);
    // Copied into a string because the column text goes away with the statement. A sound file
    // gives the single row "ok"; otherwise the first row describes the damage.
    std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc, false);
    if (verdict != "ok") {
        error = verdict.substr(0, verdict.find('\n'));
        sqlite3_close(db);
        db = nullptr;
        return Outcome::Broken;
    }
    // CREATE ... IF NOT EXISTS succeeds on a table that has the right name but other columns, so a
    // schema that ran without error does not prove a match.
    if (!HasShapeOf(db, schema)) {
        error = "its tables are not this file's";
        sqlite3_close(db);
        db = nullptr;
        return Outcome::Broken;
    }
    return Outcome::Ok;
}

}  // namespace

Database::~Database() { sqlite3_close(db_); }

// The source is emptied so that its destructor closes nothing; otherwise the same handle would be
// closed twice.
Database::Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Database& Database::operator=(Database&& other) noexcept {
    // Without this check a self-move would close the connection and then null the handle.
    if (this != &other) {
        sqlite3_close(db_);
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

Database Database::Open(const std::string& path, const char* schema, std::string& movedAside, std::string& error) {
    sqlite3* db = nullptr;
    Outcome outcome = TryOpen(path, schema, db, error);
    // TryOpen has closed its connection by now, so nothing here still holds the file during the
    // rename. The second attempt finds no file at the path and creates one. After such a recovery
    // `error` still holds the first attempt's reason, so success is to be read from IsOpen().
    if (outcome == Outcome::Broken) {
        std::string moveError;
        movedAside = engine::MoveAside(path, moveError);
        if (movedAside.empty()) {
            error = fmt::format("{}; it could not be moved aside: {}", error, moveError);
            return {};
        }
        outcome = TryOpen(path, schema, db, error);
    }
    if (outcome != Outcome::Ok) return {};
    return Database(db);
}

bool Database::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    // SQLite allocated the message, so SQLite's own free has to release it; null is accepted.
    sqlite3_free(message);
    return false;
}

Statement::Statement(const Database& db, const char* sql) {
    // With a closed database nothing is prepared and stmt_ stays null, which IsValid() reports the
    // same way as SQL that failed to compile.
    if (db.IsOpen() && sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// A statement that has been stepped must be reset before new values can be bound, and a reset
// alone keeps the old bindings.
void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

}  // namespace game::services
