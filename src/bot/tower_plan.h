#pragma once
// The way to guards who stand on a height with no stair: a tower top, say, with a roof of the
// same height beside it that a climbing wall leads up to. The bot climbs that wall, throws its
// stars level across the gap from the roof, and steps off the roof's edge above the wall to
// go back down for the next one.
#include <vector>

#include "platform/core/math.h"

namespace nb {
class GameObject;
}
class EnemyAI;

namespace tower_plan {

/// Farthest a roof may lie from the guard it is climbed for.
inline constexpr float kRoofReach = 12.0f;
/// How much higher than the ground a guard or the hero must stand to count as up.
inline constexpr float kUp = 2.5f;

/// A guard standing on a height above `groundY` whom stars can hit.
bool OnAHeight(const EnemyAI& guard, float groundY);
/// The "climbWall" among `walls` whose top edge is level with `at` and nearest to it (within
/// kRoofReach), or null.
nb::GameObject* WallBeside(const std::vector<nb::GameObject*>& walls, const nb::Vec3& at);
/// Where a hero on the roof steps off to come down: 2 m out in front of the wall's face, at
/// the height of its top edge (he falls from there).
nb::Vec3 DropPoint(const nb::GameObject& wall);

}  // namespace tower_plan
