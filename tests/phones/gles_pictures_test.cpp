// The same frames drawn through desktop OpenGL 3.3 core and through OpenGL ES 3.0 (what a
// phone has): the yard and level 0 must look alike both ways. The pictures are compared
// loosely, block by block, since the two drivers may round and filter differently; a shader
// that fails on one side, a missing shadow map or an undrawn HUD shows up as whole blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "phone_fixture.h"
#include "platform/render/bitmap.h"
#include "platform/render/window.h"

using namespace nb;

namespace {

constexpr int kW = 384, kH = 216;

struct Picture {
    Bitmap image;
    std::string version;
};

/// Runs `scene` (or level `level`) for a second and draws one frame, on either kind of GL.
std::optional<Picture> Draw(const std::string& scene, int level, bool classic, bool gles,
                            const std::string& name) {
    test::PhoneRun run;
    if (!run.Start(scene, level, kW, kH, {.gles = gles, .classicLook = classic, .drawOnlyCaptures = true}))
        return std::nullopt;
    auto* window = run.engine->services().Get<Window>();
    if (!window || window->gles() != gles) return std::nullopt;
    run.Run(1.0f);
    auto image = test::CaptureFrame(*run.renderer, name, [&] { run.Frame(); });
    if (!image) return std::nullopt;
    return Picture{*image, window->glVersion()};
}

/// Largest difference of 12x8 block averages (0..1 per channel, summed over RGB).
float WorstBlock(const Bitmap& a, const Bitmap& b) {
    float worst = 0;
    const int bw = kW / 12, bh = kH / 8;
    for (int y = 0; y + bh <= kH; y += bh)
        for (int x = 0; x + bw <= kW; x += bw) {
            const Color ca = a.Average(x, y, bw, bh), cb = b.Average(x, y, bw, bh);
            worst = std::max(worst, std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b));
        }
    return worst;
}

/// How much the picture varies: a blank or single-colour frame has none.
float Spread(const Bitmap& img) {
    const Color mean = img.Average(0, 0, kW, kH);
    float sum = 0;
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4) {
            const Color c = img.Pixel(x, y);
            sum += std::abs(c.r - mean.r) + std::abs(c.g - mean.g) + std::abs(c.b - mean.b);
        }
    return sum / static_cast<float>((kW / 4) * (kH / 4));
}

struct Case {
    const char* name;
    const char* scene;
    int level;
    /// The plain look's own shaders (the weakest phones' path).
    bool classic = false;
};

class GlesPictures : public ::testing::TestWithParam<Case> {};

TEST_P(GlesPictures, desktop_and_es_draw_the_same_frame) {
    const Case c = GetParam();
    const auto desktop = Draw(c.scene, c.level, c.classic, false, std::string("gl_core_") + c.name);
    if (!desktop) GTEST_SKIP() << "no desktop GL context here";
    const auto es = Draw(c.scene, c.level, c.classic, true, std::string("gl_es_") + c.name);
    ASSERT_TRUE(es) << "no OpenGL ES 3.0 context, or the renderer failed on it (see the log)";
    EXPECT_NE(es->version.find("OpenGL ES"), std::string::npos) << es->version;
    EXPECT_EQ(desktop->version.find("OpenGL ES"), std::string::npos) << desktop->version;
    // Both are real pictures, not a cleared screen.
    EXPECT_GT(Spread(desktop->image), 0.05f);
    EXPECT_GT(Spread(es->image), 0.05f);
    const Color a = desktop->image.Average(0, 0, kW, kH), b = es->image.Average(0, 0, kW, kH);
    EXPECT_NEAR(a.r, b.r, 0.02f);
    EXPECT_NEAR(a.g, b.g, 0.02f);
    EXPECT_NEAR(a.b, b.b, 0.02f);
    EXPECT_LT(WorstBlock(desktop->image, es->image), 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlesPictures,
                         ::testing::Values(Case{"yard", "TrainingYard", -1}, Case{"level0", "", 0},
                                           Case{"yard_plain_look", "TrainingYard", -1, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
