// The hero in the training yard, played headless with desktop keys (which drive the same
// touch controls a finger would) and rendered offscreen: walking, mid-jump, on the beam and
// running along the wall. Each shot checks the hero is doing what the picture claims; with
// NB_SCREENSHOT_DIR set, the pictures are written there (docs/screenshots comes from this).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "player/hero_ctrl.h"

using namespace nb;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class YardShots : public ::testing::Test {
  protected:
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("yard-shots-" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    HeroCtrl* hero = nullptr;

    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        AppOptions o;
        o.headless = true;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        test::PinSoftwareGlDriver();
        renderer = CreateHeadlessGraphics(*engine, 1280, 720, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_TRUE(engine->LoadSceneNow("TrainingYard"));
        hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        engine.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    }

    void Key(KeyCode k, bool down) { Input::Of(*engine).Feed(InputEvent::Key(k, down)); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine->Frame(kDt);
    }
    /// Draws one more frame and keeps it (when asked to) under `name`; checks it is a real
    /// picture: sky above, something else below.
    void Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        ASSERT_TRUE(image);
        const Color sky = image->Average(0, 660, 1280, 40), ground = image->Average(0, 0, 1280, 40);
        EXPECT_GT(glm::length(Vec3(sky) - Vec3(ground)), 0.1f) << name;
    }
    void Place(Vec3 p, float yaw = 0) {
        hero->transform().SetPositionAndRotation(p, Euler(0, yaw, 0));
        Run(0.5f);  // let the camera settle behind him
    }
};

}  // namespace

TEST_F(YardShots, hero_walking) {
    Run(0.5f);
    Key(KeyCode::X, true);  // walk gait
    engine->Frame(kDt);
    Key(KeyCode::X, false);
    Key(KeyCode::W, true);
    Run(1.6f);
    EXPECT_TRUE(hero->a->GetBool("Walking"));
    EXPECT_TRUE(hero->Grounded());
    EXPECT_GT(hero->transform().position().z, 1.0f);
    Shoot("hero_walking");
}

TEST_F(YardShots, hero_mid_jump) {
    Run(0.5f);
    Key(KeyCode::W, true);
    Run(1.0f);
    Key(KeyCode::Space, true);
    engine->Frame(kDt);
    Key(KeyCode::Space, false);
    Run(0.3f);
    EXPECT_FALSE(hero->Grounded());
    EXPECT_GT(hero->transform().position().y, 0.5f);
    Shoot("hero_mid_jump");
}

TEST_F(YardShots, hero_on_the_beam) {
    Place({-14, 1.05f, 6.3f});
    Key(KeyCode::X, true);
    engine->Frame(kDt);
    Key(KeyCode::X, false);
    Key(KeyCode::W, true);
    Run(1.2f);
    EXPECT_TRUE(hero->a->GetBool("Balancing"));
    Shoot("hero_on_the_beam");
}

TEST_F(YardShots, hero_running_on_the_wall) {
    Place({-6.95f, 0, 3});
    Key(KeyCode::W, true);
    Run(0.6f);
    Key(KeyCode::Space, true);
    engine->Frame(kDt);
    Key(KeyCode::Space, false);
    // The flag is set at take-off; the picture waits until the run itself is playing, past
    // the blend in from the jump.
    const auto running = [&] {
        return hero->a->GetBool("WallRunL") && !hero->a->IsInTransition(0) &&
               hero->a->GetCurrentAnimatorStateInfo(0).IsName("WallRun.RunL");
    };
    bool ran = false;
    for (int i = 0; i < 45 && !ran; ++i) {
        engine->Frame(kDt);
        ran = running();
    }
    ASSERT_TRUE(ran);
    Run(0.1f);
    ASSERT_TRUE(running());
    Shoot("hero_running_on_the_wall");
}
