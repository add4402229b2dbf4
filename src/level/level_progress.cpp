/*
 * Moves the unlocked level and the rated flag between GameConstants and the preferences store,
 * checking values on the way in and comparing with the stored record on the way out.
 */
#include "level/level_progress.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/game_constants.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace level_progress {

int ReadUnlockedLevel(const nb::Prefs& prefs, int def) {
    const int stored = prefs.GetInt(kUnlockedLevel, def);
    if (stored < 0 || stored > kHighestUnlock) {
        // A stored 12 becomes 8 and -3 becomes 0. The store itself is not corrected here.
        const int clamped = std::clamp(stored, 0, kHighestUnlock);
        nb::Log::Warning(fmt::format("Saved progress: \"{}\" holds {}, outside 0..{}; using {}",
                                     kUnlockedLevel, stored, kHighestUnlock, clamped));
        return clamped;
    }
    return stored;
}

bool SaveUnlockedLevel(nb::Prefs& prefs, int level) {
    // The default of -1 lets even level 0 be written to an empty store.
    const int stored = prefs.GetInt(kUnlockedLevel, -1);
    // A run that started straight in a level never read the store: keep the better record.
    if (stored < level) prefs.SetInt(kUnlockedLevel, std::min(level, kHighestUnlock));
    return prefs.Save();
}

void LoadProgress(const nb::Prefs& prefs) {
    GameConstants::unlockedLevel = ReadUnlockedLevel(prefs, GameConstants::unlockedLevel);
    // Play continues at the newest unlocked level.
    GameConstants::currentLevel = GameConstants::unlockedLevel;
    nb::Log::Info("CL:" + std::to_string(GameConstants::unlockedLevel));
}

bool IsRatedUs(const nb::Prefs& prefs) {
    return prefs.GetInt(kRateUs, 0) == 1;
}

void SaveRatedUs(nb::Prefs& prefs) {
    prefs.SetInt(kRateUs, 1);
    prefs.Save();
}

}  // namespace level_progress
