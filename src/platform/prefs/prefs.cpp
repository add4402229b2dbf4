/*
 * Serves reads from values_ and records each change a second time in pending_, which Save()
 * replays into SQLite as one transaction. Open() runs once, from the constructor, and fills db_
 * and values_ together; a null db_ afterwards is what marks a store that lives in memory only.
 * Setting and deleting never touch the file, so their changes reach it only through Save() or the
 * destructor.
 */
#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/prefs_file.h"
#include "platform/prefs/xdg_paths.h"

namespace nb {
namespace {

constexpr const char* kInMemory = "keeping preferences in memory for this run (nothing will be saved)";

// SQLite's reports (quick_check in particular) span lines; a log entry must not.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

Prefs::Prefs() : Prefs(DefaultPath()) {}

Prefs::Prefs(std::filesystem::path path) : path_(std::move(path)) {
    Open();
}

Prefs::~Prefs() {
    if (clearAllPending_ || !pending_.empty()) Save();
}

std::filesystem::path Prefs::DefaultPath() {
    auto base = XdgDataHome();
    // An empty base is passed on as it is, without the relative path appended, because Open()
    // takes an empty path to mean memory only.
    return base.empty() ? base : base / "nightblade" / "prefs.db";
}

void Prefs::Open() {
    if (path_.empty()) {
        Log::Warningf("Prefs: no home directory to hold the preferences file; {}", kInMemory);
        return;
    }
    if (path_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec) {
            Log::Warningf("Prefs: cannot create directory {}: {}; {}", path_.parent_path().string(),
                          ec.message(), kInMemory);
            return;
        }
    }

    // Empty on success; otherwise why, and whether the file itself is bad (as opposed to
    // locked, read-only or out of space, where moving it would throw good progress away).
    struct Failure {
        std::string reason;
        bool damaged = false;
    };
    // Members are assigned only after prefs_file::Open has returned, so a failed attempt leaves
    // db_ null and values_ empty and can be repeated.
    auto tryOpen = [this]() -> std::optional<Failure> {
        try {
            prefs_file::Opened opened = prefs_file::Open(path_);
            if (!opened.wal) {
                Log::Warningf("Prefs: WAL mode unavailable for {}; using a rollback journal", path_.string());
            }
            if (opened.skippedRows > 0) {
                Log::Warningf("Prefs: ignored {} malformed row(s) in {}", opened.skippedRows, path_.string());
            }
            db_ = std::move(opened.db);
            values_ = std::move(opened.values);
            return std::nullopt;
        } catch (const sqlite::Error& e) {
            std::error_code ec;
            // A file that does not exist cannot be moved aside, so it is not reported as damaged.
            return Failure{OneLine(e.what()), prefs_file::IsDamage(e) && std::filesystem::exists(path_, ec)};
        }
    };

    const std::optional<Failure> failure = tryOpen();
    if (!failure) return;
    if (!failure->damaged) {
        Log::Warningf("Prefs: cannot open {} ({}); {}", path_.string(), failure->reason, kInMemory);
        return;
    }

    std::string moveError;
    const std::filesystem::path aside = prefs_file::MoveAside(path_, moveError);
    if (aside.empty()) {
        Log::Warningf("Prefs: {} is unreadable ({}) and could not be moved aside ({}); {}", path_.string(),
                      failure->reason, moveError, kInMemory);
        return;
    }
    Log::Warningf("Prefs: {} is unreadable ({}); moved it to {} and starting a fresh preferences file",
                  path_.string(), failure->reason, aside.string());
    // The main file has moved at this point; a message here means that its -wal or -shm companion
    // could not follow.
    if (!moveError.empty()) {
        // A stale WAL left next to a fresh file would be replayed into it.
        Log::Warningf("Prefs: {}; {}", moveError, kInMemory);
        return;
    }
    // Tried once more only: if this fails too, db_ stays null and the store runs in memory.
    if (const auto fresh = tryOpen()) {
        Log::Warningf("Prefs: cannot create a fresh {} ({}); {}", path_.string(), fresh->reason, kInMemory);
    }
}

template <typename T>
T Prefs::Get(std::string_view key, T def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // Types must match exactly, with no conversion: after SetInt("x", 3), GetFloat("x", 1) returns
    // 1.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

int Prefs::GetInt(std::string_view key, int def) const {
    return Get<int>(key, def);
}

float Prefs::GetFloat(std::string_view key, float def) const {
    return Get<float>(key, def);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    return Get<std::string>(key, std::string(def));
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Prefs::Set(std::string_view key, Value value) {
    // Copied here and moved on the next line; the order matters because value is empty-handed
    // after the move.
    values_.insert_or_assign(std::string(key), value);
    pending_.insert_or_assign(std::string(key), std::move(value));
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // The deletion is recorded even for a key missing from values_, and it replaces an unsaved
    // write to the same key.
    pending_.insert_or_assign(std::string(key), std::nullopt);
}

void Prefs::DeleteAll() {
    values_.clear();
    // Earlier changes are void once everything is wiped, so pending_ holds only what was changed
    // after the wipe.
    pending_.clear();
    clearAllPending_ = true;
}

bool Prefs::Save() {
    // Changes stay in pending_ when there is no database.
    if (!db_) return false;
    if (!clearAllPending_ && pending_.empty()) return true;
    sqlite3* db = db_.get();
    try {
        // Takes the write lock at once, so a competing writer shows up here and not halfway
        // through the changes.
        sqlite::Exec(db, "BEGIN IMMEDIATE");
        // The wipe must come before the replay. After DeleteAll() and SetInt("b", 2), the rows are
        // deleted first and "b" is then inserted; the other way round would lose it.
        if (clearAllPending_) prefs_file::DeleteAll(db);
        for (const auto& [key, change] : pending_) {
            if (change) {
                prefs_file::Upsert(db, key, *change);
            } else {
                prefs_file::Delete(db, key);
            }
        }
        sqlite::Exec(db, "COMMIT");
    } catch (const sqlite::Error& e) {
        // Autocommit is off only while a transaction is open. BEGIN may have failed, or SQLite may
        // have rolled back by itself, and then there is nothing to undo.
        if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!saveFailureLogged_) {
            Log::Warningf(
                "Prefs: could not save {} ({}); changes stay in memory and are retried on the next save",
                path_.string(), OneLine(e.what()));
            saveFailureLogged_ = true;
        }
        return false;
    }
    // Reached only after COMMIT succeeded; clearing any earlier would lose the changes a failed
    // save has to retry.
    pending_.clear();
    clearAllPending_ = false;
    // Lets a later failure be logged again after a save that worked.
    saveFailureLogged_ = false;
    return true;
}

}  // namespace nb
