// LevelBot's visit to the priest: his prayer shields the hero for a while, so it is fetched
// just before the fights at the goal.
#include <cmath>

#include "bot/level_bot.h"
#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "platform/core/engine.h"
#include "player/hero_ctrl.h"

bool LevelBot::BlessingStep() {
    if (GameConstants::isShieldVisible) return false;
    const nb::Vec3 p = hero_.transform().position();
    for (nb::GameObject* o : Children("Civillions")) {
        const CivillionAI* c = o->GetComponent<CivillionAI>();
        if (!c || !c->isPriest || c->isDied) continue;
        const nb::Vec3 at = o->transform().position();
        goal_ = o;
        if (std::hypot(at.x - p.x, at.z - p.z) < 1.8f) {
            // Close enough for his prayer: stand still until the shield comes.
            kind_ = 0;
            activity_ = "blessed by " + o->name();
            return true;
        }
        if (PathLength(at) < 0) {
            goal_ = {};
            continue;
        }
        kind_ = 1;
        goalAt_ = at;
        activity_ = "to " + o->name();
        return true;
    }
    return false;
}
