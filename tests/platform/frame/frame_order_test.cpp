// Systems and services run in their declared phase order, whichever was created first, and
// docs/frame.md names the same steps and phases as the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/anim/animator_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/frame_order.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/physics_world.h"

using namespace nb;

namespace {

// Finds the docs folder beside the assets folder. NB_SOURCE_ASSETS must not end in a slash, or
// parent_path would strip only that slash. A file that cannot be opened gives an empty string.
std::string ReadDoc() {
    std::ifstream in(std::filesystem::path(NB_SOURCE_ASSETS).parent_path() / "docs" / "frame.md");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(FrameDoc, numbers_and_names_its_steps_as_the_code_does) {
    const std::string doc = ReadDoc();
    // Tells an unreadable document apart from one whose steps no longer match.
    ASSERT_FALSE(doc.empty());
    // Captures the number and the bold title of a line such as "3. **Fixed steps.**". The lazy
    // group leaves the optional full stop out, so the title can be compared with the name in the
    // code.
    const std::regex step(R"(^(\d+)\. \*\*([^*]+?)\.?\*\*)", std::regex::multiline);
    std::vector<std::pair<int, std::string>> found;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), step); it != std::sregex_iterator(); ++it)
        found.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    // Has to be an ASSERT: the loop below indexes found up to kFrameStepCount and would run past
    // its end if the document had fewer steps.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kFrameStepCount));
    for (int i = 0; i < kFrameStepCount; ++i) {
        EXPECT_EQ(found[static_cast<std::size_t>(i)].first, i + 1);
        // Steps count from 1 in the enum as in the document, hence i + 1 for both.
        EXPECT_EQ(found[static_cast<std::size_t>(i)].second, FrameStepName(static_cast<FrameStep>(i + 1)));
    }
}

TEST(FrameDoc, lists_the_phases_in_the_code_order) {
    const std::string doc = ReadDoc();
    // Needs a single word of letters in bold with the colon after the closing stars, so other
    // bullets in the document are passed over.
    const std::regex phase(R"(^- \*\*([A-Za-z]+)\*\*:)", std::regex::multiline);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), phase); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    std::vector<std::string> code;
    // Phases count from 0, unlike the steps.
    for (int i = 0; i < kFramePhaseCount; ++i) code.emplace_back(FramePhaseName(static_cast<FramePhase>(i)));
    // Comparing whole lists catches a missing, an extra and a swapped phase alike.
    EXPECT_EQ(found, code);
}

// Two stand-in systems whose work does not commute: the result shows which ran first.
double gValue = 0;
// Works on the global gValue, so each test has to set it before its first frame.
struct Doubler final : SceneSystem {
    using SceneSystem::SceneSystem;
    FramePhase phase() const override { return FramePhase::Animation; }
    void Animate(float) override { gValue *= 2; }
};
struct AddOne final : SceneSystem {
    using SceneSystem::SceneSystem;
    // Navigation comes after Animation, so this has to add after Doubler has doubled.
    FramePhase phase() const override { return FramePhase::Navigation; }
    void Animate(float) override { gValue += 1; }
};
// Creates another system while the engine walks the list, like an object instantiated from
// root motion whose component needs a system nobody had asked for yet.
struct Spawner final : SceneSystem {
    using SceneSystem::SceneSystem;
    FramePhase phase() const override { return FramePhase::Physics; }
    // Runs every frame, but System creates AddOne only the first time and finds the existing one
    // afterwards.
    void Animate(float) override { scene().System<AddOne>(); }
};

TEST(FrameOrder, systems_run_in_phase_order_whichever_was_created_first) {
    for (const bool doublerFirst : {true, false}) {
        Engine engine;
        Scene& s = engine.activeScene();
        if (doublerFirst) {
            s.System<Doubler>();
            s.System<AddOne>();
        } else {
            s.System<AddOne>();
            s.System<Doubler>();
        }
        // The global outlives each engine, so it is reset for both creation orders. The wrong
        // order would give (1 + 1) * 2 = 4.
        gValue = 1;
        engine.Frame(1.0f / 60);
        EXPECT_EQ(gValue, 3) << "doubler created first: " << doublerFirst;  // (1 * 2) + 1
    }
}

TEST(FrameOrder, a_system_created_during_a_step_runs_once_in_its_place) {
    Engine engine;
    // Doubler exists before Spawner, so the engine must sort by phase, and then fit AddOne in
    // between while it is walking the list.
    engine.activeScene().System<Doubler>();
    engine.activeScene().System<Spawner>();
    gValue = 1;
    engine.Frame(1.0f / 60);
    // Spawner (physics) made AddOne (navigation) before Doubler (animation) ran: 1 * 2 + 1.
    EXPECT_EQ(gValue, 3);
    engine.Frame(1.0f / 60);
    // 3 * 2 + 1. A second AddOne made by this frame's Spawner call would have given 8.
    EXPECT_EQ(gValue, 7);
}

// Turns a system type into a plain function pointer, so that creation calls can be kept in a
// vector and reordered.
template <typename T>
void Make(Scene& s) {
    s.System<T>();
}

TEST(FrameOrder, engine_systems_are_listed_by_phase_for_every_creation_order) {
    using Maker = void (*)(Scene&);
    std::vector<Maker> makers = {&Make<NavMeshSystem>, &Make<AnimatorSystem>, &Make<PhysicsWorld>};
    // next_permutation stops after the last order in sorting sequence, so all six orders are
    // visited only from a sorted start.
    std::sort(makers.begin(), makers.end());
    do {
        // A new engine for each order, because a system that already exists would not be created
        // again.
        Engine engine;
        for (Maker m : makers) m(engine.activeScene());
        std::vector<FramePhase> phases;
        for (const auto& sys : engine.activeScene().systems()) phases.push_back(sys->phase());
        EXPECT_EQ(phases, (std::vector<FramePhase>{FramePhase::Physics, FramePhase::Animation,
                                                   FramePhase::Navigation}));
    } while (std::next_permutation(makers.begin(), makers.end()));
}

TEST(FrameOrder, services_are_listed_by_phase_whichever_was_created_first) {
    for (const bool audioFirst : {true, false}) {
        Engine engine;
        if (audioFirst)
            engine.services().Emplace<AudioSystem>(engine, AudioDeviceDesc{.kind = AudioDeviceKind::Null});
        // The first call creates the input service, so its place among these lines sets the
        // creation order being tested.
        Input::Of(engine);
        if (!audioFirst)
            engine.services().Emplace<AudioSystem>(engine, AudioDeviceDesc{.kind = AudioDeviceKind::Null});
        std::vector<FramePhase> phases;
        for (const auto& [type, svc] : engine.services().items()) phases.push_back(svc->phase());
        EXPECT_EQ(phases, (std::vector<FramePhase>{FramePhase::Input, FramePhase::Audio})) << audioFirst;
    }
}

}  // namespace
