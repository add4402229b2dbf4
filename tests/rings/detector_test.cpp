// The aim marker: green while a guard stands in its volume, red once one leaves. The guard
// walks through on his patrol (real Detour crowd and Bullet triggers).
#include <gtest/gtest.h>

#include "guard_arena.h"
#include "level/arrow_enemy_detector.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"

namespace {

using json = nlohmann::json;

// The trigger is 4 wide and centred on the marker, so it covers x from -2 to 2, and with its
// centre at 1.5 it reaches from the ground to a height of 3.
json Marker(const std::string& name, bool withMesh) {
    json components = json::array(
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 3, 4}}, {"center", {0, 1.5, 0}}},
         {{"type", "ArrowEnemyDetector"}}});
    if (withMesh) components.push_back({{"type", "MeshRenderer"}, {"primitive", "Cube"}});
    return {{"name", name}, {"layer", 2}, {"position", {0, 0, 0}}, {"components", components}};
}

TEST(ArrowEnemyDetector, turns_green_while_a_guard_is_inside_and_red_when_he_leaves) {
    GuardArena arena(
        json::array(
            {Marker("AimMarker", true), GuardArena::Point("A", {-8, 0, 0}), GuardArena::Point("B", {8, 0, 0}),
             GuardArena::GuardObject("Guard", "Walker", {-8, 0, 0}, {{"patrolWayPoints", {"A", "B"}}})}),
        {0, 0, -15});
    auto& mesh = *arena.engine().Find("AimMarker")->GetComponent<nb::MeshRenderer>();
    // Sampled before the first step, so the check at the end compares a colour that no guard has
    // yet influenced.
    const nb::Color start = mesh.material.color;
    bool sawGreen = false, sawRedAfter = false;
    arena.Play(14.0f, {0, 0}, [&] {
        const float x = arena.Guard("Walker").transform().position().x;
        // The limits 1 and 3.5 lie on either side of the box edge at 2. The band between is left
        // unchecked, because there the guard's own width decides whether he touches the trigger.
        if (std::abs(x) < 1.0f) {
            EXPECT_EQ(mesh.material.color, nb::Color(0, 1, 0, 1)) << "inside at x " << x;
            sawGreen = true;
        }
        // He starts at x -8, already outside, so red is expected only after green has been seen.
        if (sawGreen && std::abs(x) > 3.5f) {
            EXPECT_EQ(mesh.material.color, nb::Color(1, 0, 0, 1)) << "outside at x " << x;
            sawRedAfter = true;
        }
        // Returning false ends the run early; 14 seconds is the upper limit.
        return !sawRedAfter;
    });
    EXPECT_EQ(start, nb::Color(1, 1, 1, 1)) << "untouched before any guard came";
    EXPECT_TRUE(sawGreen);
    EXPECT_TRUE(sawRedAfter);
}

TEST(ArrowEnemyDetector, a_marker_without_a_mesh_says_so_once) {
    // The capture starts before the arena is built, so a message logged during building is counted
    // too.
    nb::LogCapture log;
    GuardArena arena(
        json::array({Marker("AimMarker", false), GuardArena::GuardObject("Guard", "Stander", {0, 0, 0})}),
        {0, 0, -15}, false);
    arena.Play(1.0f);
    EXPECT_EQ(log.Count("no mesh of its own to colour"), 1);
}

}  // namespace
