// The dungeon challenges are won by level 0's wave: the template's "WaveRoot" lists every guard
// of the castle gate, and the challenge completes once they are all dead.
#include "enemies/enemy_ai.h"
#include "level/enemy_wave_controller.h"
#include "level/flow/gameplay_fixture.h"

namespace nb::test {
namespace {

using GS = GameConstants::GameState;

class ChallengeWave : public GamePlayTest {};

TEST_F(ChallengeWave, a_challenge_completes_when_every_guard_of_the_wave_is_dead) {
    Start(0, 1);
    WithoutCutScenes();
    Frame();
    GameObject* root = engine->Find("WaveRoot");
    ASSERT_NE(root, nullptr);
    auto* wave = root->GetComponent<EnemyWaveController>();
    ASSERT_NE(wave, nullptr);
    // Gate keepers first, the Gladiators last, as the level describes them.
    ASSERT_EQ(wave->enemies.size(), 9u);
    for (const auto& guard : wave->enemies) ASSERT_NE(guard.Get(), nullptr);
    EXPECT_EQ(wave->enemies.back()->gameObject().name(), "Gladiator_2");

    wave->StartEnemiesTracking();
    Run(0.5f);
    EXPECT_EQ(GameConstants::currentGameState, GS::GamePlay);
    for (const auto& guard : wave->enemies) guard->GotHit(100000, false, false);
    EXPECT_TRUE(RunUntil([] { return GameConstants::currentGameState == GS::LevelCompleted; }, 10));
}

}  // namespace
}  // namespace nb::test
