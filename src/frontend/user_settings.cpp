/*
 * Saves one setting at a time by reading the whole JSON document, changing a single value and
 * replacing the file. Write works on the disk and Apply on the settings object it is given, so a
 * change that must be both kept and in force needs both calls. They take the same key path: Write
 * walks down it, while Nested builds it up from the inside.
 */
#include "frontend/user_settings.h"

#include <fstream>

#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace user_settings {

namespace {

nlohmann::json Nested(std::initializer_list<std::string> path, const nlohmann::json& value) {
    nlohmann::json out = value;
    for (auto it = std::rbegin(path); it != std::rend(path); ++it) out = nlohmann::json{{*it, out}};
    return out;
}

}  // namespace

bool Write(const std::filesystem::path& file, std::initializer_list<std::string> path,
           const nlohmann::json& value) {
    // With an empty path `at` would stay on the root, and the value would replace the whole
    // document.
    if (file.empty() || path.size() == 0) return false;
    std::error_code ec;
    nlohmann::json doc = nlohmann::json::object();
    if (!nb::IsMissingFile(file)) {
        // Read exactly as the game reads it at start-up, so that a file the game accepts (one
        // with comments, say) is never taken for a damaged one.
        auto parsed = nb::Settings::ReadFile(file);
        if (parsed) {
            doc = std::move(*parsed.value);
        } else {
            const auto aside = file.string() + ".broken";
            std::filesystem::rename(file, aside, ec);
            if (ec) {
                nb::Log::Error("Settings: " + file.string() + " is damaged (" +
                               parsed.errors.front().message + ") and cannot be moved aside (" +
                               ec.message() + "); the setting is not saved");
                return false;
            }
            nb::Log::Warning("Settings: " + file.string() + " was damaged (" + parsed.errors.front().message +
                             "); kept as " + aside + " and a new one started");
        }
    }
    nlohmann::json* at = &doc;
    for (const std::string& key : path) {
        // Indexing a number or an array by key would throw, so such a value gives way to an
        // object: {"audio": 3} loses the 3.
        if (!at->is_object()) *at = nlohmann::json::object();
        at = &(*at)[key];
    }
    *at = value;
    // The result needs no check: without the directory the stream below fails to open.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside the file and renamed over it, so a crash never leaves half a file.
    const auto temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1) << '\n';
        if (!out) {
            nb::Log::Error("Settings: cannot write " + temp);
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        nb::Log::Error("Settings: cannot replace " + file.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void Apply(nb::Settings& settings, std::initializer_list<std::string> path, const nlohmann::json& value) {
    settings = nb::Settings(settings.Json(), Nested(path, value));
}

}  // namespace user_settings
