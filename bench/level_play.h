#pragma once
// A story level in the game-play scene, headless, as a player reaches it: the templates there
// are, the level started directly (as `--level N` does), played through its intro until the
// objective dialog shows, the dialog closed with the HUD's back button, and its cast counted.
// What the level benches share.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "civilians/civillion_ai.h"
#include "core/game_constants.h"
#include "enemies/enemy_ai.h"
#include "game_setup.h"
#include "platform/assets/instantiate.h"
#include "platform/core/log.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/nav/nav_mesh_system.h"

namespace nb::bench {

constexpr float kLevelDt = 1.0f / 60.0f;

/// The level numbers of every `levels/Level_<n>.json` under `assets`, in order: levels that
/// land later are benchmarked without edits here.
inline std::vector<int> LevelTemplates(const std::filesystem::path& assets) {
    std::vector<int> levels;
    const std::regex name(R"(Level_(\d+)\.json)");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assets / "levels", ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

/// Resident memory of this process, MB.
inline double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

/// Who lives in a level: guards, civilians (prisoners and the priest among them) and
/// cheering bystanders, active ones only (a challenge's waiting wave is not the story's cast).
struct LevelCast {
    std::vector<GameObject*> guards;
    std::vector<GameObject*> civilians;
    std::vector<GameObject*> bystanders;
    std::size_t size() const { return guards.size() + civilians.size() + bystanders.size(); }
};

inline LevelCast CountCast(Engine& engine) {
    LevelCast cast;
    for (GameObject* go : engine.activeScene().AllObjects()) {
        if (!go->activeInHierarchy()) continue;
        if (go->GetComponent<EnemyAI>()) cast.guards.push_back(go);
        if (go->GetComponent<CivillionAI>()) cast.civilians.push_back(go);
        if (go->GetComponent<ChangeCivillionAnimations>()) cast.bystanders.push_back(go);
    }
    return cast;
}

/// An engine with `level` chosen for a direct start (its game-play scene not loaded yet).
struct LevelSession {
    std::filesystem::path prefs;
    std::unique_ptr<Engine> engine;
    long frames = 0;

    explicit LevelSession(int level) {
        Log::SetStderrLevel(LogLevel::Error);
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        prefs = std::filesystem::temp_directory_path() /
                ("nb-level-bench-" + std::to_string(::getpid()) + "-" + std::to_string(level) + ".db");
        AppOptions o;
        o.headless = true;
        o.level = level;
        o.assets = NB_BENCH_ASSETS;
        engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        DirectStartScene(o, *AppContext::Of(*engine));
    }
    ~LevelSession() {
        engine.reset();
        std::error_code ec;
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s, ec);
    }
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    /// From the template file to the first frame: scene built, template spawned, navmesh baked.
    bool LoadToFirstFrame() {
        if (!engine->LoadSceneNow("GamePlay")) return false;
        Frame();
        return true;
    }

    void Frame() {
        engine->Frame(kLevelDt);
        ++frames;
    }

    /// Plays the intro until the objective dialog shows, reads it a moment, then taps the
    /// HUD's back button as a finger would. True once play runs with the dialog closed; false
    /// when no objective came within `maxSeconds` of game time or the back button did not close it.
    bool PlayToGamePlay(float maxSeconds = 120) {
        using S = GameConstants::GameState;
        const long limit = frames + static_cast<long>(maxSeconds * 60);
        while (GameConstants::currentGameState != S::LevelObjective && frames < limit) Frame();
        if (GameConstants::currentGameState != S::LevelObjective) return false;
        for (int i = 0; i < 30; ++i) Frame();
        TouchControls& kit = TouchControls::Of(*engine);
        kit.Press("Back");
        Frame();
        kit.Release("Back");
        for (int i = 0; i < 30; ++i) Frame();
        return GameConstants::currentGameState == S::GamePlay;
    }

    /// Every member of the cast gets a twin a step to its side, on the navmesh where there is
    /// one near: the same level with twice the characters. Returns the twins made.
    std::size_t DoubleCast() {
        const LevelCast cast = CountCast(*engine);
        NavMeshSystem& nav = NavMeshSystem::Of(engine->activeScene());
        std::size_t made = 0;
        for (const auto* group : {&cast.guards, &cast.civilians, &cast.bystanders}) {
            for (GameObject* original : *group) {
                const Transform& t = original->transform();
                Vec3 at = t.position() + t.rotation() * Vec3{1.2f, 0, 0};
                Vec3 onMesh;
                if (nav.SamplePosition(at, 1.0f, onMesh)) at = onMesh;
                if (Instantiate(*original, at, t.rotation(), t.parent())) ++made;
            }
        }
        return made;
    }
};

}  // namespace nb::bench
