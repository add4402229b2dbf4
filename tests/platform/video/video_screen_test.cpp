/*
 * Runs the video component inside a whole engine, stepping frames until the logo ends, is
 * cancelled by a touch, or has put pictures into the Image beside it. Each test builds its own
 * engine and gets its screen from MakeScreen; after that the component is driven by engine frames,
 * apart from one direct call to Play.
 */
#include <gtest/gtest.h>

#include "platform/render/gl_fixture.h"

#include "platform/input/input.h"
#include "platform/render/graphics.h"
#include "platform/ui/image.h"
#include "platform/video/video_screen.h"

using namespace nb;

namespace {
// The object stays inactive while it is put together, so the Image and the video name are already
// in place when it becomes active.
VideoScreen* MakeScreen(Engine& engine) {
    GameObject* go = engine.activeScene().CreateObject("Splash");
    go->SetActive(false);
    go->AddComponent<Image>();
    auto* screen = go->AddComponent<VideoScreen>();
    screen->videoName = "video/Corvex.mp4";
    go->SetActive(true);
    return screen;
}
}  // namespace

TEST(VideoScreen, plays_the_logo_to_its_end_in_real_time_even_at_time_scale_zero) {
    Engine engine;
    // Game time stands still, so the video can only move on if it uses unscaled time.
    engine.clock().timeScale = 0;
    VideoScreen* screen = MakeScreen(engine);
    engine.Frame(1.0f / 60);
    ASSERT_NE(screen->player(), nullptr);
    EXPECT_FALSE(screen->IsFinished());
    // One frame has already run above. The cap of 600 frames, ten seconds, ends the loop if the
    // video never does.
    int frames = 1;
    while (!screen->IsFinished() && frames < 600) {
        engine.Frame(1.0f / 60);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 3.0, 0.2) << "about three seconds";
    EXPECT_FALSE(screen->WasCancelled());
}

TEST(VideoScreen, a_touch_cancels_and_a_missing_file_finishes_at_once) {
    Engine engine;
    Input& input = Input::Of(engine);
    VideoScreen* screen = MakeScreen(engine);
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60);
    // Ten frames are a sixth of a second, so the logo is still playing and the touch has something
    // to cancel.
    EXPECT_FALSE(screen->IsFinished());
    input.Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 1, {300, 200}));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_TRUE(screen->WasCancelled());

    LogCapture log;
    // Played on the screen that was just cancelled, so the failed start has to leave it finished
    // as well.
    EXPECT_FALSE(screen->Play("video/none.mp4"));
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_FALSE(log.Lines().empty());
}

TEST(VideoScreen, frames_reach_the_image_when_a_renderer_exists) {
    Engine engine;
    nb::test::PinSoftwareGlDriver();
    if (!CreateHeadlessGraphics(engine, 160, 90)) GTEST_SKIP() << "no offscreen GL context";
    VideoScreen* screen = MakeScreen(engine);
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    const Image* image = screen->GetComponent<Image>();
    // Stops the test here if no sprite was set, since the lines below dereference it.
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->image.width, 640);
    EXPECT_EQ(image->sprite->image.height, 360);
    // Sixty engine frames are one second, or about 30 video frames, so more than 10 revisions
    // leaves ample room and still rules out a single still picture.
    EXPECT_GT(image->sprite->revision, 10) << "new frames keep arriving";
}
