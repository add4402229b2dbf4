#pragma once
// The player's own settings file (the user override of assets/settings.json): one value at a
// time is written into it, the rest of the file is kept, and the run's settings see the new
// value at once.
#include <filesystem>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace nb {
class Settings;
}

namespace user_settings {

/// Writes `value` at the nested key `path` ("audio", "musicVolume") of `file`, keeping every
/// other key. A file that is not a JSON object is moved aside to `<file>.broken` (logged) and
/// a fresh one started, so a damaged file is neither lost nor left in the way. The write goes
/// to a temporary file renamed over the old one. Returns false (logged) when it cannot write.
bool Write(const std::filesystem::path& file, std::initializer_list<std::string> path,
           const nlohmann::json& value);

/// The same value laid over the run's settings, for readers later in this run.
void Apply(nb::Settings& settings, std::initializer_list<std::string> path, const nlohmann::json& value);

}  // namespace user_settings
