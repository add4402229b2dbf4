/*
 * Takes a run from the command line to a process exit code. AppMain parses the options, probes the
 * output files, builds the engine, adds graphics if wanted, loads the start scene and passes the
 * engine to a windowed or a fixed-step loop. Both loops return a RunSummary, whose exitCode the
 * steps after the run may raise. The parts share state through the engine's services, so order
 * matters: settings are stored before audio and graphics read them, and replay and sound capture
 * start after the scene has loaded but before the first frame.
 */
#include "platform/app/app.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/anim/anim_types.h"
#include "platform/app/app_lifecycle.h"
#include "platform/app/asset_location.h"
#include "platform/app/device_storage.h"
#include "platform/app/replay_session.h"
#include "platform/app/version.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/input_types.h"
#include "platform/kits/indicators/objective_indicator.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_types.h"
#include "platform/kits/tween/tween.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics.h"
#include "platform/render/graphics.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "platform/video/video_screen.h"

namespace nb {

// Returns an engine with services and types but no graphics and no scene; AppMain adds those. An
// empty prefsPath selects the platform's own storage folder.
std::unique_ptr<Engine> CreateEngine(const AppOptions& options, const GameHooks& game,
                                     const std::filesystem::path& prefsPath) {
    EngineDesc desc;
    desc.seed = options.seed;
    desc.assets = FindAssets(options.assets);
    auto engine = std::make_unique<Engine>(desc);
    Log::Info("Assets: " + engine->assets().root().string());
    Settings settings = Settings::FromAssets(engine->assets().root());
    std::filesystem::path store = prefsPath;
    if (store.empty()) {
        // Internal storage on phones, the XDG data folder on Linux.
        const auto dir = AppStorage().data;
        // An empty folder stays empty: joining it with the file name would give the relative path
        // "prefs.db", which lands in the working directory.
        store = dir.empty() ? dir : dir / "prefs.db";
    }
    auto prefs = std::make_unique<Prefs>(store);
    // Both locals are moved from here, so later code must read the settings through ctx.
    AppContext& ctx = engine->services().Emplace<AppContext>(std::move(settings), std::move(prefs));
    InstallSceneFiles(*engine);

    // Headless runs mix into the loopback device, so sound is real but needs no hardware.
    AudioDeviceDesc audio;
    audio.kind = options.headless ? AudioDeviceKind::Loopback : AudioDeviceKind::Output;
    engine->services().Emplace<AudioSystem>(*engine, audio).device().ApplySettings(ctx.settings());

    // Runs before game.setUp, so the hook finds the platform's types already registered.
    RegisterEngineTypes(engine->types());
    if (game.setUp) game.setUp(*engine, ctx);
    return engine;
}

void RegisterEngineTypes(TypeRegistry& types) {
    RegisterAudioTypes(types);
    RegisterRenderTypes(types);
    RegisterInputTypes(types);
    RegisterUiTypes(types);
    RegisterTouchTypes(types);
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    RegisterAnimTypes(types);
    RegisterVideoTypes(types);
    tween::RegisterTweenTypes(types);
    RegisterMiniMapTypes(types);
    RegisterIndicatorTypes(types);
}

namespace {

/// Replay playback and recording, as the options ask. Returns false when a replay to play
/// cannot be used (logged).
bool StartReplay(Engine& engine, const AppOptions& o, const std::string& scene) {
    // With neither option set, the replay session is not touched; AppMain therefore fetches it
    // with Get after the run and checks for null.
    if (o.replayIn.empty() && o.replayOut.empty()) return true;
    ReplaySession& replay = ReplaySession::Of(engine);
    const std::string place = ReplayPlace(o, scene);
    // Playback is set up first, so a replay that cannot be used also prevents recording. With both
    // options given, the two share the same place and seed.
    if (!o.replayIn.empty() && !replay.Play(o.replayIn, place, o.seed)) return false;
    if (!o.replayOut.empty()) replay.Record(place, o.seed);
    return true;
}

/// Saves the recording the options ask for; false (logged) when it cannot be written.
bool FinishReplay(Engine& engine, const AppOptions& o) {
    if (o.replayOut.empty()) return true;
    return ReplaySession::Of(engine).SaveRecording(o.replayOut);
}

/// Whether `file` can be written, found out before a run rather than after it: "" if so,
/// else why not. Leaves an existing file as it is and removes one it had to create.
std::string WhyNotWritable(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "it is a folder";
    // Must be read before fopen, which creates a missing file and would make every path look as if
    // it had existed.
    const bool existed = std::filesystem::exists(file, ec);
    // Append mode tests write access without truncating, so the contents of an existing file
    // survive the probe.
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    if (!existed) std::filesystem::remove(file, ec);
    return {};
}

/// The first output of the options that cannot be written, as a message, or "".
std::string CheckOutputs(const AppOptions& o) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--screenshot", &o.screenshotFile}, {"--record", &o.replayOut}, {"--audio-out", &o.audioOut}};
    for (const auto& [flag, file] : outputs) {
        if (file->empty()) continue;
        // The first failure wins, in table order, for example: cannot write --record file 'out':
        // it is a folder.
        if (std::string why = WhyNotWritable(*file); !why.empty())
            return fmt::format("cannot write {} file '{}': {}", flag, *file, why);
    }
    return {};
}

/// A 16-bit PCM WAV of interleaved float samples; false when the file cannot be written.
bool WriteWav(const std::string& file, const std::vector<float>& samples, int channels, int rate) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    // Two bytes per sample, with each channel's value counted separately: one second of stereo at
    // 48000 Hz is 96000 samples and 192000 bytes.
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. 192000 bytes of sound give 192036.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame across all channels: 48000 Hz stereo gives 192000 and
    // 4.
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float s : samples) {
        // Clamping comes before scaling, so a sample of 1.5 becomes 32767 instead of wrapping to a
        // negative value. 0.5 becomes 16384 and -1 becomes -32767.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        std::fwrite(&v, 2, 1, f);
    }
    // Closing flushes what is still buffered, so a write that fails at this last step is reported
    // too.
    return std::fclose(f) == 0;
}

// Reads the world as the last frame left it; exitCode keeps its default for AppMain to change.
RunSummary Summarise(Engine& engine, std::int64_t frames) {
    RunSummary s;
    s.frames = frames;
    s.objects = engine.LiveObjectCount();
    s.worldHash = engine.WorldHash();
    return s;
}

/// Real-time frames in a window until the game quits (or `options.frames` are done).
RunSummary RunWindowed(Engine& engine, const AppOptions& options) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    std::int64_t frames = 0;
    while (!engine.QuitRequested() && (options.frames <= 0 || frames < options.frames)) {
        // Off screen nothing is drawn or simulated; the loop only listens for the way back.
        if (auto* life = engine.services().Get<AppLifecycle>(); life && life->inBackground()) {
            if (auto* w = engine.services().Get<Window>()) w->WaitForEvents(100, Input::Of(engine));
            // Restarting the clock keeps time spent in the background out of the next dt. The
            // continue also skips the frame count, so waiting does not use up options.frames.
            last = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // Screenshot frames count from 1, and the capture must be requested before the frame runs:
        // for frame 1 that is while frames is still 0.
        if (frames + 1 == options.screenshotFrame)
            if (Renderer* r = Renderer::Of(engine)) r->CaptureNextFrame(options.screenshotFile);
        engine.Frame(dt);
        ++frames;
    }
    return Summarise(engine, frames);
}

}  // namespace

RunSummary RunHeadless(Engine& engine, const AppOptions& options) {
    // The step is fixed, so simulated time does not depend on the speed of the machine: 600 frames
    // are 10 seconds.
    constexpr float kStep = 1.0f / 60.0f;
    const int frames = HeadlessFrameCount(options);
    // Counts frames really run, which is fewer than planned when the game quits early; AppMain
    // compares it with the screenshot frame.
    std::int64_t ran = 0;
    for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
        if (i + 1 == options.screenshotFrame) {
            if (Renderer* r = Renderer::Of(engine))
                r->CaptureNextFrame(options.screenshotFile);
            else
                Log::Warning("No renderer: --screenshot needs a GL context");
        }
        engine.Frame(kStep);
        ++ran;
    }
    return Summarise(engine, ran);
}

// Returns 2 for arguments that do not parse, 1 for a failed start or output, 3 for a replay that
// diverged, and otherwise the code from game.afterRun, or the summary's own when there is no such
// hook.
int AppMain(int argc, const char* const* argv, const GameHooks& game) {
    ParsedArgs parsed = ParseArgs(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "nightblade: %s\n%s", parsed.error.c_str(), UsageText().c_str());
        return 2;
    }
    const AppOptions& o = *parsed.options;
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::puts(VersionText().c_str());
        return 0;
    }
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "nightblade: %s\n", why.c_str());
        return 1;
    };
    // Comes before the old picture is removed and the engine is built, so an unwritable path ends
    // the run with nothing changed.
    if (std::string why = CheckOutputs(o); !why.empty()) return fail(why);
    // An old picture left in place would pass for this run's.
    std::error_code ec;
    if (!o.screenshotFile.empty()) std::filesystem::remove(o.screenshotFile, ec);
    auto engine = CreateEngine(o, game);
    engine->profiler().SetEnabled(o.profile);
    AppContext& ctx = *AppContext::Of(*engine);
    bool windowed = false;
    if (!o.headless) {
        GraphicsDesc g;
        g.window = WindowDescFromSettings(ctx.settings());
        if (o.gles) g.window.gles = true;
        // Width decides for both: when it is positive, the height is taken from the options as
        // well.
        if (o.width > 0) {
            g.window.width = o.width;
            g.window.height = o.height;
        }
        // A window that fails to open only changes which loop runs; the audio device was already
        // chosen from o.headless.
        windowed = CreateGraphics(*engine, g) != nullptr;
        if (!windowed) Log::Warning("No window could be opened: running headless");
    } else if (!o.screenshotFile.empty()) {
        // Without a window, a GL context is made only for a screenshot, at 1280 by 720 unless the
        // options give a size.
        const bool gles = o.gles || WindowDescFromSettings(ctx.settings()).gles;
        if (!CreateHeadlessGraphics(*engine, o.width > 0 ? o.width : 1280, o.height > 0 ? o.height : 720,
                                    {.gles = gles, .drawOnlyCaptures = true}))
            return fail("cannot take --screenshot: no offscreen GL context");
    }
    // Needs the window, so it follows graphics creation. RunWindowed looks the service up with Get
    // and treats null as being on screen.
    if (engine->services().Get<Window>()) AppLifecycle::Of(*engine);
    std::string scene = o.scene;
    // The scene option wins, then the hook's choice, then game.startScene; a hook that returns an
    // empty name falls through to the last.
    if (scene.empty() && game.chooseStartScene) scene = game.chooseStartScene(o, ctx);
    if (scene.empty()) scene = game.startScene;
    if (!engine->LoadSceneNow(scene)) return fail("cannot start scene '" + scene + "'");
    // Needs the final scene name, which becomes part of the replay's place. The reason for a
    // failure is already logged, so fail is not used.
    if (!StartReplay(*engine, o, scene)) return 1;
    if (game.beforeRun) game.beforeRun(*engine, o);
    if (!o.audioOut.empty()) AudioSystem::Of(*engine).device().SetCapture(true);
    RunSummary s = windowed ? RunWindowed(*engine, o) : RunHeadless(*engine, o);
    // Set before the output checks, so a file that cannot be written replaces 3 with 1.
    if (auto* replay = engine->services().Get<ReplaySession>(); replay && replay->diverged()) s.exitCode = 3;
    if (!FinishReplay(*engine, o)) s.exitCode = 1;
    if (!o.audioOut.empty()) {
        AudioDevice& d = AudioSystem::Of(*engine).device();
        if (!WriteWav(o.audioOut, d.TakeCaptured(), d.channels(), d.sampleRate())) {
            Log::Error("Cannot write " + o.audioOut);
            s.exitCode = 1;
        }
    }
    if (!o.screenshotFile.empty()) {
        // A run of exactly screenshotFrame frames is enough: with frame 60 asked for, 60 frames
        // pass and 59 fail.
        if (s.frames < o.screenshotFrame) {
            Log::Error(fmt::format("The run ended at frame {}, before the screenshot frame {}", s.frames,
                                   o.screenshotFrame));
            s.exitCode = 1;
        } else if (!std::filesystem::exists(o.screenshotFile, ec)) {
            Log::Error("The screenshot was not written to " + o.screenshotFile);
            s.exitCode = 1;
        }
    }
    std::printf("nightblade: frames=%lld objects=%zu hash=%016llx\n", static_cast<long long>(s.frames),
                s.objects, static_cast<unsigned long long>(s.worldHash));
    if (o.profile) std::fputs(engine->profiler().Report().c_str(), stdout);
    // The hook runs even after a failure, but its code counts only while exitCode is still 0, so
    // it cannot hide an earlier error.
    if (game.afterRun)
        if (const int code = game.afterRun(*engine); code != 0 && s.exitCode == 0) s.exitCode = code;
    return s.exitCode;
}

}  // namespace nb
