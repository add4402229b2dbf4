#pragma once
// The preferences database on disk: opening and checking it, its one table, and moving a
// damaged file out of the way. Policy (when to move, when to give up) lives in Prefs.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "platform/prefs/sqlite_util.h"

namespace nb::prefs_file {

using Value = std::variant<int, float, std::string>;

/// An opened, checked database and the values it holds.
struct Opened {
    sqlite::DbPtr db;
    std::map<std::string, Value, std::less<>> values;
    /// Rows whose type tag and value do not agree; left in place and ignored.
    int skippedRows = 0;
    /// False when the file system refused WAL and the rollback journal is used instead.
    bool wal = true;
};

/// Opens `path` in WAL mode with synchronous=FULL, runs quick_check, checks the schema (or
/// creates it in an empty file) and loads every row. Throws sqlite::Error on any failure.
Opened Open(const std::filesystem::path& path);

/// True when a failure from Open() means the file itself is bad, as opposed to the
/// situation (locked by another process, read-only, out of memory or space, I/O errors).
bool IsDamage(const sqlite::Error& error);

/// Renames `path` and its -wal/-shm companions to `<path>.corrupt-<UTC timestamp>[-N]`.
/// Returns the new main path (empty if the main file could not be moved). `error` is set
/// when anything could not be moved; a companion left behind must not meet a fresh file.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string& error);

/// Row writes; run them inside a transaction that the caller commits.
void Upsert(sqlite3* db, const std::string& key, const Value& value);
void Delete(sqlite3* db, const std::string& key);
void DeleteAll(sqlite3* db);

}  // namespace nb::prefs_file
