// The level's HUD on phone and tablet shapes: 20:9 and 19.5:9 phones with a notch, a 4:3
// tablet and the desktop reference. Every control stays inside the safe area, the touch
// controls do not run into each other, and on a display of known DPI a button keeps about
// one thumb's size. With NB_SCREENSHOT_DIR set, the phone and tablet pictures are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "phone_fixture.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

using namespace nb;

namespace {

struct Shape {
    const char* name;
    int width;
    int height;
    float dpi;  // 0: unknown (desktop)
    ScreenInsets safe;
    bool shoot;
};

struct Box {
    std::string name;
    Vec2 lo;
    Vec2 hi;
};

class ScreenShapes : public test::PhoneLevel, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        const Shape& s = GetParam();
        if (!run.Start("", 0, s.width, s.height)) GTEST_SKIP() << "no offscreen GL context";
        Input& in = Input::Of(*run.engine);
        in.SetSafeAreaInsets(s.safe);
        in.SetDisplayDpi(s.dpi);
        hud = run.engine->FindWithTag("HUD")->GetComponent<HUD>();
        ASSERT_NE(hud, nullptr);
        run.Run(0.5f);
    }
    /// Screen rectangles of the active children of a HUD layer.
    std::vector<Box> Boxes(int layer) {
        UiSystem::Of(*run.engine).Layout();
        std::vector<Box> out;
        for (Transform* t : hud->transform().GetChild(layer)->children()) {
            if (!t->gameObject().activeInHierarchy()) continue;
            auto* rt = t->gameObject().GetComponent<RectTransform>();
            if (!rt) continue;
            const auto c = rt->ScreenCorners();
            out.push_back({t->gameObject().name(), glm::min(c[0], c[2]), glm::max(c[0], c[2])});
        }
        return out;
    }
};

TEST_P(ScreenShapes, controls_stay_in_the_safe_area_apart_and_thumb_sized) {
    const Shape& s = GetParam();
    const float left = s.safe.left, bottom = s.safe.bottom;
    const float right = static_cast<float>(s.width) - s.safe.right,
                top = static_cast<float>(s.height) - s.safe.top;
    const std::vector<Box> controls = Boxes(0);
    ASSERT_GT(controls.size(), 10u);
    for (const Box& b : controls) {
        if (b.name == "CameraPad") continue;  // the pad is the free half of the screen, behind the buttons
        EXPECT_GE(b.lo.x, left - 1) << b.name;
        EXPECT_GE(b.lo.y, bottom - 1) << b.name;
        EXPECT_LE(b.hi.x, right + 1) << b.name;
        EXPECT_LE(b.hi.y, top + 1) << b.name;
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Box &a = controls[i], &b = controls[j];
            if (a.name == "CameraPad" || b.name == "CameraPad") continue;
            const bool apart =
                a.hi.x <= b.lo.x + 1 || b.hi.x <= a.lo.x + 1 || a.hi.y <= b.lo.y + 1 || b.hi.y <= a.lo.y + 1;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
    if (s.dpi > 0) {
        for (const Box& b : controls) {
            if (b.name != "PunchButton" && b.name != "MoveStick") continue;
            const float mm = (b.hi.y - b.lo.y) / s.dpi * 25.4f;
            if (b.name == "PunchButton") {
                EXPECT_GT(mm, 9.0f) << "a thumb needs about a centimetre";
                EXPECT_LT(mm, 17.0f);
            } else {
                EXPECT_GT(mm, 20.0f);
                EXPECT_LT(mm, 36.0f);
            }
        }
    }

    // The pause dialog fits the screen too.
    hud->PauseLevel();
    run.Frame();
    for (const Box& b : Boxes(1)) {
        EXPECT_GE(b.lo.x, -1) << b.name;
        EXPECT_LE(b.hi.x, static_cast<float>(s.width) + 1) << b.name;
    }
    // So does its backdrop, once the dialog has slid in: it dims the strip beside a notch too.
    run.Run(2.2f);
    Transform* pause = nullptr;
    for (Transform* t : hud->transform().GetChild(1)->children())
        if (t->gameObject().activeSelf()) pause = t;
    ASSERT_NE(pause, nullptr);
    UiSystem::Of(*run.engine).Layout();
    const auto dim = pause->Find("Backdrop")->gameObject().GetComponent<RectTransform>()->ScreenCorners();
    EXPECT_LE(glm::min(dim[0].x, dim[2].x), 1);
    EXPECT_LE(glm::min(dim[0].y, dim[2].y), 1);
    EXPECT_GE(glm::max(dim[0].x, dim[2].x), static_cast<float>(s.width) - 1);
    EXPECT_GE(glm::max(dim[0].y, dim[2].y), static_cast<float>(s.height) - 1);
    // The interstitial the pause brings dims the whole screen, the strip beside a notch
    // included, while its card and close button stay inside the safe area.
    std::vector<HouseAdCard*> cards = AdsManager::Instance()->networkB()->shownCards();
    if (HouseAdCard* a = AdsManager::Instance()->networkA()->shownCard()) cards.push_back(a);
    ASSERT_FALSE(cards.empty()) << "the pause shows an interstitial";
    UiSystem::Of(*run.engine).Layout();
    for (HouseAdCard* card : cards) {
        const auto backdrop = card->transform().Find("Backdrop")->gameObject().GetComponent<RectTransform>();
        const auto b = backdrop->ScreenCorners();
        EXPECT_LE(glm::min(b[0].x, b[2].x), 1);
        EXPECT_LE(glm::min(b[0].y, b[2].y), 1);
        EXPECT_GE(glm::max(b[0].x, b[2].x), static_cast<float>(s.width) - 1);
        EXPECT_GE(glm::max(b[0].y, b[2].y), static_cast<float>(s.height) - 1);
        for (const char* part : {"Panel", "Panel/CloseButton"}) {
            const auto c =
                card->transform().Find(part)->gameObject().GetComponent<RectTransform>()->ScreenCorners();
            EXPECT_GE(glm::min(c[0].x, c[2].x), left - 1) << part;
            EXPECT_GE(glm::min(c[0].y, c[2].y), bottom - 1) << part;
            EXPECT_LE(glm::max(c[0].x, c[2].x), right + 1) << part;
            EXPECT_LE(glm::max(c[0].y, c[2].y), top + 1) << part;
        }
        card->closeButton()->Click();
    }
    hud->ResumeLevel();

    if (!s.shoot) return;
    run.Run(1.0f);  // the pause dialog's backdrop fades away
    auto image = test::CaptureFrame(*run.renderer, std::string("screen_") + s.name, [&] { run.Frame(); });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, s.width);
    EXPECT_EQ(image->height, s.height);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenShapes,
    ::testing::Values(Shape{"2400x1080", 2400, 1080, 400, {.left = 110}, true},
                      Shape{"2340x1080_notch_right", 2340, 1080, 420, {.bottom = 40, .right = 100}, false},
                      Shape{"2048x1536", 2048, 1536, 264, {}, true},
                      Shape{"1280x720_desktop", 1280, 720, 0, {}, false},
                      Shape{"1920x1080_dpi_unknown", 1920, 1080, 0, {.top = 60}, false}),
    [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// The canvas alone: the safe area moves and shrinks it; insets that would eat the screen are
// held to half of it; nonsense values count as none.
TEST(CanvasSafeArea, fits_inside_the_insets_and_survives_bad_ones) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Canvas");
    auto* canvas = go->AddComponent<Canvas>();
    canvas->matchWidthOrHeight = 1;
    Input& in = Input::Of(engine);
    in.SetScreenSize(2400, 1080);
    canvas->Fit(2400, 1080, {.left = 120}, 0);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    EXPECT_NEAR(go->transform().position().x, 120 + 2280 * 0.5f, 0.01f);
    EXPECT_NEAR(canvas->size().x, 2280 / 1.5f, 0.01f);

    in.SetSafeAreaInsets({.left = 2000, .bottom = -5, .right = 1000, .top = std::nanf("")});
    const ScreenInsets held = in.safeAreaInsets();
    EXPECT_NEAR(held.left + held.right, 1200, 0.01f);
    EXPECT_EQ(held.bottom, 0);
    EXPECT_EQ(held.top, 0);
    canvas->Fit(2400, 1080);
    EXPECT_GT(canvas->size().x, 0);
    EXPECT_TRUE(std::isfinite(canvas->scaleFactor()));

    // A display DPI shrinks a tablet's scale, never grows a phone's past the resolution's.
    canvas->referenceDpi = 250;
    canvas->Fit(2048, 1536, {}, 264);
    EXPECT_NEAR(canvas->scaleFactor(), 1536.0f / 720 / 1.5f, 0.01f);  // held at the limit
    canvas->Fit(2400, 1080, {}, 560);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    canvas->Fit(2400, 1080, {}, 0);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
}

}  // namespace
