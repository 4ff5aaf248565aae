#include "search/Sqlite.h"

#include "search/PagedIndex.h"
#include "search/SearchError.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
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

// A read-only file system of stored parts: the name of a file is the
// address of its StoredPart, which only fromStoredPart hands to SQLite.
namespace parts {

constexpr const char* VfsName = "qp-stored-part";

struct File {
    sqlite3_file base;
    StoredPart* part;
};

int close(sqlite3_file*) {
    return SQLITE_OK;
}

int read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    StoredPart& part = *reinterpret_cast<File*>(f)->part;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint64_t size = part.size(), at = static_cast<std::uint64_t>(offset);
    const std::size_t there = at >= size ? 0 : std::min<std::uint64_t>(amount, size - at);
    if (there && !part.read(at, {out, there})) return SQLITE_IOERR_READ;
    if (there == std::size_t(amount)) return SQLITE_OK;
    std::memset(out + there, 0, std::size_t(amount) - there);
    return SQLITE_IOERR_SHORT_READ;
}

int refuse(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_READONLY;
}
int truncate(sqlite3_file*, sqlite3_int64) {
    return SQLITE_READONLY;
}
int sync(sqlite3_file*, int) {
    return SQLITE_OK;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    *size = static_cast<sqlite3_int64>(reinterpret_cast<File*>(f)->part->size());
    return SQLITE_OK;
}
int lock(sqlite3_file*, int) {
    return SQLITE_OK;
}
int reservedLock(sqlite3_file*, int* out) {
    *out = 0;
    return SQLITE_OK;
}
int control(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}
int sectorSize(sqlite3_file*) {
    return 4096;
}
int characteristics(sqlite3_file*) {
    return SQLITE_IOCAP_IMMUTABLE;
}

sqlite3_io_methods methods() {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = close;
    m.xRead = read;
    m.xWrite = refuse;
    m.xTruncate = truncate;
    m.xSync = sync;
    m.xFileSize = fileSize;
    m.xLock = lock;
    m.xUnlock = lock;
    m.xCheckReservedLock = reservedLock;
    m.xFileControl = control;
    m.xSectorSize = sectorSize;
    m.xDeviceCharacteristics = characteristics;
    return m;
}
const sqlite3_io_methods Methods = methods();

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    std::uintptr_t address = 0;
    const std::string_view text = name ? name : "";
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), address, 16);
    if (!(flags & SQLITE_OPEN_MAIN_DB) || ec != std::errc() || address == 0) return SQLITE_CANTOPEN;
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = &Methods;
    file->part = reinterpret_cast<StoredPart*>(address);
    if (outFlags) *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int remove(sqlite3_vfs*, const char*, int) {
    return SQLITE_IOERR_DELETE;
}

int access(sqlite3_vfs*, const char*, int, int* out) {
    *out = 0; // no journal, no WAL
    return SQLITE_OK;
}

int fullName(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

sqlite3_vfs* system() {
    return sqlite3_vfs_find(nullptr);
}
int randomness(sqlite3_vfs*, int n, char* out) {
    return system()->xRandomness(system(), n, out);
}
int sleep(sqlite3_vfs*, int microseconds) {
    return system()->xSleep(system(), microseconds);
}
int currentTime(sqlite3_vfs*, double* now) {
    return system()->xCurrentTime(system(), now);
}

void registerVfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 1;
        v.szOsFile = sizeof(File);
        v.mxPathname = 512;
        v.zName = VfsName;
        v.xOpen = open;
        v.xDelete = remove;
        v.xAccess = access;
        v.xFullPathname = fullName;
        v.xRandomness = randomness;
        v.xSleep = sleep;
        v.xCurrentTime = currentTime;
        return v;
    }();
    static const int registered = sqlite3_vfs_register(&vfs, 0);
    (void)registered;
}

} // namespace parts

} // namespace

SqliteDb::SqliteDb() : SqliteDb(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) {}

SqliteDb::SqliteDb(const char* name, int flags, const char* vfs) {
    static const bool configured = configure();
    (void)configured;
    const int rc = sqlite3_open_v2(name, &db_, flags, vfs);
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

SqliteDb SqliteDb::fromStoredPart(StoredPart& part) {
    static const bool configured = configure();
    (void)configured;
    parts::registerVfs();
    char name[32];
    std::snprintf(name, sizeof name, "%jx",
                  static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(&part)));
    SqliteDb db(name, SQLITE_OPEN_READONLY, parts::VfsName);
    // A query reads few pages of each part; they need not stay long.
    db.exec("PRAGMA cache_size = 64");
    return db;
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
    if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB ||
        (rc & 0xFF) == SQLITE_IOERR)
        throw EIndexUnreadable(text);
    throw ESearchError("Search index: " + text);
}

void SqliteDb::check(int rc, const char* doing) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // Our databases are in memory or stored parts: a read that fails is a
    // damaged part.
    if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB ||
        (rc & 0xFF) == SQLITE_IOERR)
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
