// Level 0 started as `nightblade --level 0`, its cut scenes played through and rendered
// offscreen at the moments a player sees them. Each shot checks what it claims; with
// NB_SCREENSHOT_DIR set they are written there (docs/screenshots comes from this).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "core/game_constants.h"
#include "core/game_constants_reset.h"
#include "game_setup.h"
#include "level/cut_scene_controller.h"
#include "level/hud.h"
#include "platform/input/input.h"
#include "platform/prefs/temp_dir.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/ui/text.h"

using namespace nb;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kW = 640, kH = 360;

class CutSceneShots : public ::testing::Test {
  protected:
    nb::test::TempDir dir;
    std::filesystem::path prefs = dir / "prefs.db";
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    HUD* hud = nullptr;
    CutSceneController* intro = nullptr;
    float clock = 0;

    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::unlockedLevel = 0;
        AppOptions o;
        o.headless = true;
        o.level = 0;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        intro = engine->Find("CutSceneController")->GetComponent<CutSceneController>();
    }
    void TearDown() override {
        engine.reset();
        nb::test::ResetGameConstants();
    }
    void RunTo(float seconds) {
        while (clock + kDt * 0.5f < seconds) {
            engine->Frame(kDt);
            clock += kDt;
        }
    }
    /// Draws one more frame and keeps it (when asked to) under `name`.
    std::optional<Bitmap> Shoot(const std::string& name) {
        if (!renderer) {
            test::PinSoftwareGlDriver();
            renderer = CreateHeadlessGraphics(*engine, kW, kH, {.drawOnlyCaptures = true});
        }
        if (!renderer) return std::nullopt;
        engine->Frame(kDt);
        auto image = test::CaptureFrame(*renderer, name, [&] { engine->Frame(kDt); });
        clock += 2 * kDt;
        if (!image) ADD_FAILURE() << "no picture for " << name;
        return image;
    }
    static float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3; }
    /// The average colour of a rectangle given in 1280 x 720 pixels (from the bottom left).
    static Color Area(const Bitmap& shot, int x, int y, int w, int h) {
        const auto s = [](int v) { return v * kW / 1280; };
        return shot.Average(s(x), s(y), std::max(1, s(w)), std::max(1, s(h)));
    }
};

TEST_F(CutSceneShots, intro_caption_dialog_sliding_in_and_the_camera_cut_scene) {
    // Caption 0 half typed over the establishing shot of the town wall.
    RunTo(2 + 0.5f + 1 + 0.05f * 40);
    const auto introShot = Shoot("cutscene_intro_caption");
    if (!introShot) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_GT(intro->cutSceneTxt->text.size(), 30u);
    const Color sky = Area(*introShot, 1050, 660, 200, 40);  // beside the top banner ad
    const Color box = Area(*introShot, 200, 60, 60, 60);     // the caption box's dark left end
    EXPECT_GT(sky.b, sky.r) << "the intro camera looks at the town under the sky";
    EXPECT_LT(Brightness(box), 0.2f) << "the caption box at the bottom";

    // The intro ends with the objective dialog sliding in from an edge.
    RunTo(2 + 24.3f + 0.2f);
    ASSERT_TRUE(hud->transform().GetChild(1)->GetChild(3)->gameObject().activeInHierarchy());
    RunTo(clock + 0.12f);
    const Vec3 rest = hud->transform().GetChild(1)->position();
    const Vec3 at = hud->transform().GetChild(1)->GetChild(3)->position();
    const auto slideShot = Shoot("dialog_slide_in");
    EXPECT_GT(glm::length(at - rest), 20) << "still on its way in";

    // Closed with the back key: the camera flies over the gate and types its caption.
    RunTo(clock + 2);
    Input::Of(*engine).Feed(InputEvent::Key(KeyCode::Escape, true));
    RunTo(clock + kDt);
    Input::Of(*engine).Feed(InputEvent::Key(KeyCode::Escape, false));
    RunTo(clock + 2 + 0.1f * 40);
    EXPECT_GT(hud->cutSceneTxt->text.size(), 30u);
    const auto cameraShot = Shoot("cutscene_camera_caption");
    const Color ground = Area(*cameraShot, 400, 250, 480, 60);
    EXPECT_GT(Brightness(ground), 0.1f) << "the courtyard below the camera";
}

}  // namespace
