// Townsfolk: where a stroll starts, standing out the wait at a way point, the fright and
// flight when the hero comes near (and not when he is far), death from a thrown star counted
// once and final, and civilians set up without way points. Real Detour crowd and Bullet; the
// hero moves only by the stick and the scripted controls.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "civilian_fixture.h"
#include "core/game_constants.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"
#include "player/hero_controls.h"

namespace {

using civ::json;
using nb::Vec3;

// Each test builds its own GuardArena from scene JSON, steps it with Play or RunUntil, and reads
// the civilian's fields between steps. The death counters are statics that outlive an arena, so
// they are zeroed around the tests; otherwise a kill in one test would show up in the counts of
// the next.
class Civilians : public ::testing::Test {
  protected:
    void SetUp() override { GameConstants::CivillionDiedCounter = 0; }
    void TearDown() override {
        GameConstants::CivillionDiedCounter = 0;
        GameConstants::EnemyDiedBySurrikenCounter = 0;
    }
};

TEST_F(Civilians, a_stroll_starts_at_the_first_way_point_within_ten_metres_else_never_at_the_last) {
    struct Case {
        const char* what;
        float distance;
        bool nearFound;
    };
    // The two distances straddle the limit, which is inclusive: 10 m still counts as near and
    // 10.01 m does not.
    for (const Case& c : {Case{"exactly 10 m", 10.0f, true}, Case{"10.01 m", 10.01f, false}}) {
        SCOPED_TRACE(c.what);
        // Each civilian has its own street, whose way point 1 lies `distance` ahead of it and
        // the others farther.
        json extra = json::array();
        // In the far case the starting index is drawn, so eight civilians give eight draws and a
        // stray last index is likelier to show. The streets run at x = -14, -10 and so on up to
        // 14. The hero at (15, -15) is about 7 m from the closest civilian, so nobody takes
        // fright.
        for (int i = 0; i < 8; ++i) {
            const float x = -14.0f + 4.0f * static_cast<float>(i);
            const std::string street = "Street" + std::to_string(i);
            extra.push_back(civ::WayPoints(street, {{x, 0, 18}, {x, 0, -8 + c.distance}, {x, 0, 19}}));
            extra.push_back(civ::Civilian("Civilian_Man", "C" + std::to_string(i), {x, 0, -8},
                                          {{"patrolWayPoints", street}}));
        }
        GuardArena arena(extra, {15, 0, -15});
        for (int i = 0; i < 8; ++i) {
            const CivillionAI& one = civ::Civ(arena, "C" + std::to_string(i));
            if (c.nearFound) {
                EXPECT_EQ(one.wayPointIndex, 1);
            } else {
                // Indices 0 and 1 both pass here, since the draw may land on either.
                EXPECT_NE(one.wayPointIndex, 2) << "the last way point is never drawn";
            }
            // The test itself has played no time yet, so the wait, the speed and the clip must
            // already be in place once the arena is built.
            EXPECT_GE(one.atTargetWaitTime, 1.0f);
            EXPECT_LE(one.atTargetWaitTime, 10.0f);
            EXPECT_EQ(one.nav->speed, 1.0f);
            EXPECT_TRUE(civ::PlayingAny(one, {"walking"}));
        }
    }
}

TEST_F(Civilians, walks_to_its_way_point_and_stands_there_for_its_wait_before_moving_on) {
    GuardArena arena(
        json::array({civ::WayPoints("Street", {{-8, 0, 8}, {-2, 0, 8}, {-8, 0, 14}}),
                     civ::Civilian("Civilian_Woman", "Walker", {-8, 0, 2}, {{"patrolWayPoints", "Street"}})}),
        {15, 0, -15});
    CivillionAI& c = civ::Civ(arena, "Walker");
    // Point 0 is 6 m away and point 1 about 8.5 m, both within 10 m, so index 0 shows that list
    // order decides.
    ASSERT_EQ(c.wayPointIndex, 0);
    // Minus one marks a moment not seen yet. The callback fills idleFrom when the agent's speed
    // drops to 0 and leftAt when it rises again.
    float t = 0, idleFrom = -1, leftAt = -1, fastest = 0;
    Vec3 last = c.transform().position();
    // The 6 m to the way point take about 6 s at speed 1, which leaves some 3 s to spare beyond
    // the wait. Returning false ends the run early, on the frame the civilian sets off.
    arena.Play(c.atTargetWaitTime + 9.0f, {0, 0}, [&] {
        t += GuardArena::kDt;
        const Vec3 now = c.transform().position();
        // Pace is the distance covered in one frame divided by the frame time, sampled only until
        // the first stop.
        if (idleFrom < 0) fastest = std::max(fastest, Flat(now, last) / GuardArena::kDt);
        if (idleFrom < 0 && c.nav->speed == 0.0f) idleFrom = t;
        if (idleFrom >= 0 && leftAt < 0 && c.nav->speed > 0.0f) leftAt = t;
        // Checked after leftAt is updated, so the frame in which the civilian sets off, and may
        // already move, is not held to standing still.
        if (idleFrom >= 0 && leftAt < 0) {
            EXPECT_LT(Flat(now, last), 0.01f) << "stands still while waiting";
        }
        last = now;
        return leftAt < 0;
    });
    ASSERT_GE(idleFrom, 0) << "reached its way point";
    EXPECT_LT(Flat(c.transform().position(), {-8, 0, 8}), 1.3f);
    EXPECT_LE(fastest, 1.15f) << "a stroll at walking pace";
    ASSERT_GE(leftAt, 0) << "moved on after its wait";
    EXPECT_NEAR(leftAt - idleFrom, c.atTargetWaitTime, 0.1f);
    EXPECT_NE(c.wayPointIndex, 2);
}

TEST_F(Civilians, the_near_one_screams_cowers_and_runs_off_while_the_far_one_strolls_on) {
    struct Case {
        const char* prefab;
        std::size_t scream;  // index into the sound manager's terrified voices
    };
    for (const Case& kind : {Case{"Civilian_Man", 1}, Case{"Civilian_Woman", 0}}) {
        SCOPED_TRACE(kind.prefab);
        GuardArena arena(
            json::array(
                {civ::WayPoints("NearStreet", {{0, 0, -4}, {-10, 0, 10}, {10, 0, 12}}),
                 civ::WayPoints("FarStreet", {{14, 0, 14}, {16, 0, 16}, {12, 0, 17}}),
                 civ::Civilian(kind.prefab, "Near", {0, 0, -4}, {{"patrolWayPoints", "NearStreet"}}),
                 civ::Civilian("Civilian_Woman", "Far", {14, 0, 14}, {{"patrolWayPoints", "FarStreet"}})}),
            {0, 0, -12});
        CivillionAI& nearOne = civ::Civ(arena, "Near");
        CivillionAI& farOne = civ::Civ(arena, "Far");
        arena.Play(1.0f);
        ASSERT_FALSE(nearOne.isTerrified) << "not yet: the hero is 8 m off";

        // The hero walks up; the civilian senses him within 3 m.
        bool scared = false;
        // The run stops on the first terrified frame, so the waits of 0.4 s and 1.8 s below count
        // from the start of the fright.
        arena.Play(4.0f, {0, 1}, [&] {
            scared = nearOne.isTerrified;
            return !scared;
        });
        ASSERT_TRUE(scared);
        EXPECT_LT(Flat(arena.hero()->transform().position(), nearOne.transform().position()), 3.6f);
        arena.Play(0.4f);
        EXPECT_TRUE(civ::PlayingAny(nearOne, {"terrified"}));
        const SoundManager& sound = SoundManager::Instance();
        // This has to end the test on failure, because the next check indexes the list with
        // kind.scream.
        ASSERT_GT(sound.terrifiedVO.size(), kind.scream);
        EXPECT_EQ(sound.VoiceOverAudioSource->clip.get(), sound.terrifiedVO[kind.scream].get())
            << "the scream";
        EXPECT_EQ(nearOne.nav->speed, 0.0f);
        // Taken while the civilian still cowers, because the flight moves the index on. It is read
        // rather than assumed, as a stroll may have changed it before the hero came near. The
        // modulo wraps over the three points: 0 leads to 1, and 2 leads back to 0.
        const int fledTo = (nearOne.wayPointIndex + 1) % 3;
        arena.Play(1.8f);
        EXPECT_FALSE(nearOne.isTerrified);
        EXPECT_EQ(nearOne.wayPointIndex, fledTo);
        EXPECT_EQ(nearOne.nav->speed, 2.0f);
        EXPECT_TRUE(civ::PlayingAny(nearOne, {"run"}));
        const Vec3 at = nearOne.transform().position();
        arena.Play(1.0f);
        // One second covers about 2 m at speed 2 but only 1 m at strolling speed, so 1.5 m tells
        // the two apart.
        EXPECT_GT(Flat(nearOne.transform().position(), at), 1.5f) << "running, not walking";
        EXPECT_FALSE(farOne.isTerrified);
        EXPECT_FALSE(civ::PlayingAny(farOne, {"terrified", "run"}));
    }
}

TEST_F(Civilians, a_thrown_star_kills_once_for_good_and_counts_no_guard_kill) {
    // The civilian stands 4 m ahead of the hero, beyond the 3 m sense, at his only way point.
    GuardArena arena(json::array({civ::WayPoints("Stall", {{0, 0, -7.5f}}),
                                  civ::Civilian("Civilian_Woman", "Buyer", {0, 0, -7.5f},
                                                {{"patrolWayPoints", "Stall"}})}),
                     {0, 0, -12});
    CivillionAI& c = civ::Civ(arena, "Buyer");
    nb::LogCapture log;
    // Throw is held from 0.1 s for two frames, which makes one short press.
    arena.hero()->SetControlSource(std::make_unique<ScriptedControls>(std::vector<ScriptedControls::Span>{
        {.from = 0.1f, .to = 0.1f + 2 * GuardArena::kDt, .hold = {"Throw"}}}));
    ASSERT_TRUE(arena.RunUntil(3.0f, [&] { return c.isDied; }));
    EXPECT_EQ(GameConstants::CivillionDiedCounter, 1);
    EXPECT_EQ(GameConstants::EnemyDiedBySurrikenCounter, 0) << "a townsperson is no objective";
    EXPECT_EQ(log.Count("Died:Buyer"), 1);
    EXPECT_TRUE(civ::PlayingAny(c, {"death01", "death02", "death03", "death04", "death05"}));
    EXPECT_FALSE(c.GetComponent<nb::BoxCollider>()->IsEnabled());
    EXPECT_FALSE(c.GetComponent<nb::SphereCollider>()->IsEnabled());
    EXPECT_EQ(arena.engine().Find("Surriken(Clone)"), nullptr) << "the star is spent";

    // Calling the death handler directly takes the place of a second star, so the count depends on
    // the handler noticing an earlier death.
    c.showDiedCivilion();
    EXPECT_EQ(GameConstants::CivillionDiedCounter, 1) << "a second hit changes nothing";
    const Vec3 at = c.transform().position();
    arena.Play(21.0f);
    EXPECT_LT(Flat(c.transform().position(), at), 0.05f) << "the 20 s cycle leaves the dead alone";
}

TEST_F(Civilians, one_killed_while_cowering_stays_dead) {
    GuardArena arena(
        json::array({civ::WayPoints("NearStreet", {{0, 0, -4}, {-10, 0, 10}, {10, 0, 12}}),
                     civ::Civilian("Civilian_Man", "Near", {0, 0, -4}, {{"patrolWayPoints", "NearStreet"}})}),
        {0, 0, -12});
    CivillionAI& c = civ::Civ(arena, "Near");
    arena.Play(4.0f, {0, 1}, [&] { return !c.isTerrified; });
    ASSERT_TRUE(c.isTerrified);
    arena.Play(0.5f);
    c.showDiedCivilion();
    const Vec3 at = c.transform().position();
    // With the 0.5 s above this reaches 3 s after the fright began, past the 2.2 s by which a
    // living civilian is already running. A flight still pending at death would show here.
    arena.Play(2.5f);
    EXPECT_FALSE(civ::PlayingAny(c, {"run"}));
    EXPECT_LT(Flat(c.transform().position(), at), 0.05f);
    EXPECT_EQ(GameConstants::CivillionDiedCounter, 1);
}

TEST_F(Civilians, without_way_points_one_line_then_it_stands_flees_in_place_and_can_die) {
    // The capture has to exist before the arena, since the line is logged while the civilian is
    // being set up.
    nb::LogCapture log;
    GuardArena arena(json::array({civ::Civilian("Civilian_Man", "Lost", {0, 0, -4})}), {0, 0, -12});
    CivillionAI& c = civ::Civ(arena, "Lost");
    EXPECT_EQ(log.Count("no way points"), 1);
    arena.Play(21.0f);
    EXPECT_LT(Flat(c.transform().position(), {0, 0, -4}), 0.05f);
    arena.Play(4.0f, {0, 1}, [&] { return !c.isTerrified; });
    EXPECT_TRUE(c.isTerrified);
    // There is no next way point to run to, so this checks that the fright wears off without one.
    arena.Play(2.5f);
    EXPECT_FALSE(c.isTerrified) << "the fright ends";
    c.showDiedCivilion();
    EXPECT_EQ(GameConstants::CivillionDiedCounter, 1);
}

}  // namespace
