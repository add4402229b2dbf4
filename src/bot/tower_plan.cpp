/*
 * Tests a guard's height, matches a standing place to a climbing wall and turns that wall into a
 * step-off point, all computed from transforms without stored state.
 */
#include "bot/tower_plan.h"

#include <cmath>

#include "enemies/enemy_ai.h"
#include "platform/core/engine.h"

namespace tower_plan {

bool OnAHeight(const EnemyAI& guard, float groundY) {
    return guard.IsAlive() && !guard.isArrowAndSurrikenAccepted &&
           guard.transform().position().y > groundY + kUp;
}

nb::GameObject* WallBeside(const std::vector<nb::GameObject*>& walls, const nb::Vec3& at) {
    nb::GameObject* best = nullptr;
    // Starting at kRoofReach makes limit and nearest search one test; a wall exactly 12 m off is
    // refused.
    float bestAt = kRoofReach;
    for (nb::GameObject* w : walls) {
        if (w->name() != "climbWall") continue;
        const nb::Vec3 top = w->transform().position();
        if (std::abs(top.y - at.y) > 1.2f) continue;
        const float d = std::hypot(top.x - at.x, top.z - at.z);
        if (d < bestAt) best = w, bestAt = d;
    }
    return best;
}

nb::Vec3 DropPoint(const nb::GameObject& wall) {
    return wall.transform().position() - wall.transform().forward() * 2.0f;
}

}  // namespace tower_plan
