#pragma once
// The whole game, headless, over a scene document made in code, with its own preferences file:
// what the cast benchmarks step frame by frame.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/assets/scene_file.h"

namespace nb::bench {

struct GameSceneWorld {
    std::filesystem::path prefs;
    std::unique_ptr<nb::Engine> engine;

    /// Loads `doc` as scene `name` in game play (aborting when it does not load), runs
    /// `beforeWarmup`, then `warmupFrames` frames so that timing starts in a settled world.
    GameSceneWorld(const std::string& name, const nlohmann::json& doc, const std::string& prefsName,
                   int warmupFrames, float dt, const std::function<void()>& beforeWarmup = {}) {
        prefs = std::filesystem::temp_directory_path() / (prefsName + ".db");
        nb::AppOptions options;
        options.headless = true;
        engine = nb::CreateEngine(options, GameHooksForNightblade(), prefs);
        const std::string path = "scenes/" + name + ".json";
        engine->RegisterScene(name, [doc, path](nb::Scene& s) -> std::string {
            try {
                nb::BuildFromJson(doc, s, path);
                return {};
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        if (!engine->LoadSceneNow(name)) std::abort();
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        if (beforeWarmup) beforeWarmup();
        for (int i = 0; i < warmupFrames; ++i) engine->Frame(dt);
    }
    ~GameSceneWorld() {
        engine.reset();
        std::error_code ec;
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s, ec);
    }
};

}  // namespace nb::bench
