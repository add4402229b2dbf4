// The yard's town square rendered offscreen as a player sees it: townsfolk strolling down the
// street, a crowd fleeing the hero, the priest praying as the shield reaches the hero,
// prisoners leaving their opened cells, and the goal ring. Each shot first checks the scene
// shows what the picture claims; with NB_SCREENSHOT_DIR set the pictures are written there
// (docs/screenshots comes from this).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "game_setup.h"
#include "level/door.h"
#include "platform/anim/clip_player.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "player/hero_camera.h"
#include "player/hero_ctrl.h"

namespace {

using nb::Vec3;
constexpr float kDt = 1.0f / 60.0f;

class TownShots : public ::testing::Test {
  protected:
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("town-shots-" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<nb::Engine> engine;
    nb::Renderer* renderer = nullptr;
    HeroCtrl* hero = nullptr;

    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::isShieldVisible = false;
        nb::AppOptions o;
        o.headless = true;
        engine = nb::CreateEngine(o, GameHooksForNightblade(), prefs);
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
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    }
    void Key(nb::KeyCode k, bool down) { nb::Input::Of(*engine).Feed(nb::InputEvent::Key(k, down)); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine->Frame(kDt);
    }
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            engine->Frame(kDt);
            if (done()) return true;
        }
        return false;
    }
    CivillionAI& Civ(const char* name) { return *engine->Find(name)->GetComponent<CivillionAI>(); }
    /// Puts the hero somewhere at set-up (before his first frame) and lets the camera settle.
    void Place(Vec3 p, float yaw) {
        hero->transform().SetPositionAndRotation(p, nb::Euler(0, yaw, 0));
        Run(0.6f);
    }
    void Shoot(const std::string& name) {
        auto image = nb::test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        ASSERT_TRUE(image);
        const nb::Color sky = image->Average(340, 335, 120, 20), ground = image->Average(200, 0, 240, 20);
        EXPECT_GT(glm::length(Vec3(sky) - Vec3(ground)), 0.1f) << name;
    }
    /// Frames the shot from a fixed eye instead of the hero's rig; the hero's walk keys then
    /// move him relative to this view.
    void LookFrom(Vec3 eye, Vec3 at) {
        if (auto* rig = hero->GetComponent<HeroCamera>()) rig->SetEnabled(false);
        nb::Transform& cam = engine->FindWithTag("MainCamera")->transform();
        cam.SetPosition(eye);
        cam.LookAt(at);
    }
    int Count(bool (*what)(const CivillionAI&)) {
        int n = 0;
        for (auto* c : engine->activeScene().Find("TownSquare")->GetComponentsInChildren<CivillionAI>())
            if (what(*c)) ++n;
        return n;
    }
};

bool Walking(const CivillionAI& c) {
    return c.ani->IsPlaying("walking") && c.nav->speed > 0;
}
bool Fleeing(const CivillionAI& c) {
    return c.isTerrified || c.ani->IsPlaying("run");
}

TEST_F(TownShots, townsfolk_strolling_down_the_street) {
    Place({46, 0, -3.5f}, 0);
    EXPECT_TRUE(RunUntil(8.0f, [&] { return Count(Walking) >= 3; })) << "people walking about";
    EXPECT_EQ(Count(Fleeing), 0);
    Shoot("town_street");
}

TEST_F(TownShots, the_market_crowd_flees_the_hero) {
    Place({46, 0, -1}, 0);
    Run(1.0f);
    Key(nb::KeyCode::W, true);
    ASSERT_TRUE(RunUntil(6.0f, [&] { return Count(Fleeing) >= 2; }));
    Key(nb::KeyCode::W, false);
    Run(1.6f);
    EXPECT_GE(Count(Fleeing), 2);
    Shoot("town_fleeing");
}

TEST_F(TownShots, the_priest_prays_and_grants_the_shield) {
    Place({46, 0, 21.5f}, 0);
    CivillionAI& priest = Civ("Priest");
    Key(nb::KeyCode::W, true);
    ASSERT_TRUE(RunUntil(6.0f, [&] { return priest.isTerrified; }));
    Key(nb::KeyCode::W, false);
    ASSERT_TRUE(RunUntil(3.0f, [&] { return GameConstants::isShieldVisible; }));
    Run(0.5f);
    EXPECT_TRUE(priest.ani->IsPlaying("dua"));
    Shoot("town_priest_shield");
}

TEST_F(TownShots, prisoners_leave_their_opened_cells) {
    Place({44.15f, 0, -2.0f}, 180);
    LookFrom({45.0f, 2.6f, 0.5f}, {45.5f, 0.8f, -7.5f});
    Door* gate = nullptr;
    for (Door* d : engine->activeScene().Find("TownSquare")->GetComponentsInChildren<Door>())
        if (d->transform().position().x < 46) gate = d;
    ASSERT_NE(gate, nullptr);
    Key(nb::KeyCode::W, true);
    ASSERT_TRUE(RunUntil(4.0f, [&] { return gate->isGateOpen; }));
    Key(nb::KeyCode::W, false);
    // He steps back out of the doorway to let the prisoner through.
    Key(nb::KeyCode::S, true);
    Run(0.7f);
    Key(nb::KeyCode::S, false);
    Run(1.6f);
    EXPECT_GE(Count([](const CivillionAI& c) { return c.isPrisoner && c.isTrackOnExitPoint; }), 1);
    Shoot("town_prisoners_leaving");
}

TEST_F(TownShots, the_goal_ring) {
    Place({47.3f, 0, 4.2f}, 0);
    const Vec3 eye{48.2f, 2.3f, 1.2f};
    LookFrom(eye, {46, 1.4f, 7.5f});
    nb::GameObject* hoop = engine->Find("Hoop");
    ASSERT_NE(hoop, nullptr);
    // The hoop turns; shoot it when it faces the eye.
    EXPECT_TRUE(RunUntil(5.0f, [&] {
        const Vec3 toEye = glm::normalize(eye - hoop->transform().position());
        return std::abs(glm::dot(hoop->transform().up(), toEye)) > 0.9f;
    }));
    Shoot("goal_ring");
}

}  // namespace
