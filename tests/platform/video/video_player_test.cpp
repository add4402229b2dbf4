// The start-up logo decoded with the real FFmpeg libraries, its sound through the OpenAL
// loopback device, and files that cannot be played.
#include "platform/video/video_player.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/prefs/temp_dir.h"

namespace nb {
namespace {

using test::TempDir;

// One step at 60 Hz. The logo runs at 30 frames per second, so each picture lasts two steps.
constexpr double kFrame = 1.0 / 60.0;

// NB_ASSETS in the environment takes precedence over the directory compiled in as
// NB_SOURCE_ASSETS.
std::filesystem::path Logo() {
    const char* env = std::getenv("NB_ASSETS");
    return (env ? std::filesystem::path(env) : std::filesystem::path(NB_SOURCE_ASSETS)) / "video" /
           "Corvex.mp4";
}

/// Runs the player at 60 Hz until it finishes (or `limit` seconds pass); returns the time taken.
double PlayOut(VideoPlayer& player, double limit = 10) {
    double t = 0;
    // The limit keeps a player that never finishes from hanging the test. Time here is the sum of
    // the steps, not the wall clock.
    while (!player.finished() && t < limit) {
        player.Advance(kFrame);
        t += kFrame;
    }
    return t;
}

/// Mean brightness (0..255) of a square of the frame around (x, y).
double Brightness(const VideoFrame& f, int x, int y, int half = 8) {
    double sum = 0;
    int n = 0;
    // The square is not clamped to the frame, so (x, y) must lie at least `half` pixels from every
    // edge.
    for (int j = y - half; j < y + half; ++j) {
        for (int i = x - half; i < x + half; ++i) {
            // Rows are packed with four bytes per pixel, so in a 640-wide frame pixel (20, 20)
            // starts at (20 × 640 + 20) × 4 = 51280.
            const auto at = (static_cast<std::size_t>(j) * static_cast<std::size_t>(f.width) +
                             static_cast<std::size_t>(i)) *
                            4;
            // The fourth byte, alpha, is left out of the mean.
            sum += (f.rgba[at] + f.rgba[at + 1] + f.rgba[at + 2]) / 3.0;
            ++n;
        }
    }
    return sum / n;
}

TEST(VideoPlayer, logo_decodes_every_frame_in_its_three_seconds) {
    VideoPlayer player;
    std::vector<std::int64_t> shown;
    // The callback notes the index of each frame delivered, so a skipped or repeated one shows up
    // in the list.
    ASSERT_TRUE(player.Open(Logo(), {.onFrame = [&](const VideoFrame& f) { shown.push_back(f.index); }}));
    EXPECT_EQ(player.width(), 640);
    EXPECT_EQ(player.height(), 360);
    EXPECT_NEAR(player.duration(), 3.0, 0.05);
    const double took = PlayOut(player);
    // Time is counted in whole steps, so the end may fall a step or two away from 3 s.
    EXPECT_NEAR(took, 3.0, 2 * kFrame);
    EXPECT_EQ(player.framesDecoded(), 90);
    ASSERT_EQ(shown.size(), 90u) << "at 60 Hz every 30 fps frame is shown once";
    // Together with the count of 90, this proves that the frames came in order, with none missing
    // or doubled.
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<std::int64_t>(i));
    EXPECT_FALSE(player.cancelled());
}

TEST(VideoPlayer, frames_follow_their_timestamps_and_carry_the_picture) {
    VideoPlayer player;
    ASSERT_TRUE(player.Open(Logo()));
    player.Advance(0.1);
    const VideoFrame& early = player.currentFrame();
    ASSERT_EQ(early.rgba.size(), 640u * 360 * 4);
    EXPECT_EQ(early.index, 3) << "frame 3 is due at 0.1 s";
    EXPECT_LT(Brightness(early, 320, 170), 40) << "the name has not faded in yet";

    player.Advance(1.9);  // a long step skips the frames in between
    const VideoFrame& late = player.currentFrame();
    // 0.1 + 1.9 = 2.0 s, and 2.0 × 30 gives frame 60.
    EXPECT_EQ(late.index, 60);
    EXPECT_NEAR(late.time, 2.0, 1e-6);
    // The "O" of CORVEX has a hole; sample the solid bar of the "E" left of the "X".
    double brightest = 0;
    // Takes the brightest of many 6 × 6 patches along the row, so the test does not depend on
    // exactly where a letter stands.
    for (int x = 130; x < 510; x += 8) brightest = std::max(brightest, Brightness(late, x, 170, 3));
    EXPECT_GT(brightest, 180) << "white letters across the middle";
    EXPECT_LT(Brightness(late, 20, 20), 40) << "dark background in the corner";
    // Byte 3 is the alpha of the first pixel.
    EXPECT_EQ(late.rgba[3], 255) << "opaque";
}

TEST(VideoPlayer, headless_mode_times_frames_without_converting_pictures) {
    VideoPlayer player;
    ASSERT_TRUE(player.Open(Logo(), {.headless = true}));
    PlayOut(player);
    EXPECT_EQ(player.framesDecoded(), 90);
    // Indices start at 0, so the last of 90 frames is 89.
    EXPECT_EQ(player.currentFrame().index, 89);
    // The index and the count advance as usual, but there are no pixels; code that reads rgba must
    // not assume it is filled.
    EXPECT_TRUE(player.currentFrame().rgba.empty());
}

TEST(VideoPlayer, sound_track_reaches_the_audio_device) {
    AudioDevice device({.kind = AudioDeviceKind::Loopback, .sampleRate = 44100, .channels = 2});
    ASSERT_EQ(device.kind(), AudioDeviceKind::Loopback);
    // Capture is switched on before the first step, so that sample 0 matches time 0 of the video;
    // the windows measured below rely on this.
    device.SetCapture(true);
    VideoPlayer player;
    // Declared after the device and so destroyed before it, while the device it was given still
    // exists.
    ASSERT_TRUE(player.Open(Logo(), {.audio = &device, .headless = true}));
    while (!player.finished()) {
        // Picture and sound move by the same step on each turn, which keeps positions in the
        // captured sound equal to video time.
        player.Advance(kFrame);
        device.Advance(kFrame);
    }
    const auto out = device.TakeCaptured();
    // Root mean square of the sound between two times in seconds. The samples are interleaved
    // stereo, so 0.5 s starts at index 0.5 × 44100 × 2 = 44100.
    auto rms = [&](double from, double to) {
        double sum = 0;
        const auto a = static_cast<std::size_t>(from * 44100) * 2,
                   b = static_cast<std::size_t>(to * 44100) * 2;
        for (std::size_t i = a; i < b && i < out.size(); ++i)
            sum += static_cast<double>(out[i]) * static_cast<double>(out[i]);
        // Divides by the full window even if the capture ended early, so missing samples count as
        // silence.
        return std::sqrt(sum / static_cast<double>(b - a));
    };
    EXPECT_LT(rms(0.0, 0.45), 1e-3) << "the chime starts at 0.5 s";
    EXPECT_GT(rms(0.5, 1.2), 0.02);
}

TEST(VideoPlayer, cancel_stops_picture_and_sound_at_once) {
    AudioDevice device({.kind = AudioDeviceKind::Loopback, .sampleRate = 44100, .channels = 2});
    VideoPlayer player;
    ASSERT_TRUE(player.Open(Logo(), {.audio = &device}));
    for (int i = 0; i < 60; ++i) {
        player.Advance(kFrame);
        // 735 is 44100 / 60, the sound for one video step, so the loop plays one second of both.
        device.Render(735);
    }
    const auto index = player.currentFrame().index;
    player.Cancel();
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.cancelled());
    player.Advance(1.0);
    // A whole second passes after the cancel, yet the frame shown must not change.
    EXPECT_EQ(player.currentFrame().index, index);
    // Rendering a further second would expose any sound that was still queued when the player was
    // cancelled.
    const auto after = device.Render(44100);
    double peak = 0;
    for (float s : after) peak = std::max(peak, std::fabs(static_cast<double>(s)));
    EXPECT_LT(peak, 1e-4);
}

TEST(VideoPlayer, unplayable_files_report_finished_at_once_with_a_log_line) {
    TempDir dir;
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before anything opens it.
    std::ofstream(dir / "garbage.mp4") << "not a video, just a few bytes of text";
    std::ofstream(dir / "empty.mp4") << "";
    // Four ways to fail: a path that does not exist, text instead of video, a file of zero bytes
    // and a directory.
    const std::filesystem::path cases[] = {Logo().parent_path() / "NoSuchVideo.mp4", dir / "garbage.mp4",
                                           dir / "empty.mp4", dir.Path()};
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        // A new capture for each file, so the count of one message belongs to that file alone.
        LogCapture log;
        VideoPlayer player;
        EXPECT_FALSE(player.Open(file));
        EXPECT_TRUE(player.finished());
        // A failure is not a cancel, so callers can tell the two apart even though both report
        // finished.
        EXPECT_FALSE(player.cancelled());
        EXPECT_EQ(log.Count("video:"), 1);
        EXPECT_TRUE(log.Contains(file.string()));
        player.Advance(kFrame);
        // Advancing after a failed open does nothing, and -1 means that no frame has been shown.
        EXPECT_EQ(player.currentFrame().index, -1);
    }
}

TEST(VideoPlayer, cut_off_file_plays_what_it_has_and_finishes) {
    TempDir dir;
    std::ifstream in(Logo(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "half.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    LogCapture log;
    VideoPlayer player;
    // Whether half a file opens depends on where the container keeps its index, so both outcomes
    // are accepted. Either way the player must end up finished, or a caller waiting for it would
    // never go on.
    if (player.Open(dir / "half.mp4")) {
        PlayOut(player);
        EXPECT_TRUE(player.finished());
        EXPECT_LT(player.framesDecoded(), 90);
    } else {
        EXPECT_TRUE(player.finished());
        EXPECT_TRUE(log.Contains("video:"));
    }
}

TEST(VideoPlayer, a_new_player_reports_finished) {
    VideoPlayer player;
    // Finished is the state before any Open, so a loop that waits for the end stops at once.
    EXPECT_TRUE(player.finished());
    player.Advance(1);
    player.Cancel();
    // Cancelling when nothing is playing does not count as a cancel.
    EXPECT_FALSE(player.cancelled());
}

}  // namespace
}  // namespace nb
