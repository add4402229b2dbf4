// The network A banner shows on the top edge from start-up. In play, on every screen shape, no
// HUD control may sit under it (the health bar, the counters and the mini-map were half
// covered), and when the banner goes the top row returns to its authored place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/flow/gameplay_fixture.h"
#include "platform/ui/ui_system.h"

namespace nb::test {
namespace {

struct Box {
    std::string name;
    Vec2 lo, hi;
};

Box ScreenBox(const GameObject& o) {
    const auto c = o.GetComponent<RectTransform>()->ScreenCorners();
    return {o.name(), glm::min(c[0], c[2]), glm::max(c[0], c[2])};
}

bool Overlap(const Box& a, const Box& b) {
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

class HudBelowBanner : public GamePlayTest {
  protected:
    /// The active HUD controls drawn on screen (the camera pad is an unseen touch area over
    /// half the screen).
    std::vector<Box> Controls() {
        std::vector<Box> out;
        for (Transform* t : hud->transform().GetChild(0)->children())
            if (t->gameObject().activeInHierarchy() && t->gameObject().GetComponent<RectTransform>() &&
                t->gameObject().name() != "CameraPad")
                out.push_back(ScreenBox(t->gameObject()));
        return out;
    }
    HouseAdBanner* Banner() {
        AdsManager* ads = AdsManager::Instance();
        return ads && ads->networkA() ? ads->networkA()->banner() : nullptr;
    }
    Box BannerStrip() { return ScreenBox(Banner()->transform().GetChild(0)->gameObject()); }
};

TEST_F(HudBelowBanner, no_control_sits_under_the_top_banner_on_any_screen_shape) {
    Start(0);
    WithoutCutScenes();
    Run(1.0f);  // the shipped banner fill delay is 0.5 s
    ASSERT_NE(Banner(), nullptr);
    ASSERT_TRUE(Banner()->shown());
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{1280, 720}, Shape{640, 360}, Shape{2400, 1080}, Shape{1920, 1080},
                          Shape{2048, 1536}, Shape{1024, 768}, Shape{3840, 2160}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Input::Of(*engine).SetScreenSize(s.w, s.h);
        Frame();
        UiSystem::Of(*engine).Layout();
        const Box strip = BannerStrip();
        EXPECT_NEAR(strip.hi.y - strip.lo.y, 64.0f * static_cast<float>(s.h) / 720.0f, 1.0f)
            << "the strip scales with the height";
        for (const Box& c : Controls()) EXPECT_FALSE(Overlap(c, strip)) << c.name << " is under the banner";
    }
}

TEST_F(HudBelowBanner, the_top_row_goes_back_up_when_the_banner_is_hidden) {
    Start(0);
    WithoutCutScenes();
    Run(1.0f);
    ASSERT_NE(Banner(), nullptr);
    GameObject* profile = Widget("ControlsLayer/PlayerProfile");
    ASSERT_NE(profile, nullptr);
    auto* rt = profile->GetComponent<RectTransform>();
    const float below = rt->anchoredPosition.y;
    AdsManager::Instance()->HideNetABannerView();
    Frame();
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, below + 64.0f);
    AdsManager::Instance()->ShowNetABannerView();
    Frame();
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, below);
}

}  // namespace
}  // namespace nb::test
