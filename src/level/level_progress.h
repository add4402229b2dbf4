#pragma once
// Saved progress in the preferences store: the keys the game keeps and the rule that the
// unlocked level only ever grows, whatever the in-memory state says.
#include <string_view>

namespace nb {
class Prefs;
}

namespace level_progress {

/// Highest unlocked story level index, 0 to 8.
inline constexpr std::string_view kUnlockedLevel = "unlockedLevel_ep";
/// 1 once the player has pressed a rate-us button.
inline constexpr std::string_view kRateUs = "RateUS";
/// Highest value "unlockedLevel_ep" may hold.
inline constexpr int kHighestUnlock = 8;

/// The stored unlocked level, `def` when absent; a value outside 0..8 (a damaged store) is
/// logged and clamped into that range.
int ReadUnlockedLevel(const nb::Prefs& prefs, int def);
/// Raises the stored unlocked level to `level` (never lowers it) and saves at once. Returns
/// true when the value on disk is now at least `level`.
bool SaveUnlockedLevel(nb::Prefs& prefs, int level);
/// Reads the saved progress into GameConstants (unlockedLevel and currentLevel), as the menu
/// does on its first showing in a run.
void LoadProgress(const nb::Prefs& prefs);

bool IsRatedUs(const nb::Prefs& prefs);
/// Writes 1 under "RateUS" and saves.
void SaveRatedUs(nb::Prefs& prefs);

}  // namespace level_progress
