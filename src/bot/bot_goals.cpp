// Which guards a goal of arrow hits is scored on. The captains, where the level has enough of
// them for the hits asked (the watchers and captains of the treasury and the king's hall);
// where it has fewer, as on the rooftop, whose personal guards carry no captain's rank, every
// guard who takes an arrow.
#include <string>

#include "bot/level_bot.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "platform/core/engine.h"

namespace {

bool IsCaptain(const nb::GameObject& guard) {
    return guard.name().find("Captain") != std::string::npos;
}

/// Arrow hits the ring asks for in an arrow level (0 elsewhere).
int ArrowHitsAsked(int level) {
    return level == 1 ? 2 : level == 2 || level == 7 ? 4 : 0;
}

}  // namespace

bool LevelBot::CountsForArrowGoal(const EnemyAI& guard) const {
    if (guard.isArrowAndSurrikenAccepted) return false;  // a shield turns arrows away
    int captains = 0;
    for (nb::GameObject* o : engine_.FindGameObjectsWithTag("Enemy"))
        if (IsCaptain(*o)) ++captains;
    if (captains >= ArrowHitsAsked(GameConstants::currentLevel)) return IsCaptain(guard.gameObject());
    return true;
}
