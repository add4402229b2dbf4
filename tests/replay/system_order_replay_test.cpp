// A replay of the training yard gives the same world whatever order the scene's systems were
// created in: physics, animation and navigation run in their declared phases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/game_constants.h"
#include "game_setup.h"
#include "platform/anim/animator_system.h"
#include "platform/assets/scene_file.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"

using namespace nb;

namespace {

/// Walks forward, jumps, turns left while running, punches (desktop keys drive the touch kit).
InputScript Session() {
    // The first number of an entry is a frame, on the same scale as `length`, since `Play` steps
    // one frame at a time: W is held from 10 to 200 and A from 120 to 160, so the left turn falls
    // inside the run.
    InputScript s;
    s.Add(10, InputEvent::Key(KeyCode::W, true));
    s.Tap(70, KeyCode::Space);
    s.Add(120, InputEvent::Key(KeyCode::A, true));
    s.Add(160, InputEvent::Key(KeyCode::A, false));
    s.Add(200, InputEvent::Key(KeyCode::W, false));
    s.Tap(220, KeyCode::Alpha1);
    // This count decides how many frames `Play` steps; 260 leaves 40 frames after the punch at 220
    // for its effects to reach the hash.
    s.length = 260;
    return s;
}

struct Outcome {
    std::uint64_t hash = 0;
    float heroTravel = 0;
};

using Maker = void (*)(Scene&);
template <typename T>
void Make(Scene& s) {
    // Wrapping the call in a template gives each system type a plain function of one signature, so
    // an order can be an ordinary vector of pointers.
    s.System<T>();
}

/// Runs the session in a yard whose systems were made in `order` before its objects.
Outcome Play(const std::vector<Maker>& order) {
    // The game state is global and outlives an engine, so it is set before each run.
    GameConstants::currentGameState = GameConstants::GameState::GamePlay;
    // The process id keeps test processes running side by side off each other's file. Runs within
    // one process share the path, hence the removal at the end.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("order-replay-" + std::to_string(::getpid()) + ".db");
    // The inner scope destroys the engine before the preference files are deleted.
    Outcome out;
    {
        AppOptions o;
        o.headless = true;
        auto engine = CreateEngine(o, GameHooksForNightblade(), prefs);
        engine->RegisterScene("OrderedYard", [&e = *engine, order](Scene& scene) {
            // An empty order makes nothing up front, and that run is the reference.
            for (Maker m : order) m(scene);
            BuildFromJson(ReadJsonAsset(e, "scenes/TrainingYard.json"), scene, "scenes/TrainingYard.json");
            return std::string();
        });
        EXPECT_TRUE(engine->LoadSceneNow("OrderedYard"));
        GameObject* hero = engine->FindWithTag("Player");
        EXPECT_NE(hero, nullptr);
        if (!hero) return out;
        const Vec3 start = hero->transform().position();
        InputScript session = Session();
        // The length is read before the script is moved from.
        const auto frames = session.length;
        Input::Of(*engine).Play(std::move(session));
        for (std::int64_t i = 0; i < frames; ++i) engine->Frame(1.0f / 60);
        out.hash = engine->WorldHash();
        out.heroTravel = glm::length(hero->transform().position() - start);
    }
    // SQLite may leave `-wal` and `-shm` files beside a database; removing one that does not exist
    // is harmless.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(prefs.string() + s);
    return out;
}

TEST(SystemOrderReplay, creation_order_of_systems_does_not_change_the_yard_replay) {
    const Outcome reference = Play({});
    EXPECT_GT(reference.heroTravel, 2.0f) << "the session must move the hero for the hash to mean anything";
    const std::vector<std::vector<Maker>> orders = {
        {&Make<PhysicsWorld>, &Make<AnimatorSystem>, &Make<NavMeshSystem>},
        {&Make<NavMeshSystem>, &Make<AnimatorSystem>, &Make<PhysicsWorld>},
        {&Make<AnimatorSystem>, &Make<NavMeshSystem>, &Make<PhysicsWorld>},
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const Outcome o = Play(orders[i]);
        EXPECT_EQ(o.hash, reference.hash) << "creation order #" << i;
        EXPECT_FLOAT_EQ(o.heroTravel, reference.heroTravel) << "creation order #" << i;
    }
}

}  // namespace
