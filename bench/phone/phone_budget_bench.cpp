// The phone budget: a frame of the heaviest level we have, headless, with the hero running
// through it on the stick, timed per phase with the same profiler `--profile` uses. The goal
// here is 4 ms of CPU a frame (a mid-range phone core is about 3-4 times slower, and its
// GPU does the drawing). Also reported per level: the asset memory its scene holds (mesh
// vertices and indices, texture pixels, decoded sound samples), each asset counted once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"

namespace {

// StartLevel brings up one engine per level, and the benchmark then times single frames of it, one
// per iteration, while keys are fed in to steer the hero. The profiler runs beside the benchmark's
// own timer and supplies the phase and step figures; it is switched off wherever timing is paused,
// so that both cover the same frames. MeasureAssets walks the scenes last, while the engine is
// still alive.
constexpr float kDt = 1.0f / 60.0f;
constexpr double kGoalMs = 4.0;

// The process id keeps two runs at once from sharing a file. Within one process the path stays the
// same, which is how the cleanup after the benchmark finds the file again.
std::filesystem::path PrefsFile() {
    return std::filesystem::temp_directory_path() / ("phone-bench-" + std::to_string(::getpid()) + ".db");
}

/// The built levels: every template file present.
int LevelCount() {
    // Counts up from 0 and stops at the first gap: with Level_0, Level_1 and Level_3 present the
    // result is 2, and level 3 is not run.
    int n = 0;
    while (std::filesystem::exists(std::filesystem::path(NB_BENCH_ASSETS) / "levels" /
                                   ("Level_" + std::to_string(n) + ".json")))
        ++n;
    return n;
}

// Returns null when the start scene is not GamePlay or does not load, so callers must check before
// use. The scene name is tested first, and the load is not tried if it differs.
std::unique_ptr<nb::Engine> StartLevel(int level) {
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    nb::AppOptions o;
    o.headless = true;
    o.level = level;
    o.assets = NB_BENCH_ASSETS;
    auto engine = nb::CreateEngine(o, GameHooksForNightblade(), PrefsFile());
    if (DirectStartScene(o, *nb::AppContext::Of(*engine)) != "GamePlay" || !engine->LoadSceneNow("GamePlay"))
        return nullptr;
    return engine;
}

// Plain byte totals, divided by 1e6 only when they are reported.
struct AssetBytes {
    double meshes = 0;
    double textures = 0;
    double sounds = 0;
};

/// What the level's scenes hold, each mesh, texture and clip once.
AssetBytes MeasureAssets(nb::Engine& engine) {
    AssetBytes b;
    // One set of addresses serves meshes, textures and clips. An insert that finds the address
    // already there means the asset was counted before, however many objects share it.
    std::set<const void*> seen;
    const auto texture = [&](const nb::Asset<nb::Texture>& t) {
        if (!t || !seen.insert(t.get()).second) return;
        // Four bytes a pixel, and a full mipmap chain adds about a third: 1024 x 1024 is 4,194,304
        // bytes, or about 5,592,405 with mipmaps. The cast comes first so that the product is
        // computed in double and cannot overflow an int.
        const double pixels = static_cast<double>(t->image.width) * t->image.height * 4;
        b.textures += t->mipmaps ? pixels * 4 / 3 : pixels;
    };
    const auto clip = [&](const nb::Asset<nb::AudioClip>& c) {
        if (c && seen.insert(c.get()).second)
            b.sounds += static_cast<double>(c->data().size() * sizeof(std::int16_t));
    };
    for (nb::Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
        for (nb::GameObject* go : scene->AllObjects()) {
            for (auto* r : go->GetComponents<nb::MeshRenderer>()) {
                // Each vertex is charged for two Vec3, though only the position array is measured.
                // With 12-byte Vec3 and 8-byte Vec2, 100 vertices with uvs and 300 indices come to
                // 2400 + 800 + 1200 = 4400 bytes.
                if (const nb::MeshData* m = r->Mesh(); m && seen.insert(m).second)
                    b.meshes += static_cast<double>(m->positions.size() * sizeof(nb::Vec3) * 2 +
                                                    m->uvs.size() * sizeof(nb::Vec2) +
                                                    m->indices.size() * sizeof(std::uint32_t));
                texture(r->material.texture);
                texture(r->material.normalMap);
            }
            for (auto* i : go->GetComponents<nb::Image>()) texture(i->sprite);
            for (auto* s : go->GetComponents<nb::AudioSource>()) clip(s->clip);
            if (auto* sm = go->GetComponent<SoundManager>()) {
                // The sound manager holds its clips in named fields, not in audio sources, so they
                // are listed by hand; a clip field missing from this list is left out of the total
                // unless an audio source also uses it.
                for (const auto* c : {&sm->buttonClickSound,  &sm->footStepsSound,
                                      &sm->switchWeaponSound, &sm->weaponSelectionSound,
                                      &sm->punchSound,        &sm->kickSound,
                                      &sm->jumpSound,         &sm->defendSound,
                                      &sm->swordHitSound01,   &sm->swordHitSound02,
                                      &sm->closedDoorSound,   &sm->surrikenThrowSound,
                                      &sm->arrowReleaseSound, &sm->arrowHitSound,
                                      &sm->itemPicSound,      &sm->letterTypingSound,
                                      &sm->cutSceneMusic,     &sm->dialogSwitchMusic,
                                      &sm->levelSuccessMusic, &sm->levelFailMusic,
                                      &sm->menuMusic,         &sm->gamePlayMusic})
                    clip(*c);
                for (const auto* list : {&sm->gotHitSounds, &sm->deathSound, &sm->helpMeVO, &sm->terrifiedVO,
                                         &sm->playerAlertsVO, &sm->fightExpressionsVO})
                    for (const auto& c : *list) clip(c);
            }
        }
    }
    return b;
}

void BM_PhoneFrame(benchmark::State& state) {
    nb::Log::SetStderrLevel(nb::LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    auto engine = StartLevel(level);
    if (!engine) {
        state.SkipWithError("the level did not load");
        return;
    }
    // The hero runs in wide loops, as a player exploring would.
    nb::Input& in = nb::Input::Of(*engine);
    in.Feed(nb::InputEvent::Key(nb::KeyCode::W, true));
    // A second of play runs before the profiler is enabled, so the first frames after loading do
    // not weigh on the mean or the percentile.
    for (int i = 0; i < 60; ++i) engine->Frame(kDt);
    nb::FrameProfiler& prof = engine->profiler();
    prof.Reset();
    prof.SetEnabled(true);
    // Counts timed frames only. Restart frames leave it alone, so the steering pattern below
    // carries on from where it was.
    std::int64_t frame = 0;
    int restarts = 0;
    for (auto _ : state) {
        if (GameConstants::currentGameState != GameConstants::GameState::GamePlay) {
            // Caught or dead: only frames of play count, so the level starts again untimed.
            state.PauseTiming();
            // Stops the profiler as well as the timer; otherwise the reload and the 30 settling
            // frames would enter the reported means.
            prof.SetEnabled(false);
            // Must go back to GamePlay, or the next iteration would take this branch again.
            GameConstants::currentGameState = GameConstants::GameState::GamePlay;
            if (!engine->LoadSceneNow("GamePlay")) state.SkipWithError("the level did not restart");
            nb::Input::Of(*engine).Feed(nb::InputEvent::Key(nb::KeyCode::W, true));
            for (int i = 0; i < 30; ++i) engine->Frame(kDt);
            ++restarts;
            prof.SetEnabled(true);
            state.ResumeTiming();
        }
        // D is held for frames 0 to 44 of each 90 and released for 45 to 89, which is 0.75 s of
        // each at 60 frames a second.
        if (frame % 90 == 0) in.Feed(nb::InputEvent::Key(nb::KeyCode::D, true));
        if (frame % 90 == 45) in.Feed(nb::InputEvent::Key(nb::KeyCode::D, false));
        engine->Frame(kDt);
        ++frame;
    }
    prof.SetEnabled(false);
    using P = nb::FramePhase;
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it convert to that type.
    for (const auto& [name, phase] : {std::pair{"input_ms", P::Input},
                                      {"physics_ms", P::Physics},
                                      {"anim_ms", P::Animation},
                                      {"nav_ms", P::Navigation},
                                      {"audio_ms", P::Audio},
                                      {"ui_ms", P::Ui},
                                      {"touch_ms", P::Touch}})
        state.counters[name] = prof.PhaseStats(phase).meanMs;
    for (const auto& [name, step] : {std::pair{"fixed_ms", nb::FrameStep::FixedSteps},
                                     {"update_ms", nb::FrameStep::Update},
                                     {"late_ms", nb::FrameStep::LateUpdate}})
        state.counters[name] = prof.StepStats(step).meanMs;
    const auto whole = prof.FrameStats();
    state.counters["frame_ms"] = whole.meanMs;
    state.counters["frame_p99_ms"] = whole.p99Ms;
    // Judged on the mean alone: a mean of 3.9 ms with a 99th percentile of 9 ms still reports 1.
    state.counters["within_4ms"] = whole.meanMs <= kGoalMs ? 1 : 0;
    state.counters["objects"] = static_cast<double>(engine->LiveObjectCount());
    state.counters["restarts"] = restarts;
    const AssetBytes bytes = MeasureAssets(*engine);
    state.counters["mesh_MB"] = bytes.meshes / 1e6;
    state.counters["texture_MB"] = bytes.textures / 1e6;
    state.counters["sound_MB"] = bytes.sounds / 1e6;
    // The engine goes before its preferences files are removed, so that it is no longer using
    // them.
    engine.reset();
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(PrefsFile().string() + s);
}
BENCHMARK(BM_PhoneFrame)
    ->Apply([](benchmark::internal::Benchmark* b) {
        // Runs while the benchmark is being registered, so the level files are counted then: three
        // files give the arguments 0, 1 and 2.
        for (int level = 0; level < LevelCount(); ++level) b->Arg(level);
    })
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3600);  // a minute of play

}  // namespace
