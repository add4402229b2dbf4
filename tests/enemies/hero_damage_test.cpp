// The hero under attack: hit reaction and blood, the two-second recovery, health down to
// zero and death (the level fails once), hits on a corpse ignored, the priest's shield that
// blocks every hit for its time, and the revival at the starting point.
#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "guard_arena.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"

namespace {

using nb::Vec3;
using json = nlohmann::json;

// Calls the hero's own methods in an arena built with an empty array, so that the damage comes
// from the test alone. Health, death and the level state change inside GotHit and are checked at
// once; recovery, blood, the shield bubble and revival need time, which the arena's Play or plain
// engine frames supply. CountNamed finds effects by object name and leaves out those already
// marked for destruction, which the scene may still list.
int CountNamed(nb::Engine& engine, const char* name) {
    int n = 0;
    for (nb::GameObject* o : engine.activeScene().AllObjects())
        if (o->name() == name && !o->IsPendingDestroy()) ++n;
    return n;
}

TEST(HeroDamage, a_hit_costs_health_bleeds_and_recovers_after_two_seconds) {
    GuardArena arena(json::array(), {0, 0, 0});
    HeroCtrl& hero = *arena.hero();
    // Set by hand so that the hit has an attack to break off.
    hero.a->SetBool("Attack1", true);
    hero.GotHit(10);
    EXPECT_EQ(hero.currentHealth, 90);
    EXPECT_TRUE(hero.isGotHit);
    EXPECT_FALSE(hero.a->GetBool("Attack1")) << "a hit breaks off an attack";
    EXPECT_EQ(CountNamed(arena.engine(), "BloodParticle"), 1);
    // The checks at 1.8 s and 2.2 s stand on either side of the two-second recovery; the blood has
    // to be gone by 2.4 s.
    arena.Play(1.8f);
    EXPECT_TRUE(hero.isGotHit);
    arena.Play(0.4f);
    EXPECT_FALSE(hero.isGotHit);
    arena.Play(0.2f);
    EXPECT_EQ(CountNamed(arena.engine(), "BloodParticle"), 0);
}

TEST(HeroDamage, health_stops_at_zero_the_hero_dies_once_and_the_level_fails_once) {
    struct Case {
        const char* name;
        std::vector<int> hits;
    };
    // The first list lands exactly on zero, ten times 10. The second leaves 10 health after three
    // hits of 30, and the 25 that follows would give -15, so it shows the clamp.
    const Case cases[] = {
        {"ten fists", std::vector<int>(10, 10)},
        {"a sword at 10 health", {30, 30, 30, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardArena arena(json::array(), {0, 0, 0});
        HeroCtrl& hero = *arena.hero();
        // The last hit is held back for the checks after the loop. Writing i + 1 on the left
        // avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < c.hits.size(); ++i) {
            hero.GotHit(c.hits[i]);
            EXPECT_FALSE(hero.isDied);
            EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
        }
        hero.GotHit(c.hits.back());
        EXPECT_EQ(hero.currentHealth, 0);
        EXPECT_TRUE(hero.isDied);
        EXPECT_TRUE(hero.rb->isKinematic());
        // Two bools differ just when one of them is set, so either death will do but not both or
        // neither.
        EXPECT_NE(hero.a->GetBool("isDied01"), hero.a->GetBool("isDied02")) << "exactly one death";
        EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::LevelFailed);

        // The HUD moves on; hits on the corpse, in recovery or long after, change nothing.
        GameConstants::currentGameState = GameConstants::GameState::LevelCompleted;
        const bool first = hero.a->GetBool("isDied01");
        hero.GotHit(10);
        arena.Play(2.5f);
        // After 2.5 s the recovery time has passed, so this hit is ignored because the hero is
        // dead and not because he is still recovering.
        hero.GotHit(10);
        EXPECT_EQ(hero.currentHealth, 0);
        EXPECT_EQ(hero.a->GetBool("isDied01"), first) << "the corpse neither flinches nor dies again";
        EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::LevelCompleted);
    }
}

TEST(HeroDamage, the_shield_blocks_every_hit_for_its_time_and_then_stops) {
    GuardArena arena(json::array(), {0, 0, 0});
    HeroCtrl& hero = *arena.hero();
    hero.showShieldOnPlayer();
    EXPECT_TRUE(GameConstants::isShieldVisible) << "protection starts with the grant";
    EXPECT_EQ(CountNamed(arena.engine(), "ShieldGrantEffect"), 1);
    hero.GotHit(25);
    EXPECT_EQ(hero.currentHealth, 100);
    EXPECT_TRUE(hero.isGotHit) << "a blocked hit still starts a recovery";
    arena.Play(2.1f);
    ASSERT_TRUE(hero.shield) << "the bubble shows after 2 s";
    // As a child of the hero the bubble moves with him, at a height of about 1.12 above his
    // origin.
    EXPECT_EQ(hero.shield->transform().parent(), &hero.transform());
    EXPECT_NEAR(hero.shield->transform().position().y - hero.transform().position().y, 1.12f, 0.02f);
    // Through the shield's 120 s, at ten times the usual frame length.
    for (int i = 0; i < 1180; ++i) {
        arena.engine().Frame(0.1f);
        // Twelve hits, ten seconds apart and so clear of the two-second recovery. Unblocked they
        // would add up to 120, more than his full health.
        if (i % 100 == 0) {
            hero.GotHit(10);
            ASSERT_EQ(hero.currentHealth, 100) << "blocked at " << i / 10 << " s";
        }
    }
    // 2.1 s and 1180 frames of 0.1 s make 120.1 s since the grant, still inside the 2 s delay plus
    // 120 s. Thirty more frames reach 123.1 s, past the end.
    EXPECT_TRUE(GameConstants::isShieldVisible);
    for (int i = 0; i < 30; ++i) arena.engine().Frame(0.1f);
    EXPECT_FALSE(GameConstants::isShieldVisible) << "gone 122 s after the grant";
    EXPECT_FALSE(hero.shield);
    // Shows that the protection itself has ended, not just the flag and the bubble.
    hero.GotHit(10);
    EXPECT_EQ(hero.currentHealth, 90);
}

TEST(HeroDamage, revival_puts_the_dead_hero_back_at_his_start) {
    GuardArena arena(json::array(), {3, 0, -4});
    HeroCtrl& hero = *arena.hero();
    const Vec3 start = hero.startingPosition;
    EXPECT_NEAR(Flat(start, {3, 0, -4}), 0, 1e-4f);
    arena.Play(1.0f, {0, 1});  // walk off a little, then stand
    arena.Play(1.0f);
    // Without this distance, the later check that he is back at his start would also pass for a
    // hero who had not moved.
    ASSERT_GT(Flat(hero.transform().position(), start), 0.5f);
    hero.GotHit(100);
    ASSERT_TRUE(hero.isDied);
    // Slowed on purpose, so that the return to normal speed can be seen.
    arena.engine().clock().timeScale = 0.5f;
    hero.ResetPlayerAllStates();
    EXPECT_FALSE(hero.isDied);
    EXPECT_FLOAT_EQ(arena.engine().clock().timeScale, 1.0f);
    EXPECT_TRUE(hero.a->GetBool("isRealive"));
    EXPECT_FALSE(hero.rb->isKinematic());
    arena.Play(0.1f);
    EXPECT_LT(Flat(hero.transform().position(), start), 0.05f);
    arena.Play(3.0f);
    // The flag is set at the revival and clears by itself within the 3.1 s played since.
    EXPECT_FALSE(hero.a->GetBool("isRealive"));
    EXPECT_EQ(hero.currentHealth, 0) << "revival does not refill health";
}

}  // namespace
