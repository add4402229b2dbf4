/*
 * Each step changes the trail's time by 0.05 or turns round, waits 0.1 s and then starts its
 * successor, so the pulse runs as a chain of short routines steered by isMoveUp.
 */
#include "player/trail_effect_manager.h"

#include "core/play_time.h"
#include "platform/render/trail_renderer.h"

void TrailEffectManager::Describe(nb::TypeBuilder<TrailEffectManager>& t) {
    t.Field("isMoveUp", &TrailEffectManager::isMoveUp)
        .Method("showTrailEffect", &TrailEffectManager::showTrailEffect);
}

void TrailEffectManager::Start() {
    trailRender = GetComponent<nb::TrailRenderer>();
    if (!trailRender) nb::Log::Warning("TrailEffectManager on " + gameObject().Path() + ": no TrailRenderer");
    showTrailEffect();
}

void TrailEffectManager::showTrailEffect() {
    if (isMoveUp) {
        StartRoutine(showTrailNext());
    } else {
        StartRoutine(showTrailBack());
    }
}

nb::Routine TrailEffectManager::showTrailBack() {
    if (nb::TrailRenderer* trail = trailRender.Get()) {
        // At or below 0.1 the step only turns round and leaves the length alone: 0.12 drops to
        // 0.07, holds for one step, then climbs back to 0.12.
        if (trail->time > 0.1f) {
            trail->time -= 0.05f;
        } else {
            isMoveUp = true;
        }
    }
    // The wait stands outside the check, so the chain keeps its pace even with no trail.
    co_await play_time::Wait(Time(), 0.1f);
    showTrailEffect();
}

nb::Routine TrailEffectManager::showTrailNext() {
    if (nb::TrailRenderer* trail = trailRender.Get()) {
        if (trail->time < 0.1f) {
            trail->time += 0.05f;
        } else {
            isMoveUp = false;
        }
    }
    co_await play_time::Wait(Time(), 0.1f);
    showTrailEffect();
}
