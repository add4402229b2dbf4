/*
 * Keeps the hero still through one flag on his controller, and passes a wave start to the
 * registered hook or, without one, to a method found by name on the wave owner.
 */
#include "level/cut_scene_hold.h"

#include "core/game_constants.h"
#include "level/cut_scene_waves.h"
#include "level/hud.h"
#include "player/hero_ctrl.h"

namespace cut_scene_hold {

bool Hold(HUD* hud) {
    HeroCtrl* hero = hud ? hud->mPlayerConroller.Get() : nullptr;
    // A hero who is already held gives false, so the caller does not later release someone else's
    // hold.
    if (!hero || hero->controlsHeld) return false;
    hero->controlsHeld = true;
    return true;
}

void Release(HUD* hud) {
    HeroCtrl* hero = hud ? hud->mPlayerConroller.Get() : nullptr;
    if (hero) hero->controlsHeld = false;
}

}  // namespace cut_scene_hold

void CutSceneWaves::Start(nb::Engine& engine, nb::GameObject& waveOwner) {
    CutSceneWaves* waves = engine.services().Get<CutSceneWaves>();
    if (!waves) waves = &engine.services().Emplace<CutSceneWaves>();
    ++waves->started;
    if (waves->startEnemiesTracking) {
        waves->startEnemiesTracking(waveOwner);
        return;
    }
    for (const auto& c : waveOwner.components())
        if (const nb::MethodInfo* m = c->type().FindMethod("StartEnemiesTracking")) m->invoke(*c, {});
}
