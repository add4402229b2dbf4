// Waves: one guard let loose per pass at a shrinking interval, the level completed once the
// whole list is dead (at once when it already is), the final challenge finished by its wave
// alone, and lists that are empty or hold lost guards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "guard_arena.h"
#include "level/enemy_wave_controller.h"
#include "platform/core/log.h"

namespace {

using json = nlohmann::json;
using GS = GameConstants::GameState;

// The wave finds its guards by name, so the list has to match the names of guards in the same
// scene; a name without a guard is a lost entry.
json WaveRoot(const std::vector<std::string>& guards, int activationTime) {
    return {
        {"name", "WaveRoot"},
        {"components",
         {{{"type", "EnemyWaveController"}, {"enemies", guards}, {"enemyActivationTime", activationTime}}}}};
}

// Takes the array by value and returns it with the guards appended, so further objects can be
// added to the result. They stand 4 apart at z 12: W0 at x -12, W3 at x 0.
json Guards(int n, json extra = json::array()) {
    for (int i = 0; i < n; ++i)
        extra.push_back(GuardArena::GuardObject("Guard", "W" + std::to_string(i),
                                                {-12.0f + 4.0f * static_cast<float>(i), 0, 12}));
    return extra;
}

// Must produce the same names as `Guards`, as the wave is linked to them by these strings alone.
std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("W" + std::to_string(i));
    return names;
}

TEST(Waves, let_one_guard_loose_per_pass_at_a_shrinking_interval_and_complete_when_all_are_dead) {
    // No hero: released guards have no one to chase, so the passes are all that happens.
    json extra = Guards(4);
    extra.push_back(WaveRoot(Names(4), 6));
    extra.push_back({{"name", "Civillions"}, {"children", {{{"name", "Townsman"}}}}});
    GuardArena arena(extra, {0, 0, 0}, false);
    // Checked before any step is played, so the group has to be gone by the time the arena is
    // built.
    EXPECT_EQ(arena.engine().Find("Civillions"), nullptr) << "wave levels have no civilians";
    auto& wave = *arena.engine().Find("WaveRoot")->GetComponent<EnemyWaveController>();
    std::vector<EnemyAI*> guards;
    for (int i = 0; i < 4; ++i) guards.push_back(&arena.Guard("W" + std::to_string(i)));

    wave.StartEnemiesTracking();
    wave.StartEnemiesTracking();  // a second start changes nothing
    // -1 means not released yet, which lets `watch` record only the first time it sees a guard
    // tracking.
    std::vector<float> releasedAt(4, -1);
    float t = 0;
    // Notes the time first and advances it afterwards, so a release is stamped with the time at
    // the start of the step in which it is seen.
    auto watch = [&] {
        for (std::size_t i = 0; i < guards.size(); ++i)
            if (releasedAt[i] < 0 && guards[i]->isAlwaysTracking) releasedAt[i] = t;
        t += GuardArena::kDt;
        return true;
    };
    // Called once by hand because the first pass runs inside `StartEnemiesTracking` itself; W0 is
    // therefore stamped 0.
    watch();
    EXPECT_TRUE(guards[0]->isAlwaysFollowAfterTracking);
    EXPECT_EQ(guards[0]->rangeDistance, 3.0f);
    EXPECT_FALSE(guards[1]->isAlwaysTracking) << "one guard per pass";
    arena.Play(13.0f, {0, 0}, watch);
    // Waits of 5, 4 and 3 s (the interval drops by one per pass and stops at 3).
    EXPECT_NEAR(releasedAt[0], 0.0f, 0.05f);
    // The interval of 6 drops to 5 before the first wait, so the releases fall at 5, 5 + 4 = 9 and
    // 9 + 3 = 12 seconds.
    EXPECT_NEAR(releasedAt[1], 5.0f, 0.1f);
    EXPECT_NEAR(releasedAt[2], 9.0f, 0.1f);
    EXPECT_NEAR(releasedAt[3], 12.0f, 0.1f);
    EXPECT_EQ(wave.enemyActivationTime, 3);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);

    for (int i = 0; i < 3; ++i) guards[static_cast<std::size_t>(i)]->GotHit(100000, false, true);
    // Deaths are counted by a pass, not at the hit. The interval has settled at 3 seconds, so 3.5
    // always contains one pass.
    arena.Play(3.5f);
    EXPECT_EQ(wave.enemyDiedCounter, 3);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay) << "one guard still lives";
    guards[3]->GotHit(100000, false, true);
    arena.Play(3.5f);
    EXPECT_EQ(wave.enemyDiedCounter, 4);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
}

TEST(Waves, a_list_dead_at_the_first_pass_completes_at_once_and_an_empty_one_does_nothing) {
    {
        json extra = Guards(2);
        extra.push_back(WaveRoot(Names(2), 10));
        GuardArena arena(extra, {0, 0, 0}, false);
        // Both die before the wave starts, so its very first pass finds the whole list dead and
        // completes the level without a single frame being played.
        arena.Guard("W0").GotHit(100000, false, false);
        arena.Guard("W1").GotHit(100000, false, false);
        GameConstants::currentGameState = GS::GamePlay;
        arena.engine().Find("WaveRoot")->GetComponent<EnemyWaveController>()->StartEnemiesTracking();
        EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
    }
    {
        nb::LogCapture log;
        GuardArena arena(json::array({WaveRoot({}, 10)}), {0, 0, 0}, false);
        arena.engine().Find("WaveRoot")->GetComponent<EnemyWaveController>()->StartEnemiesTracking();
        arena.Play(1.0f);
        // An empty list would also count as entirely dead, so it is turned away separately with a
        // log message instead of winning the level.
        EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay) << "no level handed out for no fight";
        EXPECT_EQ(log.Count("no guards in the wave"), 1);
    }
}

TEST(Waves, a_guard_removed_from_the_level_counts_as_dead_and_the_others_still_finish_it) {
    json extra = Guards(3);
    extra.push_back(WaveRoot(Names(3), 4));
    GuardArena arena(extra, {0, 0, 0}, false);
    arena.engine().Destroy(arena.engine().Find("W1"));
    // Gives the removal time to take effect before the wave looks at its list.
    arena.Play(0.1f);
    auto& wave = *arena.engine().Find("WaveRoot")->GetComponent<EnemyWaveController>();
    wave.StartEnemiesTracking();
    EXPECT_TRUE(arena.Guard("W0").isAlwaysTracking);
    // The first pass already counts the missing W1 as dead while it lets W0 loose. Without that
    // the tally could reach only 2 of 3 and the level would never end.
    EXPECT_EQ(wave.enemyDiedCounter, 1);
    arena.Guard("W0").GotHit(100000, false, false);
    arena.Guard("W2").GotHit(100000, false, false);
    arena.Play(3.5f);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
}

TEST(Waves, the_final_challenge_is_won_by_its_wave_with_the_hero_fighting_nearby) {
    // The level is set before building, for objects that read it then, and once more afterwards in
    // case the arena changed it.
    GameConstants::currentLevel = 9;
    json extra = Guards(2);
    extra.push_back(WaveRoot(Names(2), 4));
    GuardArena arena(extra, {0, 0, -12});
    GameConstants::currentLevel = 9;
    auto& wave = *arena.engine().Find("WaveRoot")->GetComponent<EnemyWaveController>();
    wave.StartEnemiesTracking();
    EnemyAI& first = arena.Guard("W0");
    // The loosed guard runs at the hero from far beyond its range.
    const float before = Flat(first.transform().position(), arena.hero()->transform().position());
    arena.Play(2.0f);
    EXPECT_LT(Flat(first.transform().position(), arena.hero()->transform().position()), before - 3.0f);
    first.GotHit(100000, false, false);
    arena.Guard("W1").GotHit(100000, false, false);
    arena.Play(3.5f);
    EXPECT_EQ(GameConstants::currentGameState, GS::LevelCompleted);
    // These tests have no fixture to restore the globals, so the level is put back by hand.
    GameConstants::currentLevel = 0;
}

}  // namespace
