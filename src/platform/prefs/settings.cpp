/*
 * Builds one JSON tree from a defaults object and an overrides object, then answers typed lookups
 * by dotted key from it. Both file and in-memory construction put the defaults into root_ first
 * and run DeepMerge second, which is why overrides win. The typed getters go through Find and fall
 * back to the caller's default when the key is absent or, after WarnWrongType, when the value does
 * not fit. Those reads are const but can still add to warned_.
 */
#include "platform/prefs/settings.h"

#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/prefs/xdg_paths.h"

namespace nb {
namespace {

// Objects merge key by key, recursively; anything else (arrays too) is replaced whole.
void DeepMerge(nlohmann::json& base, const nlohmann::json& over) {
    // base has to be an object here, since nlohmann's operator[] with a string key throws on
    // arrays and scalars. root_ starts as an empty object, so overrides still merge when the
    // defaults were rejected.
    for (auto it = over.begin(); it != over.end(); ++it) {
        auto existing = base.find(it.key());
        if (existing != base.end() && existing->is_object() && it->is_object()) {
            DeepMerge(*existing, *it);
        } else {
            // A null in the override is stored like any other value and does not remove the key.
            // The getters then see a null and return the caller's default, not the shipped one.
            base[it.key()] = *it;
        }
    }
}

enum class Missing { Silent, Logged };

// The file's top-level object, or nothing (with a log line) when it cannot be used. Nothing
// escapes: a directory, a device or a file nested absurdly deep is just an unusable file.
std::optional<nlohmann::json> ReadObject(const std::filesystem::path& path, const char* role,
                                         Missing missing) {
    // Absence is tested before reading so that it can be silent, while a file that exists but
    // cannot be used is logged for both roles.
    if (IsMissingFile(path)) {
        if (missing == Missing::Logged)
            LogLoadError({path.string(), "", "", std::string("settings ") + role + " file not found"},
                         LogLevel::Warning);
        return std::nullopt;
    }
    auto doc = Settings::ReadFile(path);
    if (!doc) {
        LoadError e = doc.errors.front();
        e.message += std::string("; ignoring the settings ") + role + " file";
        LogLoadError(e, LogLevel::Warning);
        return std::nullopt;
    }
    return std::move(*doc.value);
}

}  // namespace

LoadResult<nlohmann::json> Settings::ReadFile(const std::filesystem::path& path) {
    JsonReadOptions options;
    options.comments = true;
    options.maxBytes = std::size_t{1} << 20;
    auto doc = ReadJsonFile(path, path.string(), options);
    // A document that parses but holds, say, [1, 2] is turned into a failure, so callers may treat
    // a present value as an object without checking again.
    if (doc && !doc.value->is_object())
        return LoadResult<nlohmann::json>::Failed(
            {path.string(), "", "", "must hold a JSON object at the top"});
    return doc;
}

Settings::Settings(const std::filesystem::path& defaultsFile, const std::filesystem::path& overrideFile) {
    if (auto defaults = ReadObject(defaultsFile, "defaults", Missing::Logged)) root_ = std::move(*defaults);
    // An empty path is what DefaultOverridePath gives without a home directory; the defaults then
    // stand alone.
    if (overrideFile.empty()) return;
    if (auto overrides = ReadObject(overrideFile, "override", Missing::Silent)) DeepMerge(root_, *overrides);
}

Settings::Settings(nlohmann::json defaults, const nlohmann::json& overrides) {
    // A null argument counts as nothing given and passes silently; other non-objects are logged
    // and dropped.
    if (defaults.is_object()) {
        root_ = std::move(defaults);
    } else if (!defaults.is_null()) {
        Log::Warning("Settings: defaults must be a JSON object; ignoring them");
    }
    if (overrides.is_object()) {
        DeepMerge(root_, overrides);
    } else if (!overrides.is_null()) {
        Log::Warning("Settings: overrides must be a JSON object; ignoring them");
    }
}

Settings Settings::FromAssets(const std::filesystem::path& assetsDir) {
    return Settings(assetsDir / "settings.json", DefaultOverridePath());
}

std::filesystem::path Settings::DefaultOverridePath() {
    auto base = XdgConfigHome();
    // Appending to an empty base would give the relative path nightblade/settings.json, which
    // resolves against the working directory.
    return base.empty() ? base : base / "nightblade" / "settings.json";
}

// Takes one part of the key per turn: "audio.masterVolume" looks up "audio" in root_, then
// "masterVolume" in the result. A JSON key that itself contains a dot therefore cannot be reached.
// The returned pointer refers into root_.
const nlohmann::json* Settings::Find(std::string_view key) const {
    const nlohmann::json* node = &root_;
    while (true) {
        const std::size_t dot = key.find('.');
        const std::string_view part = key.substr(0, dot);
        // A scalar or array in the middle of the path means the key does not exist, which is not
        // reported as a wrong type.
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        // This must come before remove_prefix: npos + 1 wraps to 0, so the key would stay
        // unchanged and the same part would be looked up again.
        if (dot == std::string_view::npos) return node;
        key.remove_prefix(dot + 1);
    }
}

void Settings::WarnWrongType(std::string_view key, const char* expected, const nlohmann::json& found) const {
    // Remembered by key alone, so a second read of the same key as a different type is silent too.
    if (warned_.find(key) != warned_.end()) return;
    warned_.emplace(key);
    // The value itself is not logged: settings may hold identifiers that have no place in logs.
    Log::Warningf("Settings: '{}' is {} but should be {}; using the default", key, found.type_name(),
                  expected);
}

std::string Settings::GetString(std::string_view key, std::string_view def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return std::string(def);
    if (v->is_string()) return v->get<std::string>();
    WarnWrongType(key, "a string", *v);
    return std::string(def);
}

int Settings::GetInt(std::string_view key, int def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    // Unsigned values need their own branch because is_number_integer is true for them as well.
    // Read as int64, 18446744073709551615 would become -1 and pass the range check below.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return static_cast<int>(i);
    }
    WarnWrongType(key, "an integer within int range", *v);
    return def;
}

float Settings::GetFloat(std::string_view key, float def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_number()) {
        const auto d = v->get<double>();
        // The range is checked before narrowing because converting an out-of-range double to float
        // is undefined; 1e39 ends in the warning and the default.
        if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
            return static_cast<float>(d);
    }
    WarnWrongType(key, "a number within float range", *v);
    return def;
}

bool Settings::GetBool(std::string_view key, bool def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    WarnWrongType(key, "true or false", *v);
    return def;
}

std::vector<std::string> Settings::GetStringList(std::string_view key, std::vector<std::string> def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (v->is_array()) {
        std::vector<std::string> out;
        for (const auto& item : *v) {
            if (!item.is_string()) {
                out.clear();
                break;
            }
            out.push_back(item.get<std::string>());
        }
        // The sizes differ only after a bad element: ["a", 3] leaves out empty against 2 and
        // yields the default. An empty array matches at 0 and is returned as an empty list, not as
        // the default.
        if (out.size() == v->size()) return out;
    }
    WarnWrongType(key, "an array of strings", *v);
    return def;
}

bool Settings::Has(std::string_view key) const {
    // A key holding null counts as present, although the typed getters answer it with their
    // default.
    return Find(key) != nullptr;
}

}  // namespace nb
