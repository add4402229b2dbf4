// The demo scene through the real app set-up: loads, runs, renders offscreen and captures.
#include <gtest/gtest.h>

#include "platform/render/gl_fixture.h"

#include <unistd.h>

#include <filesystem>

#include "game_setup.h"
#include "platform/render/bitmap.h"
#include "platform/render/graphics.h"

using namespace nb;

namespace {
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}
}  // namespace

TEST(DemoScene, loads_runs_and_renders_a_lit_frame) {
    AppOptions o;
    o.headless = true;
    o.seed = 3;
    const auto prefs = TempFile("prefs.db");
    auto engine = CreateEngine(o, GameHooksForNightblade(), prefs);
    nb::test::PinSoftwareGlDriver();
    Renderer* renderer = CreateHeadlessGraphics(*engine, 320, 180, {.drawOnlyCaptures = true});
    ASSERT_NE(renderer, nullptr) << "offscreen GL context";
    ASSERT_TRUE(engine->LoadSceneNow("Demo"));
    const auto shot = TempFile("demo.png");
    for (int i = 0; i < 30; ++i) {
        if (i == 29) renderer->CaptureNextFrame(shot);
        engine->Frame(1.0f / 60);
    }
    ASSERT_TRUE(std::filesystem::exists(shot));
    auto image = LoadBitmapFile(shot);
    ASSERT_TRUE(image);
    // Sky at the top, lit ground at the bottom (rows count from the bottom): clearly different.
    const Color top = image->Average(140, 165, 40, 10), bottom = image->Average(140, 5, 40, 10);
    EXPECT_GT(glm::length(Vec3(top) - Vec3(bottom)), 0.15f);
    if (!std::getenv("NB_KEEP_SHOTS")) std::filesystem::remove(shot);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + suffix);
}
