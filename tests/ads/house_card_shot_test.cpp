// The house interstitial as a player sees it, drawn by the real renderer (llvmpipe here).
#include <cstdlib>
#include <memory>

#include "ads/ads_manager.h"
#include "platform/app/app.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/settings.h"
#include "platform/prefs/temp_dir.h"
#include "platform/render/camera.h"
#include "platform/render/gl_fixture.h"

namespace {

class HouseCardShot : public nb::test::GlTest {
  protected:
    void SetUp() override { MakeGraphics(640, 360); }
};

/// Share of the pixels in a box (bottom-left x0, y0) that pass `test`.
template <typename F>
float Share(const nb::Bitmap& f, int x0, int y0, int w, int h, F test) {
    int hits = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) hits += test(f.Pixel(x, y)) ? 1 : 0;
    return static_cast<float>(hits) / static_cast<float>(w * h);
}

TEST_F(HouseCardShot, a_house_interstitial_covers_the_game_with_its_card_and_close_button) {
    if (!renderer) return;
    nb::test::TempDir temp;
    const char* assets = std::getenv("NB_ASSETS");
    ASSERT_NE(assets, nullptr);
    // The shipped settings (their house cards), with no user file in the way.
    engine.services().Emplace<nb::AppContext>(
        nb::Settings(std::filesystem::path(assets) / "settings.json", temp.Path() / "none.json"),
        std::make_unique<nb::Prefs>(temp.Path() / "prefs.db"));
    auto* cam = engine.activeScene().CreateObject("Camera")->AddComponent<nb::Camera>();
    cam->clearFlags = nb::Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0.35f, 0.5f, 0.65f, 1};
    auto* ads = engine.activeScene().CreateObject("AdsManager")->AddComponent<AdsManager>();
    for (int i = 0; i < 40; ++i) engine.Frame(1.0f / 60.0f);  // the networks fill (0.5 s)
    ASSERT_NE(ads->networkA()->banner(), nullptr);
    ads->showInterstitialAdsInCounter();
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
    ASSERT_NE(ads->networkB()->shownCard(), nullptr);

    auto shot = nb::test::CaptureFrame(*renderer, "house_interstitial", [&] { engine.Frame(1.0f / 60.0f); });
    ASSERT_TRUE(shot);
    const nb::Bitmap& f = *shot;
    // Canvas units are half a pixel here: the 900 × 520 card spans x 95..545, y 50..310.
    auto backdrop = [](nb::Color c) { return c.r < 0.1f && c.g < 0.1f && c.b < 0.1f; };
    auto panel = [](nb::Color c) { return c.b > c.g && c.r > 0.1f && c.r < 0.25f; };
    auto red = [](nb::Color c) { return c.r > 0.6f && c.g < 0.4f; };
    auto gold = [](nb::Color c) { return c.r > 0.7f && c.g > 0.6f && c.b < 0.6f; };
    EXPECT_GT(Share(f, 5, 5, 60, 60, backdrop), 0.95f) << "the game is covered around the card";
    EXPECT_GT(Share(f, 100, 60, 60, 30, panel), 0.95f) << "the card's own colour";
    EXPECT_GT(Share(f, 480, 287, 60, 18, red), 0.4f) << "the close button, top right of the card";
    EXPECT_GT(Share(f, 120, 205, 400, 40, gold), 0.03f) << "the title is written";
}

}  // namespace
