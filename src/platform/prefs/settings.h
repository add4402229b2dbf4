#pragma once
// The game's configuration: shipped defaults (assets/settings.json) deep-merged with the
// user's override file, read by dotted key ("audio.masterVolume"). Read-only after load.
//
// Nothing here fails loudly: a missing or broken file is logged and contributes nothing, a
// missing key or a value of the wrong type yields the caller's default (the latter logged
// once per key), so every read has a usable answer.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/load_error.h"

namespace nb {

class Settings {
  public:
    /// No values: every read returns its default.
    Settings() = default;
    /// Defaults from `defaultsFile`, overridden key by key by `overrideFile`. A missing
    /// override file is normal and silent; a missing defaults file is logged.
    Settings(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile);
    /// From JSON values (tests, tools); `overrides` is merged over `defaults` the same way.
    explicit Settings(nlohmann::json defaults, const nlohmann::json& overrides = nlohmann::json::object());

    /// `<assetsDir>/settings.json` merged with DefaultOverridePath().
    static Settings FromAssets(const std::filesystem::path& assetsDir);
    /// $XDG_CONFIG_HOME/nightblade/settings.json, else ~/.config/nightblade/settings.json;
    /// empty when there is no home directory.
    static std::filesystem::path DefaultOverridePath();
    /// A settings file's top-level object, read the one way every reader and writer of such a
    /// file reads it: comments allowed (players edit it by hand), at most 1 MB, nested no
    /// deeper than our own files. Missing, unreadable, invalid or not an object: no value and
    /// one error.
    static LoadResult<nlohmann::json> ReadFile(const std::filesystem::path& path);

    std::string GetString(std::string_view key, std::string_view def = {}) const;
    /// Integers only (1280, not 1280.5); values outside int's range count as wrong-typed.
    int GetInt(std::string_view key, int def = 0) const;
    /// Any JSON number.
    float GetFloat(std::string_view key, float def = 0.0f) const;
    bool GetBool(std::string_view key, bool def = false) const;
    /// An array of strings; any other element type makes the whole value wrong-typed.
    std::vector<std::string> GetStringList(std::string_view key, std::vector<std::string> def = {}) const;
    /// True when the dotted key names a value (of any type).
    bool Has(std::string_view key) const;

    /// The merged document, for code that walks a whole section.
    const nlohmann::json& Json() const { return root_; }

  private:
    const nlohmann::json* Find(std::string_view key) const;
    void WarnWrongType(std::string_view key, const char* expected, const nlohmann::json& found) const;

    nlohmann::json root_ = nlohmann::json::object();
    /// Keys already reported as wrong-typed, so a per-frame read logs once.
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace nb
