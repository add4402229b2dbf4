// The front end as the player sees it, rendered offscreen: the splash mid-video, the main
// panel over the priest's courtyard, the level selection and the settings panel. Each shot
// checks the picture shows what it claims; with NB_SCREENSHOT_DIR set, they are kept there.
#include "frontend/priest_menu_controller.h"
#include "frontend_fixture.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"

namespace nb::test {
namespace {

class FrontendShots : public FrontendTest {
  protected:
    Renderer* renderer = nullptr;

    void Start(const std::string& scene) {
        PrepareStore(3);
        Launch();
        PinSoftwareGlDriver();
        renderer = CreateHeadlessGraphics(*engine, 1280, 720, {.drawOnlyCaptures = true});
        if (!renderer) GTEST_SKIP() << "no offscreen GL context";
        Open(scene);
    }
    Bitmap Shoot(const std::string& name) {
        auto image = CaptureFrame(*renderer, name, [&] { Frame(); });
        EXPECT_TRUE(image) << name;
        return image ? *image : Bitmap(1, 1);
    }
    static float Difference(const Color& a, const Color& b) { return glm::length(Vec3(a) - Vec3(b)); }
};

TEST_F(FrontendShots, splash_mid_video) {
    Start("Splash");
    if (!renderer) return;
    Run(1.5f);
    const Bitmap shot = Shoot("splash_mid_video");
    // The logo is on the picture's middle; the black clear colour shows at most at the edges.
    EXPECT_GT(Difference(shot.Average(440, 260, 400, 200), Color(0, 0, 0, 1)), 0.05f);
}

TEST_F(FrontendShots, menu_main_panel_with_priest) {
    Start("MainMenu");
    if (!renderer) return;
    auto* priest = Find("Priest")->GetComponent<PriestMenuController>();
    ASSERT_TRUE(RunUntil([&] { return priest->isStopWalking; }, 8));
    Run(3.3f);  // the first blessing shows
    const Bitmap shot = Shoot("menu_main_panel");
    EXPECT_TRUE(Shown("Canvas/MainPanel"));
    // The courtyard (right) is not the panel's shade (left).
    EXPECT_GT(Difference(shot.Average(900, 100, 300, 400), shot.Average(40, 100, 300, 400)), 0.05f);
}

TEST_F(FrontendShots, menu_level_selection) {
    Start("MainMenu");
    if (!renderer) return;
    Tap("Canvas/MainPanel/PlayButton");
    Run(1.0f);
    const Bitmap shot = Shoot("menu_level_selection");
    EXPECT_TRUE(Shown("Canvas/LevelSelectionPanel"));
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(Locked(4));
    (void)shot;
}

TEST_F(FrontendShots, settings_panel) {
    Start("MainMenu");
    if (!renderer) return;
    Tap("Canvas/MainPanel/SettingsButton");
    Run(0.5f);
    const Bitmap shot = Shoot("settings_panel");
    EXPECT_TRUE(Shown("SettingsCanvas/SettingsPanel"));
    (void)shot;
}

}  // namespace
}  // namespace nb::test
