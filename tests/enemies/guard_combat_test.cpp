// Guards fighting: the chase to the hero and the strike rhythm, the striking shapes live only
// around a blow, the sword's longer reach, parries, the health bar, blood and death (one of
// five, counted once, icon and indicator gone), the hero's lock, and the caught guard's
// capture. Real Detour crowd and Bullet.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "guard_arena.h"
#include "platform/anim/clip_player.h"
#include "platform/kits/indicators/objective_indicator.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

namespace {

using nb::Vec3;
using json = nlohmann::json;

const char* const kStrikeClips[] = {"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"};

// Returns the first strike clip found playing, in list order, or an empty string between blows.
// The tests use that emptiness to tell one blow from the next.
std::string StrikePlaying(const EnemyAI& g) {
    for (const char* c : kStrikeClips)
        if (g.ani->IsPlaying(c)) return c;
    return {};
}

// A shape counts as live only if its collider is enabled and its object is active along with its
// parents. Empty slots in the list are skipped.
bool AnyShapeLive(const EnemyAI& g) {
    return std::any_of(g.weaponColliders.begin(), g.weaponColliders.end(), [](const auto& c) {
        return c && c->IsEnabled() && c->gameObject().activeInHierarchy();
    });
}

// Checks the whole fight for both an unarmed and an armed guard: the approach, the stop, then 16 s
// of blows at a hero who stands still. The range is raised to 4 m so that a guard starting 3.8 m
// away spots him.
TEST(GuardCombat, chases_to_its_distance_and_strikes_at_its_rhythm_with_shapes_live_only_after_a_blow) {
    struct Case {
        const char* prefab;
        float stopAt;
        std::set<std::string> blows;
    };
    const Case cases[] = {
        {"Guard", 1.5f, {"punch01", "punch02", "kicking01", "kicking02"}},
        {"SwordGuard", 2.5f, {"sword01", "sword02", "kicking01", "kicking02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        // Spotted at 2.9 m (the SwordGuard sees 4 m): it runs in and stops at its distance.
        GuardArena arena(json::array({GuardArena::GuardObject(
            c.prefab, "Fighter", {0, 0, 3.8f}, {{"rangeDistance", 4}, {"currentHealth", 100000}})}));
        EnemyAI& g = arena.Guard("Fighter");
        const float D = g.attackingDelayTime;
        // Only the limits of this delay are fixed, so the test reads the guard's own value and
        // measures everything below against it.
        EXPECT_GE(D, 0.5f * g.hitDelayTime);
        EXPECT_LE(D, 0.75f * g.hitDelayTime);
        EXPECT_EQ(g.calculatingDistance, c.stopAt);
        ASSERT_TRUE(arena.RunUntil(4, [&] { return g.isReached; }));
        EXPECT_NEAR(Flat(g.transform().position(), arena.hero()->transform().position()), c.stopAt, 0.35f);
        EXPECT_TRUE(g.reg->isKinematic());
        EXPECT_FALSE(g.nav->IsEnabled());

        std::vector<float> blowTimes;
        std::set<std::string> seen;
        float t = 0, liveSince = -1;
        std::string last;
        arena.Play(16.0f, {0, 0}, [&] {
            t += GuardArena::kDt;
            const std::string now = StrikePlaying(g);
            // A blow is counted when the strike clip differs from the previous frame's. The same
            // clip twice running counts as two blows only because a frame without a strike comes
            // between them, which clears `last`.
            if (!now.empty() && now != last) {
                blowTimes.push_back(t);
                seen.insert(now);
            }
            last = now;
            // Shapes go live with a blow and off D later.
            if (AnyShapeLive(g)) {
                // Remembers when the shapes went live, with -1 meaning they are off. The strike
                // check runs only on the first live frame, because the shapes may outlast the
                // clip.
                if (liveSince < 0) {
                    liveSince = t;
                    EXPECT_FALSE(StrikePlaying(g).empty()) << "shapes live without a blow at " << t;
                }
                // The slack of 0.05 s is three frames at 1/60 s.
                EXPECT_LE(t - liveSince, D + 0.05f);
            } else {
                liveSince = -1;
            }
            return true;
        });
        // Keeps the rhythm check below from passing on an almost empty list.
        ASSERT_GE(blowTimes.size(), 5u);
        // One delay with the shapes live and one with them off make a full cycle. With D = 0.5 the
        // blows come 1 s apart, and the shapes are live for at most 0.55 s of each.
        for (std::size_t i = 1; i < blowTimes.size(); ++i)
            EXPECT_NEAR(blowTimes[i] - blowTimes[i - 1], 2 * D, 0.05f) << "blow " << i;
        for (const std::string& s : seen) EXPECT_TRUE(c.blows.count(s)) << s;
        EXPECT_GE(seen.size(), 2u) << "mixes its blows";
        // An armed guard shows its sword; an unarmed one hides it.
        EXPECT_EQ(g.weapons[0]->activeSelf(), c.prefab == std::string("SwordGuard"));
    }
}

// Watches the hero's health frame by frame and ties each drop to the blow during which it
// happened. A blow may miss, but it may not take health twice.
TEST(GuardCombat, each_blow_lands_once_on_the_hero_at_half_its_power) {
    // Fists 20 and kicks 30 (halved: 10, 15); a sword 50 (25), though a swing may land with the
    // sword hand's fist first.
    struct Case {
        const char* prefab;
        std::set<int> losses;
        int mustSee;
    };
    const Case cases[] = {{"Guard", {10, 15}, 10}, {"SwordGuard", {10, 15, 25}, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        GuardArena arena(json::array({GuardArena::GuardObject(c.prefab, "Fighter", {0, 0, 2.5f})}));
        EnemyAI& g = arena.Guard("Fighter");
        HeroCtrl& hero = *arena.hero();
        std::vector<int> losses;
        int health = hero.currentHealth;
        bool inBlow = false;
        int blowLosses = 0;
        // The hero keeps stepping in, as a fighter does, so a blow that pushes him back does
        // not leave him out of reach.
        arena.Play(16.0f, {0, 0.3f}, [&] {
            // The start of a blow is noted before health is compared, so a drop in the blow's very
            // first frame is charged to that blow and not to the one before.
            const bool striking = !StrikePlaying(g).empty();
            if (striking && !inBlow) blowLosses = 0;
            inBlow = striking;
            if (hero.currentHealth != health) {
                // The last blow may take less than its power: health stops at zero.
                if (!hero.isDied) losses.push_back(health - hero.currentHealth);
                health = hero.currentHealth;
                // The count returns to zero only when a new strike begins, so a second drop from
                // the same swing makes it 2 and fails here.
                EXPECT_EQ(++blowLosses, 1) << "one blow, one hit";
            }
            return !hero.isDied;
        });
        ASSERT_GE(losses.size(), 2u) << "blows land";
        for (int loss : losses) EXPECT_TRUE(c.losses.count(loss)) << loss;
        // Membership in the allowed set is not enough: a SwordGuard that landed only fists and
        // kicks would pass that check, so its 25 has to turn up at least once.
        EXPECT_NE(std::find(losses.begin(), losses.end(), c.mustSee), losses.end());
        EXPECT_TRUE(g.isAlwaysTracking) << "a guard that lands a blow tracks for good";
    }
}

// The hero is placed about 27 m from the target, far outside its sight, so the tracking checked at
// the end can only have come from the arrow.
TEST(GuardCombat, a_flying_arrow_kills_a_guard_and_a_shield_refuses_it) {
    struct Case {
        const char* prefab;
        bool dies;
    };
    for (const Case c : {Case{"Guard", true}, Case{"ShieldGuard", false}}) {
        SCOPED_TRACE(c.prefab);
        // The guard stands 8 m north of a released arrow flying north at shot height.
        GuardArena arena(
            json::array(
                {GuardArena::GuardObject(c.prefab, "Target", {-10, 0, 8}),
                 {{"prefab", "prefabs/weapons/Arrow"}, {"name", "Shot"}, {"position", {-10, 1.45, 0}}}}),
            {10, 0, -10});
        EnemyAI& g = arena.Guard("Target");
        // This counter carries over from earlier tests in the same process, so only its change is
        // checked.
        const int arrows = GameConstants::EnemyDiedByArrowCounter;
        // The arrow removing itself is the sign that its flight is over, whether it killed the
        // guard or met the shield.
        ASSERT_TRUE(arena.RunUntil(4, [&] { return arena.engine().Find("Shot") == nullptr; }))
            << "the arrow is removed";
        arena.Play(0.1f);
        EXPECT_EQ(g.isDied, c.dies);
        EXPECT_EQ(GameConstants::EnemyDiedByArrowCounter, arrows + (c.dies ? 1 : 0));
        EXPECT_TRUE(g.isAlwaysTracking) << "a guard an arrow reached tracks for good";
        if (!c.dies) {
            EXPECT_EQ(g.currentHealth, 100);
        }
        arena.engine().clock().timeScale = 1;
    }
}

// Calls GotHit directly, with no frames between hits, so the health and the clip checked after
// each call are what that call itself set. The large health keeps the guard alive: 60 blows of 20
// and 60 arrows of 50 take at most 4200.
TEST(GuardCombat, a_parry_blocks_a_melee_blow_and_an_arrow_is_never_parried) {
    GuardArena arena(
        json::array({GuardArena::GuardObject("Guard", "Target", {-10, 0, 10}, {{"currentHealth", 100000}})}),
        {10, 0, -10});
    EnemyAI& g = arena.Guard("Target");
    int parried = 0;
    for (int i = 0; i < 60; ++i) {
        const int before = g.currentHealth;
        g.GotHit(20, true, false);
        // Unchanged health is how a parry is recognised; the guard must then be playing its
        // defending clip, and otherwise one of the two hit clips.
        if (g.currentHealth == before) {
            ++parried;
            EXPECT_TRUE(g.ani->IsPlaying("defend"));
        } else {
            EXPECT_EQ(g.currentHealth, before - 20);
            EXPECT_TRUE(g.ani->IsPlaying("gothit01") || g.ani->IsPlaying("gothit02"));
        }
        EXPECT_TRUE(g.isAlwaysTracking) << "a hit guard tracks for good, parried or not";
    }
    // At one in six, sixty blows give about ten parries. If the draws are independent, the chance
    // of none at all is about two in 100,000, so neither bound should fail by bad luck.
    EXPECT_GT(parried, 0) << "about one melee blow in six is parried";
    EXPECT_LT(parried, 30);
    for (int i = 0; i < 60; ++i) {
        const int before = g.currentHealth;
        g.GotHit(50, false, true);
        EXPECT_EQ(g.currentHealth, before - 50) << "arrows are never parried";
    }
}

// Repeats one killing twelve times, each in a fresh arena, and collects the death clips seen. Each
// run also follows what the guard leaves behind, both at once and after a delay.
TEST(GuardCombat, dies_after_enough_hits_counts_once_and_loses_its_bar_icon_and_indicator) {
    std::set<std::string> deaths;
    for (int seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        GuardArena arena(json::array({GuardArena::GuardObject("Guard", "Victim", {-10, 0, 10})}),
                         {10, 0, -10});
        nb::GameObject& go = *arena.engine().Find("Victim");
        // Added after the arena's first frame, so the death code cannot depend on a reference to
        // it taken during that frame.
        go.AddComponent<nb::ObjectiveIndicator>();
        for (int i = 0; i < seed; ++i) arena.engine().random().Range(0, 2);  // a different draw each run
        EnemyAI& g = arena.Guard("Victim");
        const int counted = GameConstants::EnemyDiedCounter;

        g.GotHit(50, false, false);  // a sword blow
        ASSERT_TRUE(g.isHealthBarAttached);
        ASSERT_TRUE(g.healthBar);
        // The bar that shrinks sits under a root object, and that root sits under the guard. The
        // root is fetched while the guard lives because it is what death must hide.
        nb::GameObject* barRoot = &g.healthBar->transform().parent()->gameObject();
        EXPECT_EQ(barRoot->transform().parent(), &g.transform()) << "the bar rides on the guard";
        // A blow of 50 out of 100 leaves a local z scale of 0.5, so the bar shortens along z.
        EXPECT_NEAR(g.healthBar->transform().localScale().z, 0.5f, 1e-5f) << "half the health left";
        EXPECT_FALSE(g.isDied);
        EXPECT_TRUE(barRoot->activeSelf());

        g.GotHit(50, false, false);
        EXPECT_TRUE(g.isDied);
        EXPECT_EQ(GameConstants::EnemyDiedCounter, counted + 1);
        // Hits a guard that is already dead; the death counter has to stay where the second blow
        // left it.
        g.GotHit(50, false, false);
        EXPECT_EQ(GameConstants::EnemyDiedCounter, counted + 1) << "a corpse is not counted again";
        EXPECT_FALSE(barRoot->activeSelf());
        EXPECT_FALSE(g.GetComponent<nb::BoxCollider>()->IsEnabled());
        EXPECT_TRUE(g.GetComponent<nb::MapItem>()->IsRemoving());
        std::string death;
        // Looks for death01 to death05 by name. If none is playing the name stays empty and the
        // run stops at the assertion below.
        for (int n = 1; n <= 5; ++n)
            if (g.ani->IsPlaying("death0" + std::to_string(n))) death = "death0" + std::to_string(n);
        ASSERT_FALSE(death.empty());
        deaths.insert(death);

        // The checks at 1.0 s and 1.4 s after death stand on either side of the 1.2 s delay.
        arena.Play(1.0f);
        EXPECT_TRUE(g.GetComponent<nb::ObjectiveIndicator>()->IsEnabled()) << "switched off only after 1.2 s";
        arena.Play(0.4f);
        EXPECT_FALSE(g.GetComponent<nb::ObjectiveIndicator>()->IsEnabled());
        EXPECT_FALSE(g.nav->IsEnabled());
        // The collider is already off, so a body left to gravity would have no floor under it;
        // being kinematic and without gravity keeps the corpse in place.
        EXPECT_TRUE(g.reg->isKinematic());
        EXPECT_FALSE(g.reg->useGravity());
    }
    // Five clips are possible, and twelve runs have to show at least three of them.
    EXPECT_GE(deaths.size(), 3u) << "the deaths vary";
}

TEST(GuardCombat, an_arrow_kills_at_once_and_blood_comes_and_goes) {
    GuardArena arena(json::array({GuardArena::GuardObject("CaptainFighter", "Captain", {-10, 0, 10})}),
                     {10, 0, -10});
    EnemyAI& g = arena.Guard("Captain");
    EXPECT_EQ(g.totalHealth, 150);
    // Counts the bursts by object name and leaves out those already marked for destruction, since
    // they can still be in the scene's list.
    const auto bloodCount = [&] {
        int n = 0;
        for (nb::GameObject* o : arena.engine().activeScene().AllObjects())
            if (o->name() == "BloodParticle" && !o->IsPendingDestroy()) ++n;
        return n;
    };
    // The power of 1000 is far above the captain's 150 health, so the captain dies from this one
    // call and the blood is counted before any frame runs.
    g.GotHit(1000, false, true);
    EXPECT_TRUE(g.isDied);
    EXPECT_EQ(bloodCount(), 1);
    arena.Play(2.5f);
    EXPECT_EQ(bloodCount(), 0) << "the burst is removed after 2 s";
}

// Holder stands 2 m from the hero and takes his lock; Other is about 17 m away. Other dies first,
// to show that a death elsewhere leaves the lock alone, and only then does Holder die.
TEST(GuardCombat, a_guard_death_clears_the_heros_lock_only_when_it_holds_it) {
    GuardArena arena(json::array({GuardArena::GuardObject("Guard", "Holder", {0, 0, 2}),
                                  GuardArena::GuardObject("Guard", "Other", {-12, 0, 12})}));
    arena.Play(0.3f);
    EnemyAI& holder = arena.Guard("Holder");
    ASSERT_EQ(arena.hero()->ememyForTarget.Get(), &holder.gameObject());
    arena.Guard("Other").GotHit(1000, false, true);
    EXPECT_EQ(arena.hero()->ememyForTarget.Get(), &holder.gameObject());
    holder.GotHit(1000, false, true);
    EXPECT_FALSE(arena.hero()->ememyForTarget);
}

// Follows the capture from the moment the captain notices the hero to the failed level. The second
// case completes the level during the slow motion, and the delayed failure must not overwrite that
// result.
TEST(GuardCombat, a_caught_guard_slows_time_then_fails_the_level_once) {
    struct Case {
        const char* name;
        bool levelCompletesMeanwhile;
    };
    for (const Case c :
         {Case{"plain capture", false}, Case{"level completed during the slow motion", true}}) {
        SCOPED_TRACE(c.name);
        GuardArena arena(json::array({GuardArena::GuardObject("CaptainGuard", "Captain", {0, 0, 7}),
                                      GuardArena::GuardObject("Guard", "Bystander", {-12, 0, 12})}));
        EnemyAI& captain = arena.Guard("Captain");
        ASSERT_TRUE(arena.RunUntil(0.5f, [&] { return captain.isStartTracking; }));
        EXPECT_TRUE(GameConstants::isTrackedByEnemy);
        EXPECT_FLOAT_EQ(arena.engine().clock().timeScale, 0.1f);
        EXPECT_TRUE(arena.Guard("Bystander").isAlwaysTracking) << "every guard turns on the hero";
        if (c.levelCompletesMeanwhile)
            GameConstants::currentGameState = GameConstants::GameState::LevelCompleted;
        // Play counts real time, so the slow motion does not stretch these waits. This one ends
        // short of the 5 s and the next passes it, at 5.2 s.
        arena.Play(4.5f);
        EXPECT_FLOAT_EQ(arena.engine().clock().timeScale, 0.1f) << "5 s of real time in slow motion";
        const auto expected = c.levelCompletesMeanwhile ? GameConstants::GameState::LevelCompleted
                                                        : GameConstants::GameState::GamePlay;
        EXPECT_EQ(GameConstants::currentGameState, expected);
        arena.Play(0.7f);
        EXPECT_FLOAT_EQ(arena.engine().clock().timeScale, 1.0f);
        EXPECT_EQ(GameConstants::currentGameState, c.levelCompletesMeanwhile
                                                       ? GameConstants::GameState::LevelCompleted
                                                       : GameConstants::GameState::LevelFailed);
        if (!c.levelCompletesMeanwhile) {
            // The HUD takes the level on from here; no later copy sets the state again.
            GameConstants::currentGameState = GameConstants::GameState::GamePlay;
            // The state was put back by hand, so a second failure would show. Six seconds is
            // longer than the whole 5 s delay, which leaves time for a capture begun late by the
            // alerted bystander to finish.
            arena.Play(6.0f);
            EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
            EXPECT_FLOAT_EQ(arena.engine().clock().timeScale, 1.0f);
        }
    }
}

}  // namespace
