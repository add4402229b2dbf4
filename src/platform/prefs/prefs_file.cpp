#include "platform/prefs/prefs_file.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

namespace nb::prefs_file {
namespace {

// Bumped when the table changes; a file with another version is not ours to read.
constexpr const char* kSchemaVersion = "1";
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 1";

const char* TypeTag(const Value& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

// True for a file with no schema at all (new, or left empty by a kill during creation);
// throws for any schema that is not ours. Reads only: a file that fails stays as it was.
bool CheckSchemaIsEmpty(sqlite3* db) {
    int objects = 0;
    bool hasPrefs = false;
    {
        sqlite::Statement stmt(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
        while (stmt.Step()) {
            ++objects;
            // The primary key's automatic index belongs to the table and is named sqlite_...
            if (stmt.ColumnText(0) == "table" && stmt.ColumnText(1) == "prefs") hasPrefs = true;
        }
    }
    if (objects == 0) return true;
    if (!hasPrefs || objects != 1)
        throw sqlite::Error(SQLITE_CORRUPT, "unexpected schema (not a preferences file)");
    std::string columns;
    {
        sqlite::Statement stmt(db, "PRAGMA table_info(prefs)");
        while (stmt.Step()) columns += stmt.ColumnText(1) + ",";
    }
    if (columns != "key,type,value,")
        throw sqlite::Error(SQLITE_CORRUPT, "unexpected columns in table prefs");
    if (sqlite::QueryText(db, "PRAGMA user_version") != kSchemaVersion) {
        throw sqlite::Error(SQLITE_CORRUPT, "unknown preferences schema version");
    }
    return false;
}

void CreateSchema(sqlite3* db) {
    sqlite::Exec(db, "BEGIN IMMEDIATE");
    sqlite::Exec(db,
                 "CREATE TABLE prefs (\"key\" TEXT PRIMARY KEY NOT NULL, \"type\" TEXT NOT NULL, \"value\")");
    sqlite::Exec(db, kSetSchemaVersion);
    sqlite::Exec(db, "COMMIT");
}

// Decodes one row; false when the type tag and the stored value disagree.
bool Decode(const sqlite::Statement& row, Value& out) {
    const std::string type = row.ColumnText(1);
    const int storage = row.ColumnType(2);
    if (type == "int" && storage == SQLITE_INTEGER) {
        const std::int64_t v = row.ColumnInt(2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        const double v = row.ColumnDouble(2);
        if (std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX)) return false;
        out = static_cast<float>(v);
        return true;
    }
    if (type == "float" && storage == SQLITE_NULL) {
        out = std::numeric_limits<float>::quiet_NaN();  // SQLite stores NaN as NULL
        return true;
    }
    if (type == "string" && storage == SQLITE_TEXT) {
        out = row.ColumnText(2);
        return true;
    }
    return false;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

Opened Open(const std::filesystem::path& path) {
    Opened opened;
    opened.db = sqlite::Open(path.string());
    sqlite3* db = opened.db.get();
    sqlite3_busy_timeout(db, 2000);
    // Until the file has passed every check, closing must not checkpoint or delete its WAL:
    // a damaged file and its companions are kept exactly as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) throw sqlite::Error(SQLITE_READONLY, "the file is read-only");

    // Reading the header and every page: garbage, truncation and bad pages all fail here.
    const std::string check = sqlite::QueryText(db, "PRAGMA quick_check");
    if (check != "ok") throw sqlite::Error(SQLITE_CORRUPT, "quick_check: " + check);
    const bool empty = CheckSchemaIsEmpty(db);

    // Checks passed: from here on the file is ours to write.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    opened.wal = sqlite::QueryText(db, "PRAGMA journal_mode=WAL") == "wal";
    // In WAL mode FULL syncs the log on every commit: a returned Save is on disk.
    sqlite::Exec(db, "PRAGMA synchronous=FULL");
    if (empty) CreateSchema(db);

    sqlite::Statement rows(db, "SELECT \"key\", \"type\", \"value\" FROM prefs");
    while (rows.Step()) {
        Value value;
        if (rows.ColumnType(0) == SQLITE_TEXT && Decode(rows, value)) {
            opened.values.insert_or_assign(rows.ColumnText(0), std::move(value));
        } else {
            ++opened.skippedRows;
        }
    }
    return opened;
}

bool IsDamage(const sqlite::Error& error) {
    // Only what the file says about itself. An I/O error is the situation (a full disk refuses
    // the WAL's shared-memory file with SQLITE_IOERR): moving a sound file aside for it would
    // throw the player's progress away.
    switch (error.Code() & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_RANGE:
        case SQLITE_MISMATCH:
        case SQLITE_SCHEMA:
            return true;
        default:
            return false;
    }
}

std::filesystem::path MoveAside(const std::filesystem::path& path, std::string& error) {
    error.clear();
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) {
        error = "cannot rename " + path.string() + ": " + ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path companion = path.string() + suffix;
        if (!Exists(companion)) continue;
        std::filesystem::rename(companion, target + suffix, ec);
        if (ec)
            error +=
                (error.empty() ? "" : "; ") + ("cannot rename " + companion.string() + ": " + ec.message());
    }
    return target;
}

void Upsert(sqlite3* db, const std::string& key, const Value& value) {
    sqlite::Statement stmt(db,
                           "INSERT OR REPLACE INTO prefs (\"key\", \"type\", \"value\") VALUES (?1, ?2, ?3)");
    stmt.BindText(1, key);
    stmt.BindText(2, TypeTag(value));
    if (const int* i = std::get_if<int>(&value)) {
        stmt.BindInt(3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        stmt.BindDouble(3, static_cast<double>(*f));
    } else {
        stmt.BindText(3, std::get<std::string>(value));
    }
    stmt.Step();
}

void Delete(sqlite3* db, const std::string& key) {
    sqlite::Statement stmt(db, "DELETE FROM prefs WHERE \"key\" = ?1");
    stmt.BindText(1, key);
    stmt.Step();
}

void DeleteAll(sqlite3* db) {
    sqlite::Exec(db, "DELETE FROM prefs");
}

}  // namespace nb::prefs_file
