// The yard's guard area rendered offscreen, as a player sees it: a patrol from the hero's
// side of the gate, a guard striking, a parry, a death, a health bar, and the priest's shield
// on the hero. Each shot first checks the scene shows what the picture claims; with
// NB_SCREENSHOT_DIR set the pictures are written there (docs/screenshots comes from this).
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "game_setup.h"
#include "platform/anim/clip_player.h"
#include "platform/prefs/temp_dir.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "player/hero_ctrl.h"

namespace {

using nb::Vec3;
constexpr float kDt = 1.0f / 60.0f;

class GuardShots : public ::testing::Test {
  protected:
    // Holds the preferences file the engine is created over, so it has to outlive the engine;
    // TearDown drops the engine first.
    nb::test::TempDir dir;
    std::unique_ptr<nb::Engine> engine;
    nb::Renderer* renderer = nullptr;
    HeroCtrl* hero = nullptr;

    // Game state and shield flag are statics that outlive an engine, so they are set before the
    // scene loads. A skip or failed assertion here keeps the test body from running, which is why
    // the tests use `hero` and `renderer` unchecked.
    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::isShieldVisible = false;
        nb::AppOptions o;
        o.headless = true;
        engine = nb::CreateEngine(o, GameHooksForNightblade(), dir / "prefs.db");
        // Comes before the graphics are created, so that the driver choice is already in place for
        // the new context.
        nb::test::PinSoftwareGlDriver();
        renderer = nb::CreateHeadlessGraphics(*engine, 640, 360, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_TRUE(engine->LoadSceneNow("TrainingYard"));
        hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
    }
    void TearDown() override {
        engine.reset();
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::isShieldVisible = false;
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so float error in the division cannot drop one:
        // 0.6 s gives 36 frames.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine->Frame(kDt);
    }
    // Tests `done` only after a frame, so at least one frame runs even if the condition already
    // holds; 8 s allows up to 480 frames.
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            engine->Frame(kDt);
            if (done()) return true;
        }
        return false;
    }
    // `name` must be an object in the loaded scene that carries an EnemyAI, as both results are
    // dereferenced directly.
    EnemyAI& Guard(const char* name) { return *engine->Find(name)->GetComponent<EnemyAI>(); }
    /// Puts the hero somewhere at set-up (before his first frame) and lets the camera settle.
    void Place(Vec3 p, float yaw) {
        hero->transform().SetPositionAndRotation(p, nb::Euler(0, yaw, 0));
        Run(0.6f);
    }
    // Capturing advances the game by one more frame. Row 0 is the bottom of the picture: the strip
    // at rows 330 to 349 is compared with rows 0 to 19, and a blank or evenly coloured image fails
    // with a difference near 0.
    void Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        ASSERT_TRUE(image);
        const nb::Color sky = image->Average(0, 330, 640, 20), ground = image->Average(0, 0, 640, 20);
        EXPECT_GT(glm::length(Vec3(sky) - Vec3(ground)), 0.1f) << name;
    }
};

bool Striking(const EnemyAI& g) {
    for (const char* c : {"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"})
        if (g.ani->IsPlaying(c) && (*g.ani)[c]->time > 0.3) return true;
    return false;
}

TEST_F(GuardShots, a_patrol_seen_from_the_hero_inside_the_gate) {
    Place({-11, 0, -23.5f}, 0);
    Run(4.0f);
    EXPECT_TRUE(Guard("PatrolGuard1").isPatrolling);
    EXPECT_FALSE(Guard("PatrolGuard1").isStartTracking);
    Shoot("guards_patrol");
}

TEST_F(GuardShots, the_gate_guard_strikes_the_hero) {
    Place({-10.7f, 0, -26.8f}, 0);
    EnemyAI& g = Guard("GateGuard");
    ASSERT_TRUE(RunUntil(8, [&] { return g.isReached && Striking(g); }));
    Shoot("guard_striking");
}

TEST_F(GuardShots, a_guard_parries_a_blow_and_shows_its_health_bar) {
    Place({-10.7f, 0, -26.8f}, 0);
    EnemyAI& g = Guard("GateGuard");
    ASSERT_TRUE(RunUntil(4, [&] { return g.isReached; }));
    g.GotHit(30, false, false);
    Run(0.6f);
    EXPECT_TRUE(g.isHealthBarAttached);
    Shoot("guard_health_bar");
    // Repeats a blow of 1 until one starts the defend clip. No frame runs in between, and the
    // limit of 200 lets the assertion below fail instead of looping forever.
    for (int i = 0; i < 200 && !g.ani->IsPlaying("defend"); ++i) g.GotHit(1, true, false);
    ASSERT_TRUE(g.ani->IsPlaying("defend"));
    Run(0.2f);
    Shoot("guard_parry");
}

TEST_F(GuardShots, a_guard_dies) {
    Place({-10.7f, 0, -26.8f}, 0);
    EnemyAI& g = Guard("GateGuard");
    ASSERT_TRUE(RunUntil(4, [&] { return g.isReached; }));
    g.GotHit(50, false, false);
    g.GotHit(50, false, false);
    // Checked before any further frame, so death must be registered within GotHit itself.
    ASSERT_TRUE(g.isDied);
    Run(1.3f);
    Shoot("guard_death");
}

TEST_F(GuardShots, the_priests_shield_on_the_hero) {
    Place({0, 0, 0}, 0);
    hero->showShieldOnPlayer();
    Run(2.5f);
    // After 150 frames the shield must still exist, or the picture would show a bare hero.
    ASSERT_TRUE(hero->shield);
    Shoot("hero_shield");
}

}  // namespace
