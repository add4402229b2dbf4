// Guards on their own: patrol loops and waits, spotting the hero inside the range and not
// outside, giving up beyond 1.5 x the range, returning to a post, and the navigation mesh and
// crowd keeping them out of walls and out of each other. Real Detour crowd and Bullet; the
// hero moves only by the touch stick.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "game_setup.h"
#include "guard_arena.h"
#include "platform/anim/clip_player.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/temp_dir.h"

namespace {

using nb::Vec3;
using json = nlohmann::json;

// A guard without a clip player counts as playing nothing, so a check fails instead of reading
// through null.
bool Playing(const EnemyAI& g, const char* clip) {
    return g.ani && g.ani->IsPlaying(clip);
}

TEST(GuardPatrol, walks_its_loop_and_waits_at_each_way_point_for_the_set_time) {
    // A triangle of way points far from the hero; a 1.5 s wait at each.
    GuardArena arena(json::array({GuardArena::Point("P0", {-12, 0, 5}), GuardArena::Point("P1", {-4, 0, 5}),
                                  GuardArena::Point("P2", {-8, 0, 12}),
                                  GuardArena::GuardObject("Guard", "Walker", {-12, 0, 3},
                                                          {{"patrolWayPoints", {"P0", "P1", "P2"}},
                                                           {"isDelayedRequired", true},
                                                           {"atTargetWaitTime", 1.5}})}),
                     {10, 0, -15});
    EnemyAI& g = arena.Guard("Walker");
    // The same positions in the same order as patrolWayPoints above, so that wayPointIndex can
    // index this list.
    const std::vector<Vec3> points{{-12, 0, 5}, {-4, 0, 5}, {-8, 0, 12}};
    ASSERT_TRUE(g.isPatrolling);
    // Set-up ends with the chase distance as the stopping distance, so a patrol turns 1.5 m
    // short of each way point.
    const float reach = g.calculatingDistance;
    EXPECT_EQ(g.nav->stoppingDistance, reach);

    // One stop at a way point. It opens on the first idle frame and closes when wayPointIndex
    // moves on; leftAt stays 0 if the run ends during the wait, and the timing check below skips
    // such a visit.
    struct Visit {
        int index;
        float arrivedAt, leftAt;
    };
    std::vector<Visit> visits;
    float t = 0, maxSpeed = 0;
    Vec3 last = g.transform().position();
    int index = g.wayPointIndex;
    bool waiting = false;
    arena.Play(30.0f, {0, 0}, [&] {
        t += GuardArena::kDt;
        const Vec3 now = g.transform().position();
        // Speed is measured from the ground covered in one frame, not read from the agent, so a
        // jump in position would show up too: 1.5 m/s is 0.025 m a frame.
        maxSpeed = std::max(maxSpeed, Flat(now, last) / GuardArena::kDt);
        last = now;
        // `waiting` lets a stop be recorded once, on its first idle frame, and not again on the
        // frames that follow.
        if (!waiting && Playing(g, "idle")) {
            waiting = true;
            EXPECT_LT(Flat(now, points[static_cast<std::size_t>(index)]), reach + 0.2f)
                << "stops at the way point";
            visits.push_back({index, t, 0});
        }
        // A new index marks the end of the wait. From here the distance is taken to the next way
        // point, and the walking check applies until the guard is within half a metre of its
        // stopping distance, where the clip may already be changing.
        if (g.wayPointIndex != index) {
            if (!visits.empty()) visits.back().leftAt = t;
            index = g.wayPointIndex;
            waiting = false;
        } else if (!waiting && Flat(now, points[static_cast<std::size_t>(index)]) > reach + 0.5f) {
            EXPECT_TRUE(Playing(g, "walking")) << "between way points at " << t;
        }
        return true;
    });
    // A lap is 8 m plus two sides of about 8.06 m, some 24 m or 16 s at 1.5 m/s, and three waits
    // add 4.5 s. The fourth stop, back at P0, therefore falls well inside 30 s.
    ASSERT_GE(visits.size(), 4u) << "a 30 s patrol comes round the loop";
    for (std::size_t i = 0; i < visits.size(); ++i) {
        EXPECT_EQ(visits[i].index, static_cast<int>(i % 3)) << "in order, then round again";
        if (visits[i].leftAt > 0) {
            EXPECT_NEAR(visits[i].leftAt - visits[i].arrivedAt, 1.5f, 0.1f);
        }
    }
    EXPECT_LT(maxSpeed, 1.7f) << "patrols walk at 1.5 m/s";
    EXPECT_GT(maxSpeed, 1.2f);
    EXPECT_FALSE(g.isStartTracking);
}

TEST(GuardPatrol, spots_the_hero_only_strictly_inside_its_range) {
    struct Case {
        float distance;
        bool spotted;
    };
    // The middle case sits on the limit itself, so it fails if the guard's comparison ever becomes
    // inclusive.
    const Case cases[] = {{2.8f, true}, {3.0f, false}, {3.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The hero settles onto the floor during the first frames; the guard stands due north.
        GuardArena arena(json::array({GuardArena::GuardObject("Guard", "Post", {0, 0, c.distance})}));
        EnemyAI& g = arena.Guard("Post");
        arena.Play(0.5f);
        EXPECT_EQ(g.isStartTracking, c.spotted);
        // Checked in both directions: a guard that spots the hero becomes his target, and one that
        // does not must leave his target alone.
        EXPECT_EQ(arena.hero()->ememyForTarget.Get() == &g.gameObject(), c.spotted);
        if (c.spotted) {
            EXPECT_EQ(g.nav->stoppingDistance, 1.5f);
        } else {
            EXPECT_TRUE(Playing(g, "idle"));
            EXPECT_TRUE(g.reg->isKinematic()) << "a standing guard holds still";
        }
    }
}

TEST(GuardPatrol, a_second_guard_does_not_take_the_lock_of_the_first) {
    // The second guard's patrol passes a metre from the hero after the first has locked on.
    GuardArena arena(json::array(
        {GuardArena::Point("W", {-8, 0, -1}), GuardArena::Point("E", {8, 0, -1}),
         GuardArena::GuardObject("Guard", "First", {0, 0, 2}),
         GuardArena::GuardObject("Guard", "Second", {-8, 0, -1}, {{"patrolWayPoints", {"W", "E"}}})}));
    arena.Play(0.3f);
    ASSERT_EQ(arena.hero()->ememyForTarget.Get(), &arena.Guard("First").gameObject());
    // Without this the test could pass with the two guards locking on in either order; the second
    // must still be unaware when the first has the lock.
    ASSERT_FALSE(arena.Guard("Second").isStartTracking);
    // With a 3 m range and a path 1 m to the side, the second guard comes into range near x -2.8.
    // That is about 5.2 m of walking, or 3.5 s at 1.5 m/s, so 8 s is ample.
    ASSERT_TRUE(arena.RunUntil(8, [&] { return arena.Guard("Second").isStartTracking; }));
    EXPECT_TRUE(arena.Guard("Second").isStartTracking);
    EXPECT_EQ(arena.hero()->ememyForTarget.Get(), &arena.Guard("First").gameObject());
}

TEST(GuardPatrol, gives_up_beyond_one_and_a_half_ranges_unless_told_to_follow) {
    struct Case {
        const char* name;
        json fields;
        bool givesUp;
    };
    const Case cases[] = {
        {"plain patrol", json::object(), true},
        {"follows after tracking", {{"isAlwaysFollowAfterTracking", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const, so each run adds the shared way points and range to a copy; the two
        // guards then differ just in the follow flag.
        json fields = c.fields;
        fields["patrolWayPoints"] = {"A", "B"};
        fields["rangeDistance"] = 6;
        // A long-sighted patrol spots the hero at 5.5 m; he runs off north at once, faster than
        // a guard runs, so no blow of the guard's lands (a landed blow makes it track for good).
        // The hero's lock (and so his camera) is on a marker to the north, so that running
        // forward runs away from this guard.
        GuardArena arena(
            json::array({GuardArena::Point("A", {-5, 0, -18.5f}), GuardArena::Point("B", {5, 0, -18.5f}),
                         GuardArena::Point("North", {0, 0, 19}),
                         GuardArena::GuardObject("Guard", "Patrol", {0, 0, -18.5f}, fields)}),
            {0, 0, -13});
        arena.hero()->ememyForTarget = arena.engine().Find("North");
        EnemyAI& g = arena.Guard("Patrol");
        // True straight after construction, because the arena has already run a frame and 5.5 m is
        // inside the 6 m range.
        ASSERT_TRUE(g.isStartTracking);
        EXPECT_TRUE(Playing(g, "run"));
        EXPECT_FLOAT_EQ(g.nav->speed, 3.0f);
        float farthestWhileTracking = 0;
        // The distance is recorded while either tracking flag is set, so it stops growing once the
        // guard gives up, however far the hero runs on.
        arena.Play(6.0f, {0, 1}, [&] {
            const float d = glm::distance(g.transform().position(), arena.hero()->transform().position());
            if (g.isStartTracking || g.isAlwaysTracking)
                farthestWhileTracking = std::max(farthestWhileTracking, d);
            return true;
        });
        // The zero stick lifts the finger, and half a second gives the guard time to change from
        // running to its next clip.
        arena.Play(0.5f);
        EXPECT_EQ(!g.isStartTracking && !g.isAlwaysTracking, c.givesUp);
        if (c.givesUp) {
            EXPECT_TRUE(g.isPatrolling);
            EXPECT_TRUE(Playing(g, "walking")) << "back on its loop at a walk";
            // The limits for the two cases do not overlap: giving up must happen below 9.3 m,
            // while the following guard must be seen tracking beyond 9.5 m. No single distance can
            // satisfy both.
            EXPECT_LT(farthestWhileTracking, 9.0f + 0.3f) << "gave up just past 1.5 x 6 m";
        } else {
            EXPECT_TRUE(g.isAlwaysTracking);
            EXPECT_GT(farthestWhileTracking, 9.5f) << "kept chasing beyond 1.5 x 6 m";
        }
    }
}

// Both guards start on the same spot, but in the second case the way point lies 3 m away. A guard
// that went back to its starting place there would miss the 1.6 m limit, so the two meanings of
// the post are told apart.
TEST(GuardPatrol, a_standing_guard_that_gives_up_goes_back_to_its_post) {
    // With no way point the post is where it stood at set-up; with one it is that way point.
    struct Case {
        const char* name;
        json fields;
        Vec3 post;
    };
    const Case cases[] = {
        {"no way point", {{"rangeDistance", 6}}, {0, 0, -18.5f}},
        {"one way point", {{"rangeDistance", 6}, {"patrolWayPoints", {"Post"}}}, {-3, 0, -18.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardArena arena(
            json::array({GuardArena::Point("Post", {-3, 0, -18.5f}), GuardArena::Point("North", {0, 0, 19}),
                         GuardArena::GuardObject("Guard", "Sentry", {0, 0, -18.5f}, c.fields)}),
            {0, 0, -13});
        arena.hero()->ememyForTarget = arena.engine().Find("North");
        EnemyAI& g = arena.Guard("Sentry");
        ASSERT_TRUE(g.isStartTracking);
        arena.Play(6.0f, {0, 1});  // run away north until the guard gives up
        ASSERT_FALSE(g.isStartTracking);
        // A guard with fewer than two way points also has isPatrolling set once it gives up, as it
        // walks back to its post.
        ASSERT_TRUE(g.isPatrolling);
        arena.Play(10.0f);
        EXPECT_LT(Flat(g.transform().position(), c.post), 1.6f) << "within its stopping distance of the post";
        EXPECT_TRUE(Playing(g, "idle"));
        // With one post or none listed there is nothing to advance to, so the index must still be
        // 0 after the return.
        EXPECT_EQ(g.wayPointIndex, 0);
    }
}

TEST(GuardPatrol, guards_never_walk_through_walls_or_each_other) {
    // Two guards patrol opposite ways between the two sides of the screen wall, so both paths
    // go round its ends and meet head-on.
    GuardArena arena(
        json::array({GuardArena::Point("N", {10, 0, 14}), GuardArena::Point("S", {10, 0, 6}),
                     GuardArena::GuardObject("Guard", "One", {10, 0, 14}, {{"patrolWayPoints", {"S", "N"}}}),
                     GuardArena::GuardObject("Guard", "Two", {10, 0, 6}, {{"patrolWayPoints", {"N", "S"}}})}),
        {-15, 0, -15});
    EnemyAI& one = arena.Guard("One");
    EnemyAI& two = arena.Guard("Two");
    // The wall does not move, so its bounds are read once. It spans x 6 to 14 around z 10, between
    // the two way points.
    const nb::Bounds wall = arena.engine().Find("Arena/Screen")->GetComponent<nb::BoxCollider>()->bounds();
    float closest = 100;
    int crossings = 0;
    float lastZ = one.transform().position().z;
    // A trip round either end of the wall is roughly 11 m, or 7 to 8 s at 1.5 m/s, so 40 s has
    // room for several.
    arena.Play(40.0f, {0, 0}, [&] {
        for (EnemyAI* g : {&one, &two}) {
            // Tested 1 m up, well within the wall's 0 to 3 m height; at floor level the point
            // would lie on the box's lower face.
            const Vec3 p = g->transform().position() + Vec3{0, 1, 0};
            EXPECT_FALSE(wall.Contains(p)) << g->gameObject().name() << " inside the wall";
        }
        closest = std::min(closest, Flat(one.transform().position(), two.transform().position()));
        const float z = one.transform().position().z;
        // The product is negative when the guard has changed sides of z 10 since the last frame:
        // 10.1 then 9.9 gives 0.1 x -0.1.
        if ((z - 10) * (lastZ - 10) < 0) ++crossings;
        lastZ = z;
        return true;
    });
    // Guards that stood still would also keep out of the wall and apart, so the crossings prove
    // that the other checks saw real movement.
    EXPECT_GE(crossings, 2) << "the guard went round the wall and back";
    // Two such agents touch at 0.7 m between centres; the limit leaves 0.1 m for the crowd
    // pressing them together.
    EXPECT_GT(closest, 0.6f) << "two agents of radius 0.35 never overlap";
}

TEST(GuardPatrol, bad_set_ups_leave_a_standing_guard_and_one_log_line) {
    struct Case {
        const char* name;
        json extra;
        bool withHero;
        const char* logged;
    };
    // Far lies outside the 40 m floor and Up is 30 m above it, so neither has navigation mesh
    // nearby.
    const Case cases[] = {
        {"way points off the navigation mesh",
         json::array(
             {GuardArena::Point("Far", {100, 0, 100}), GuardArena::Point("Up", {0, 30, 0}),
              GuardArena::GuardObject("Guard", "G", {-5, 0, 5}, {{"patrolWayPoints", {"Far", "Up"}}})}),
         true, "2 of 2 way points"},
        {"no player in the scene", json::array({GuardArena::GuardObject("Guard", "G", {-5, 0, 5})}), false,
         "no player"},
        {"no health-bar template",
         json::array({GuardArena::GuardObject("Guard", "G", {-5, 0, 5}, {{"healthBar", nullptr}})}), true,
         "no healthBar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the arena, whose constructor runs the guard's set-up, or a line logged
        // there would be missed.
        nb::LogCapture log;
        GuardArena arena(c.extra, {10, 0, -10}, c.withHero);
        EnemyAI& g = arena.Guard("G");
        const Vec3 start = g.transform().position();
        arena.Play(3.0f);
        // Exactly one after 3 s, or some 180 frames, so a complaint repeated on each frame would
        // fail.
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_FALSE(g.isPatrolling);
        EXPECT_LT(Flat(g.transform().position(), start), 0.05f);
        // The hit must work without a hero to chase or a health bar to update: 30 off a full 100
        // leaves 70.
        g.GotHit(30, false, false);
        EXPECT_EQ(g.currentHealth, 70) << "hits still land";
        EXPECT_FALSE(g.isDied);
    }
}

// Plays the real yard scene on an engine of its own, with its own prefs file, since GuardArena can
// build nothing but its own arena.
TEST(GuardPatrol, the_yards_guard_area_stands_on_its_navigation_mesh_and_its_patrols_walk) {
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    const nb::test::TempDir dir;
    nb::AppOptions options;
    options.headless = true;
    auto engine = nb::CreateEngine(options, GameHooksForNightblade(), dir / "prefs.db");
    ASSERT_TRUE(engine->LoadSceneNow("TrainingYard"));
    std::vector<EnemyAI*> guards;
    for (nb::GameObject* go : engine->FindGameObjectsWithTag("Enemy"))
        if (auto* g = go->GetComponent<EnemyAI>())
            guards.push_back(g);  // the range's dummies are targets too
    ASSERT_EQ(guards.size(), 6u);
    std::vector<Vec3> start;
    // Taken before the first frame, so any shift while a guard settles counts against the 0.05 m
    // allowed to standing guards.
    for (EnemyAI* g : guards) start.push_back(g->transform().position());
    // 5 s of play, enough for about 7.5 m at patrol speed against the 1 m asked for below.
    for (int i = 0; i < 300; ++i) engine->Frame(GuardArena::kDt);
    for (std::size_t i = 0; i < guards.size(); ++i) {
        EnemyAI& g = *guards[i];
        SCOPED_TRACE(g.gameObject().name());
        ASSERT_TRUE(g.nav);
        // A single way point is a post, not a loop, so it takes two to make a patrol; what is
        // expected of each guard follows from the scene's own data.
        const bool patrols = g.patrolWayPoints.size() >= 2;
        EXPECT_EQ(g.isPatrolling, patrols);
        EXPECT_FALSE(g.isStartTracking) << "nobody has seen the hero at the start point";
        if (patrols) {
            EXPECT_TRUE(g.nav->isOnNavMesh());
            EXPECT_GT(Flat(g.transform().position(), start[i]), 1.0f) << "patrols walk";
        } else {
            EXPECT_LT(Flat(g.transform().position(), start[i]), 0.05f) << "standing guards hold their posts";
        }
    }
    EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
}

}  // namespace
