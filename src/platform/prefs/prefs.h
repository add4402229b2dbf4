#pragma once
// The device's persistent preferences: small typed values under string keys (progress,
// one-time flags), kept in an SQLite file in WAL mode.
//
// Reads and writes go to an in-memory copy; Save() makes every change since the last save
// durable in one transaction, so a value that was set and saved survives the process being
// killed the moment Save() returns. A database that cannot be read is moved aside (never
// deleted) and replaced by a fresh one; if no file can be used at all the store keeps
// working in memory for the run. None of this throws to the caller.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/prefs/sqlite_util.h"

namespace nb {

class Prefs {
  public:
    /// Opens the store at DefaultPath(), creating its directories.
    Prefs();
    /// Opens the store at `path`, creating its directories (tests, tools).
    explicit Prefs(std::filesystem::path path);
    /// Saves pending changes, as quitting the game should.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// $XDG_DATA_HOME/nightblade/prefs.db, else ~/.local/share/nightblade/prefs.db; empty when
    /// there is no home directory (the store then runs in memory).
    static std::filesystem::path DefaultPath();

    /// The stored int, or `def` when the key is missing or holds another type.
    int GetInt(std::string_view key, int def = 0) const;
    void SetInt(std::string_view key, int value);
    /// The stored float, or `def` when the key is missing or holds another type.
    float GetFloat(std::string_view key, float def = 0.0f) const;
    void SetFloat(std::string_view key, float value);
    /// The stored string, or `def` when the key is missing or holds another type.
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes every change since the last save in one durable transaction. True when they
    /// are on disk; false when running in memory or the write failed (then the changes stay
    /// pending, are logged once, and the next Save retries them).
    bool Save();

    /// False when no database file could be used and the store lives in memory only.
    bool IsPersistent() const { return db_ != nullptr; }
    /// The database file this store was asked to use.
    const std::filesystem::path& Path() const { return path_; }

  private:
    using Value = std::variant<int, float, std::string>;

    void Open();
    void Set(std::string_view key, Value value);
    template <typename T>
    T Get(std::string_view key, T def) const;

    std::filesystem::path path_;
    sqlite::DbPtr db_;
    std::map<std::string, Value, std::less<>> values_;
    /// Keys changed since the last save; an empty optional marks a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool clearAllPending_ = false;
    bool saveFailureLogged_ = false;
};

}  // namespace nb
