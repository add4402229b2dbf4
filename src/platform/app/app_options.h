#pragma once
// Command line of the `nightblade` binary.
#include <cstdint>
#include <optional>
#include <string>

namespace nb {

struct AppOptions {
    bool headless = false;
    /// Frames to run (0: headless runs 600, or up to the screenshot frame when one is asked
    /// for; windowed runs go on until the game quits).
    int frames = 0;
    std::uint64_t seed = 1;
    /// First scene; empty means the game's own start scene.
    std::string scene;
    /// "FILE@FRAME": capture the frame to a PNG (needs GL; headless uses an offscreen context).
    std::string screenshotFile;
    int screenshotFrame = -1;
    /// Scripted input / replay to play back, and where to record one.
    std::string replayIn;
    std::string replayOut;
    std::string assets;
    /// Headless: write what the loopback mixer played to this WAV file at the end.
    std::string audioOut;
    /// Print the mean and 99th-percentile time of each frame step and phase at exit.
    bool profile = false;
    bool help = false;
    /// Render through an OpenGL ES 3.0 context (as on phones) instead of desktop GL.
    bool gles = false;
    /// --size WxH: window or headless picture size in pixels (0: settings / 1280x720).
    int width = 0;
    int height = 0;
    /// --version: print the version and exit.
    bool version = false;

    // Direct starts into a level, for the game to honour (GameHooks::chooseStartScene).
    /// --level N: story level N (-1 = not asked).
    int level = -1;
    /// --dungeon K: dungeon challenge K (-1 = not asked).
    int dungeon = -1;
};

struct ParsedArgs {
    std::optional<AppOptions> options;
    /// Set when the arguments are wrong: what to print before the usage text.
    std::string error;
};

ParsedArgs ParseArgs(int argc, const char* const* argv);
/// Frames a headless run of these options lasts.
int HeadlessFrameCount(const AppOptions& options);
std::string UsageText();

}  // namespace nb
