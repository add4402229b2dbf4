// The bot wins the final challenge and each dungeon challenge by the wave: every guard of the
// wave dead, no ring entered, nothing unlocked. Each run is played once and read by all its
// checks. Pictures from the hero's camera go to NB_SCREENSHOT_DIR when it is set: four of
// level 9 (the start, a fight, the crowd, a gladiator) and one fight per challenge.
#include <chrono>
#include <cstdio>
#include <string>

#include "e2e/bot/bot_fixture.h"
#include "enemies/enemy_ai.h"
#include "level/enemy_wave_controller.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "player/hero_ctrl.h"

namespace {

struct WaveRun {
    int level, dungeon;
    /// The challenge's one picture shows a fight with this guard.
    const char* foe;
};

class BotWaves : public BotLevel, public ::testing::WithParamInterface<WaveRun> {
  protected:
    void StartRun(const WaveRun& r) {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::unlockedLevel = 0;
        nb::AppOptions o;
        o.headless = true;
        o.level = r.dungeon >= 0 ? -1 : r.level;
        o.dungeon = r.dungeon;
        o.bot = true;
        engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
        ASSERT_EQ(DirectStartScene(o, *nb::AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        run = &engine->services().Emplace<BotRun>(*engine, LevelBot::Mode::Complete, 300);
    }
    void TearDown() override {
        BotLevel::TearDown();
        GameConstants::isDungeonModeActivated = false;
        GameConstants::currentDungeonLevel = 0;
        GameConstants::currentLevel = 0;
    }
};

TEST_P(BotWaves, the_bot_wins_by_the_wave) {
    NB_SKIP_LONG_UNDER_SANITIZERS();
    const WaveRun r = GetParam();
    const auto began = std::chrono::steady_clock::now();
    StartRun(r);
    nb::GameObject* root = engine->Find("WaveRoot");
    ASSERT_NE(root, nullptr);
    EnemyWaveController* wave = root->GetComponent<EnemyWaveController>();
    ASSERT_NE(wave, nullptr);
    HeroCtrl* hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    nb::test::PinSoftwareGlDriver();
    nb::Renderer* renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
    const std::string prefix = r.dungeon >= 0 ? "challenge" + std::to_string(r.dungeon) : "level9_";
    int taken = 0;
    const auto shoot = [&](int bit, const std::string& name) {
        if (!renderer || (taken & bit)) return;
        taken |= bit;
        if (!nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(1.0f / 60.0f); }))
            ADD_FAILURE() << "no picture " << name;
    };
    bool crowdSeen = false;
    Play([&] {
        if (!wave->isTracking()) return false;
        nb::GameObject* foe = run->bot() ? run->bot()->foe() : nullptr;
        const nb::Vec3 at = hero->transform().position();
        bool ahead = false;
        float near = 1e9f;
        if (foe) {
            const nb::Vec3 to = foe->transform().position() - at;
            near = std::hypot(to.x, to.z);
            ahead = glm::dot(glm::normalize(nb::Vec3(to.x, 0, to.z) + nb::Vec3(0, 0, 1e-4f)),
                             hero->transform().forward()) > 0.9f;
        }
        if (r.dungeon >= 0) {
            if (foe && ahead && near < 12 && foe->name().find(r.foe) != std::string::npos) shoot(1, prefix);
            return false;
        }
        if (run->seconds() > 0 && !(taken & 1)) shoot(1, prefix + "start");
        if (foe && ahead && near < 9) shoot(2, prefix + "fight");
        // The crowd: the hero facing the stands across the floor with the bow up.
        crowdSeen |= hero->weaponState == HeroCtrl::WeaponState::Bow && foe && near > 10;
        if (crowdSeen) shoot(4, prefix + "crowd");
        if (foe && ahead && foe->name().rfind("Gladiator", 0) == 0) shoot(8, prefix + "gladiator");
        return false;
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_NE(run->bot(), nullptr);
    EXPECT_EQ(run->result(), BotRun::Result::Completed) << run->Verdict();
    for (const auto& g : wave->enemies)
        EXPECT_TRUE(!g || g->isDied) << g->gameObject().name() << " still stands";
    if (r.dungeon >= 0) {
        EXPECT_NE(engine->Find("Ring_Goal"), nullptr) << "won by the wave, not by the ring";
        EXPECT_TRUE(GameConstants::isDungeonModeActivated);
    }
    EXPECT_EQ(GameConstants::unlockedLevel, 0) << "neither a challenge nor level 9 unlocks a level";
    EXPECT_GT(run->bot()->shots(), 0);
    std::printf("%s (%.1f s of wall time)\n", run->Verdict().c_str(), wall);
}

INSTANTIATE_TEST_SUITE_P(Waves, BotWaves,
                         ::testing::Values(WaveRun{9, -1, ""}, WaveRun{0, 0, "GateKeeper"},
                                           WaveRun{0, 1, "Gladiator"}, WaveRun{0, 2, "Patrol"}));

}  // namespace
