/*
 * Turns the command line into an AppOptions value, or into an error message that AppMain prints
 * before the usage text. ParseArgs walks the arguments once, reading numbers through ParseNumber,
 * and stops at the first bad one. Nothing here opens a file or touches the engine.
 * HeadlessFrameCount later derives the length of a headless run from the parsed values.
 */
#include "platform/app/app_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace nb {

namespace {
// Succeeds only if the whole text is one number in range for T. std::from_chars takes no leading
// spaces or plus sign, and no minus for an unsigned T, so "12a", "+5" and a seed of "-1" fail.
// `out` may be changed even on failure: "12a" leaves 12 in it.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::string UsageText() {
    return "usage: nightblade [--headless] [--frames N] [--seed S] [--scene NAME]\n"
           "                  [--screenshot FILE@FRAME] [--replay FILE] [--record FILE] [--assets DIR]\n"
           "                  [--audio-out FILE.wav] [--profile] [--level N | --dungeon K]\n"
           "                  [--gles] [--size WxH]\n"
           "  --help, -h           print this text and exit\n"
           "  --version            print the version and exit\n"
           "  --headless           run without a window, with a fixed 1/60 s time step\n"
           "  --frames N           stop after N frames (N >= 1; headless default: 600, or\n"
           "                       the --screenshot frame)\n"
           "  --seed S             seed of the random numbers (replays need the same seed)\n"
           "  --scene NAME         start in scene NAME instead of the splash\n"
           "  --screenshot F@N     save frame N as PNG file F\n"
           "  --replay FILE        play back recorded input\n"
           "  --record FILE        record this session's input\n"
           "  --assets DIR         asset folder (default: $NB_ASSETS or the built-in one)\n"
           "  --audio-out FILE     headless: save the mixed sound of the run as a WAV file\n"
           "  --profile            at exit, print mean and 99th-percentile ms of each frame step\n"
           "  --level N            start straight in story level N\n"
           "  --dungeon K          start straight in dungeon challenge K\n"
           "  --gles               render through OpenGL ES 3.0, as on phones\n"
           "  --size WxH           window (or headless picture) size in pixels\n";
}

ParsedArgs ParseArgs(int argc, const char* const* argv) {
    AppOptions o;
    auto fail = [](std::string msg) { return ParsedArgs{std::nullopt, std::move(msg)}; };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument as the option's value by moving the loop's `i` onto it, so the
        // loop does not read it again as an option. Returns false when no argument is left.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only sets a flag, so parsing goes on and a later bad argument is still reported
            // instead of the help.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 1)
                return fail("--frames needs a whole number >= 1");
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) return fail("--seed needs a whole number >= 0");
        } else if (a == "--scene") {
            // Refusing slashes and dots keeps the name from being a path: "level1" passes,
            // "../level1" and "level1.json" do not.
            if (!value(v) || v.empty() || v.find_first_of("/\\.") != std::string_view::npos)
                return fail("--scene needs a plain scene name");
            o.scene = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return fail("--screenshot needs FILE@FRAME");
            const auto at = v.rfind('@');
            if (at == std::string_view::npos || at == 0 ||
                !ParseNumber(v.substr(at + 1), o.screenshotFrame) || o.screenshotFrame < 1)
                return fail("--screenshot needs FILE@FRAME with FRAME >= 1");
            o.screenshotFile = v.substr(0, at);
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file");
            o.replayIn = v;
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file");
            o.replayOut = v;
        } else if (a == "--audio-out") {
            if (!value(v) || v.empty()) return fail("--audio-out needs a file");
            o.audioOut = v;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--level" || a == "--dungeon") {
            // Both options share one check and differ only in the field they fill. 0 is accepted,
            // because -1 is what marks an option not given.
            int& n = a == "--level" ? o.level : o.dungeon;
            if (!value(v) || !ParseNumber(v, n) || n < 0)
                return fail(std::string(a) + " needs a whole number >= 0");
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--size") {
            // A missing value is folded into the case without an x, so one message covers both.
            // "800x600" splits at index 3 into 800 and 600.
            const auto x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.width) ||
                !ParseNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 7680 ||
                o.height > 4320)
                return fail("--size needs WxH between 64x64 and 7680x4320");
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            o.assets = v;
        } else {
            return fail("unknown argument '" + std::string(a) + "'");
        }
    }
    // Only the headless loopback device can capture what was mixed.
    if (!o.audioOut.empty() && !o.headless) return fail("--audio-out needs --headless");
    return {o, {}};
}

int HeadlessFrameCount(const AppOptions& o) {
    // A screenshot beyond the asked count lengthens the run: 10 frames with a screenshot at 20
    // gives 20. Without a screenshot its frame is -1 and the count stands.
    if (o.frames > 0) return std::max(o.frames, o.screenshotFrame);
    return o.screenshotFrame > 0 ? o.screenshotFrame : 600;
}

}  // namespace nb
