#pragma once
// A service's own SQLite file (analytics events, game-services state): opened
// in WAL mode with its schema, and moved aside when it is not a readable
// database of that schema, as the progress store does with its file.

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace game::services {

/// An open SQLite connection; closed when it goes. Movable, not copyable.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens (or creates) `path` and runs `schema` (SQL, idempotent). A file
    /// that is not a readable database, or one whose tables and indexes are
    /// not exactly the schema's, is renamed to "<path>.corrupt-YYYYMMDD-HHMMSS"
    /// (side files with it) and a fresh file starts; `movedAside` then holds
    /// the new name. A file that cannot be opened at all gives a closed
    /// Database and `error`.
    /// Logs nothing, so it may run on any thread; the caller reports.
    static Database Open(const std::string& path, const char* schema, std::string& movedAside, std::string& error);

    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }
    /// Runs `sql` (no results); false with `error` set when it failed.
    bool Exec(const char* sql, std::string& error);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

/// A prepared statement, finalized when it goes.
class Statement {
public:
    Statement(const Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool IsValid() const { return stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }
    /// Clears the bindings and rewinds it for the next use.
    void Reset();

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace game::services
