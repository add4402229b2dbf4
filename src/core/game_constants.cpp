/*
 * Fills the shared outside links from the settings at start-up, replacing an empty value or a
 * malformed package name with its built-in default and logging a warning. The store page link is
 * built last, from the accepted name.
 */
#include "core/game_constants.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace {

std::string LinkSetting(const nb::Settings& settings, std::string_view name, std::string_view fallback) {
    const std::string key = "links." + std::string(name);
    std::string value = settings.GetString(key, fallback);
    // A key that is present but blank would otherwise leave a dead link.
    if (value.empty()) {
        nb::Log::Warningf("GameConstants: setting '{}' is empty; using the shipped value", key);
        return std::string(fallback);
    }
    return value;
}

// Store identifiers are dotted words of letters, digits and underscores. The name is pasted
// into a URL, so anything else is refused rather than passed on.
bool IsPackageName(std::string_view name) {
    // The empty test comes first, since front() and back() need at least one character.
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

}  // namespace

void GameConstants::LoadSettings(const nb::Settings& settings) {
    Game_PrivacyPolicy_URL = LinkSetting(settings, "Game_PrivacyPolicy_URL", Default_Game_PrivacyPolicy_URL);
    More_Game_URL = LinkSetting(settings, "More_Game_URL", Default_More_Game_URL);
    Game_Package_Name = LinkSetting(settings, "Game_Package_Name", Default_Game_Package_Name);
    if (!IsPackageName(Game_Package_Name)) {
        nb::Log::Warning(
            "GameConstants: setting 'links.Game_Package_Name' is not a package name; using the shipped "
            "value");
        Game_Package_Name = std::string(Default_Game_Package_Name);
    }
    Rate_Us_URL = "market://details?id=" + Game_Package_Name;
}
