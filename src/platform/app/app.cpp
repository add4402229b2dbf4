#include "platform/app/app.h"

#include <cstdio>

#include "platform/assets/scene_file.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/kits/indicators/objective_indicator.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/tween/tween.h"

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
    tween::RegisterTweenTypes(types);
    RegisterMiniMapTypes(types);
    RegisterIndicatorTypes(types);
}

RunSummary RunHeadless(Engine& engine, const AppOptions& options) {
    constexpr float kStep = 1.0f / 60.0f;
    const int frames = options.frames > 0 ? options.frames : 600;
    RunSummary s;
    for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
        engine.Frame(kStep);
        ++s.frames;
    }
    s.objects = engine.LiveObjectCount();
    s.worldHash = engine.WorldHash();
    return s;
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
    const std::string scene = o.scene.empty() ? game.startScene : o.scene;
    if (!engine->LoadSceneNow(scene)) {
        std::fprintf(stderr, "nightblade: cannot start scene '%s'\n", scene.c_str());
        return 1;
    }
    if (!o.headless) Log::Info("No window back end in this build yet: running headless");
    const RunSummary s = RunHeadless(*engine, o);
    std::printf("nightblade: frames=%lld objects=%zu hash=%016llx\n", static_cast<long long>(s.frames), s.objects,
                static_cast<unsigned long long>(s.worldHash));
    return s.exitCode;
}

}  // namespace nb
