#include "platform/app/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/anim/anim_types.h"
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

std::unique_ptr<Engine> CreateEngine(const AppOptions& options, const GameHooks& game,
                                     const std::filesystem::path& prefsPath) {
    EngineDesc desc;
    desc.seed = options.seed;
    desc.assets = options.assets;
    auto engine = std::make_unique<Engine>(desc);
    Settings settings = Settings::FromAssets(engine->assets().root());
    auto prefs = prefsPath.empty() ? std::make_unique<Prefs>() : std::make_unique<Prefs>(prefsPath);
    AppContext& ctx = engine->services().Emplace<AppContext>(std::move(settings), std::move(prefs));
    InstallSceneFiles(*engine);

    // Headless runs mix into the loopback device, so sound is real but needs no hardware.
    AudioDeviceDesc audio;
    audio.kind = options.headless ? AudioDeviceKind::Loopback : AudioDeviceKind::Output;
    engine->services().Emplace<AudioSystem>(*engine, audio).device().ApplySettings(ctx.settings());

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
/// cannot be read (logged).
bool StartReplay(Engine& engine, const AppOptions& o) {
    Input& input = Input::Of(engine);
    if (!o.replayIn.empty()) {
        auto script = InputScript::Load(o.replayIn);
        if (!script) return false;
        if (script->seed != o.seed)
            Log::Warning(
                fmt::format("Replay was recorded with seed {}, running with {}: the world may differ",
                            script->seed, o.seed));
        input.Play(std::move(*script));
    }
    if (!o.replayOut.empty()) input.StartRecording(o.seed, 1.0f / 60.0f);
    return true;
}

void FinishReplay(Engine& engine, const AppOptions& o) {
    if (o.replayOut.empty()) return;
    InputScript script = Input::Of(engine).StopRecording();
    if (!script.Save(o.replayOut)) Log::Error("Cannot write the replay to " + o.replayOut);
}

/// A 16-bit PCM WAV of interleaved float samples; false when the file cannot be written.
bool WriteWav(const std::string& file, const std::vector<float>& samples, int channels, int rate) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        std::fwrite(&v, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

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
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (frames + 1 == options.screenshotFrame)
            if (Renderer* r = Renderer::Of(engine)) r->CaptureNextFrame(options.screenshotFile);
        engine.Frame(dt);
        ++frames;
    }
    return Summarise(engine, frames);
}

}  // namespace

RunSummary RunHeadless(Engine& engine, const AppOptions& options) {
    constexpr float kStep = 1.0f / 60.0f;
    int frames = options.frames > 0 ? options.frames : 600;
    if (options.screenshotFrame > frames) frames = options.screenshotFrame;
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
    auto engine = CreateEngine(o, game);
    AppContext& ctx = *AppContext::Of(*engine);
    bool windowed = false;
    if (!o.headless) {
        GraphicsDesc g;
        g.window = WindowDescFromSettings(ctx.settings());
        windowed = CreateGraphics(*engine, g) != nullptr;
        if (!windowed) Log::Warning("No window could be opened: running headless");
    } else if (!o.screenshotFile.empty()) {
        if (!CreateHeadlessGraphics(*engine, 1280, 720))
            Log::Warning("No offscreen GL context: no screenshot");
    }
    std::string scene = o.scene;
    if (scene.empty() && game.chooseStartScene) scene = game.chooseStartScene(o, ctx);
    if (scene.empty()) scene = game.startScene;
    if (!engine->LoadSceneNow(scene)) {
        std::fprintf(stderr, "nightblade: cannot start scene '%s'\n", scene.c_str());
        return 1;
    }
    if (!StartReplay(*engine, o)) return 1;
    if (!o.audioOut.empty()) AudioSystem::Of(*engine).device().SetCapture(true);
    const RunSummary s = windowed ? RunWindowed(*engine, o) : RunHeadless(*engine, o);
    FinishReplay(*engine, o);
    if (!o.audioOut.empty()) {
        AudioDevice& d = AudioSystem::Of(*engine).device();
        if (d.kind() != AudioDeviceKind::Loopback)
            Log::Warning("--audio-out needs the loopback device (headless runs); nothing written");
        else if (!WriteWav(o.audioOut, d.TakeCaptured(), d.channels(), d.sampleRate()))
            Log::Error("Cannot write " + o.audioOut);
    }
    std::printf("nightblade: frames=%lld objects=%zu hash=%016llx\n", static_cast<long long>(s.frames),
                s.objects, static_cast<unsigned long long>(s.worldHash));
    return s.exitCode;
}

}  // namespace nb
