#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct fts5_api;

namespace search {

class StoredPart;

// One SQLite connection to a database held in memory. Failures raise
// ESearchError; those that mean damaged data raise EIndexUnreadable.
class SqliteDb {
public:
    SqliteDb(); // an empty database
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens a copy of a database image, read-only, without touching a file.
    static SqliteDb fromImage(std::span<const std::uint8_t> image);
    // Opens a stored part read-only, its pages read where they lie as the
    // statements need them; the part must outlive the connection.
    static SqliteDb fromStoredPart(StoredPart& part);
    std::vector<std::uint8_t> image() const;

    void exec(const char* sql);
    sqlite3* handle() const { return db_; }
    // The full-text engine's interface, for tokenizers and ranking.
    fts5_api* fts5() const;
    // Raises for a result code that is no success.
    void check(int rc, const char* doing) const;

private:
    SqliteDb(const char* name, int flags, const char* vfs);

    sqlite3* db_ = nullptr;
};

// A prepared statement; values are always bound, never spliced into SQL.
class SqliteStatement {
public:
    SqliteStatement(const SqliteDb& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bind(int index, std::int64_t value);
    // True while a row is there.
    bool step();
    void reset();
    // Steps once, for statements that return no rows.
    void run();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

private:
    const SqliteDb& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace search
