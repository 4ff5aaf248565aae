#include "search/Sqlite.h"

#include "search/SearchError.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace search {

namespace {

bool configure() {
    // Every connection is used by one thread at a time, and the compiler
    // builds indexes on many threads: SQLite's own locks and its memory
    // statistics, which take one lock for the whole process at every
    // allocation, would make those threads wait on each other. Configuring
    // fails harmlessly when someone else started SQLite first.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
}

} // namespace

SqliteDb::SqliteDb() {
    static const bool configured = configure();
    (void)configured;
    const int rc =
        sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw ESearchError(std::string("Cannot open an index database: ") + sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db_, 1);
    // An index comes from a web file someone else made: its schema gets no
    // say over what our statements do.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Everything stays in memory, the pages a search looks at closely too:
    // SQLite would otherwise keep temporary tables in a file.
    exec("PRAGMA temp_store = MEMORY");
}

SqliteDb::~SqliteDb() {
    // Closes once the last statement on it ends, whichever ends first.
    sqlite3_close_v2(db_);
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
}

SqliteDb SqliteDb::fromImage(std::span<const std::uint8_t> image) {
    SqliteDb db;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size() ? image.size() : 1));
    if (!copy) throw ESearchError("Not enough memory for the search index.");
    if (!image.empty()) std::memcpy(copy, image.data(), image.size());
    // SQLite owns the copy from here on, also when deserialising fails.
    const int rc =
        sqlite3_deserialize(db.db_, "main", copy, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    db.check(rc, "opening the index");
    return db;
}

std::vector<std::uint8_t> SqliteDb::image() const {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
    if (!bytes) throw ESearchError("Not enough memory to store the search index.");
    std::vector<std::uint8_t> result(bytes, bytes + size);
    sqlite3_free(bytes);
    return result;
}

fts5_api* SqliteDb::fts5() const {
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    // Binding a pointer of this type is the one way to reach the interface.
    check(sqlite3_prepare_v2(db_, "SELECT fts5(?1)", -1, &st, nullptr), "finding FTS5");
    sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    if (!api) throw ESearchError("This SQLite library has no full-text search (FTS5).");
    return api;
}

void SqliteDb::exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB) throw EIndexUnreadable(text);
    throw ESearchError("Search index: " + text);
}

void SqliteDb::check(int rc, const char* doing) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB)
        throw EIndexUnreadable(message);
    throw ESearchError(std::string("Search index, ") + doing + ": " + message);
}

SqliteStatement::SqliteStatement(const SqliteDb& db, const char* sql) : db_(db) {
    db_.check(sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr), "preparing a query");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    db_.check(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        "binding a value");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    db_.check(sqlite3_bind_int64(stmt_, index, value), "binding a value");
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    db_.check(rc, "running a query");
    return rc == SQLITE_ROW;
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::run() {
    step();
    reset();
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string SqliteStatement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

} // namespace search
