// Animator cost per character: 50 heroes on the hero controller (locomotion blend tree on
// layer 0, an upper-body blend tree on layer 1), against sampling and blending the very same
// clips by hand with no state machine. Target: the animator costs at most 1.5x the bare work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/pose.h"
#include "platform/anim/rig.h"
#include "platform/core/core.h"

namespace {

using namespace nb;

constexpr int kCharacters = 50;
// One 60 Hz step in seconds; both the animator and the bare pass advance by it, so they play the
// clips at the same speed.
constexpr float kDt = 1 / 60.0f;

/// The hero base controller's locomotion with an upper-body sword-stance layer over it.
std::shared_ptr<AnimatorController> BenchController(Engine& engine) {
    // A missing or unreadable file leaves nothing to parse, and nlohmann's parse then throws, so
    // the run stops here instead of measuring an empty controller.
    std::ifstream in(std::string(NB_BENCH_ASSETS) + "/controllers/hero_base.json");
    nlohmann::json j = nlohmann::json::parse(in);
    // The 0.6 weight is repeated as the 0.4 / 0.6 mix in BarePass; change both together or the two
    // sides stop doing the same work.
    nlohmann::json upper = {
        {"name", "Upper"},
        {"weight", 0.6},
        {"mask",
         {"Spine", "Chest", "Neck", "head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand",
          "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"}},
        {"states",
         {{{"name", "Stance"},
           {"motion",
            {{"blend", "2D"},
             {"parameters", {"AxisX", "AxisY"}},
             {"children",
              {{{"position", {0, 0}}, {"motion", "clips/hero/sword_idle.json"}},
               {{"position", {0, 1}}, {"motion", "clips/hero/sword_run_fwd.json"}},
               {{"position", {1, 0}}, {"motion", "clips/hero/sword_run_right.json"}},
               {{"position", {-1, 0}}, {"motion", "clips/hero/sword_run_left.json"}}}}}}}}}};
    // Keeps only the first layer of the file and puts the new one above it, so further layers
    // added to the hero controller do not change the load measured here.
    j["layers"] = {j["layers"][0], upper};
    return AnimatorController::FromJson(
        j, "bench", [&engine](const std::string& p) { return engine.assets().Load<AnimationClip>(p); });
}

// The animators are plain pointers to components living in the engine's scene, and each Bare is
// bound to those characters' transforms, so the Crowd must outlive every use of them.
struct Crowd {
    Engine engine{EngineDesc{.seed = 1, .assets = NB_BENCH_ASSETS}};
    Asset<AnimatorController> controller;
    std::vector<Animator*> animators;

    // The bare version: the same six clips, fixed weights, the same bones.
    struct Bare {
        PoseBinding binding;
        PoseBuffer base, upper, out;
        // slots[k][n] is the pose slot that curve n of clip k feeds; clips animating the same bone
        // path share one slot.
        std::vector<std::vector<int>> slots;
        // One entry per slot: 1 lets the upper layer turn the bone, 0 leaves it to the base layer.
        std::vector<char> mask;
        double time = 0;
    };
    std::vector<Asset<AnimationClip>> clips;
    // Runs parallel to clips: entries 0 to 2 belong to the base layer, 3 to 5 to the upper one,
    // and BarePass splits at 3.
    std::vector<float> weights;
    std::vector<Bare> bare;

    Crowd() {
        controller = engine.assets().Put<AnimatorController>("bench", BenchController(engine));
        Asset<RigDesc> rig = engine.assets().Load<RigDesc>("rigs/hero.json");
        for (int i = 0; i < kCharacters; ++i) {
            GameObject* go = engine.activeScene().CreateObject("Hero");
            // The object stays inactive while the rig and controller are assigned, so that
            // activation finds both in place.
            go->SetActive(false);
            go->AddComponent<Rig>()->rig = rig;
            auto* a = go->AddComponent<Animator>();
            a->controller = controller;
            go->SetActive(true);
            a->SetBool("Grounded", true);
            a->SetFloat("AxisX", 0.3f);
            a->SetFloat("AxisY", 0.8f);
            // One evaluation before any timing keeps first-use work out of the measured loop.
            a->Evaluate(kDt);
            animators.push_back(a);
        }
        // Stick at (0.3, 0.8): layer 0 blends idle, run forward and run right; layer 1 the
        // sword idle, forward and right; the same six clips, with layer 0's weights.
        for (const char* c :
             {"idle", "run_fwd", "run_right", "sword_idle", "sword_run_fwd", "sword_run_right"})
            clips.push_back(engine.assets().Load<AnimationClip>(std::string("clips/hero/") + c + ".json"));
        // The raw weights 0.2, 0.75 and 0.25 add up to 1.2, so dividing gives about 0.167, 0.625
        // and 0.208, which sum to 1 within each layer.
        weights = {0.2f / 1.2f, 0.75f / 1.2f, 0.25f / 1.2f, 0.2f / 1.2f, 0.75f / 1.2f, 0.25f / 1.2f};
        for (Animator* a : animators) {
            Bare b;
            std::vector<BindingPath> paths;
            for (const auto& clip : clips) {
                std::vector<int> s;
                for (const TransformCurve& c : clip->curves) {
                    int slot = -1;
                    // Looks for a slot an earlier curve already opened for this path. The linear
                    // search is only paid during setup.
                    for (std::size_t k = 0; k < paths.size(); ++k)
                        if (paths[k].path == c.path) slot = static_cast<int>(k);
                    if (slot < 0) {
                        slot = static_cast<int>(paths.size());
                        paths.push_back({c.path});
                    }
                    // The flags are or-ed over the clips: a slot counts as rotating or moving as
                    // soon as one clip has such keys, even if the others have none.
                    paths[static_cast<std::size_t>(slot)].rotation |= !c.rotation.empty();
                    paths[static_cast<std::size_t>(slot)].position |= !c.position.empty();
                    s.push_back(slot);
                }
                b.slots.push_back(s);
            }
            // Binding has to wait until all six clips are scanned, because only then are the slot
            // list and its flags complete. The three buffers get the same size, so one slot index
            // is valid in all of them.
            b.binding.Bind(a->transform(), paths);
            b.base.Resize(paths.size());
            b.upper.Resize(paths.size());
            b.out.Resize(paths.size());
            for (const BindingPath& p : paths) {
                // "Hips" must match the whole path, so bones below the hips are not ruled out by
                // it; legs and feet are found anywhere in the path.
                const bool lower = p.path == "Hips" || p.path.find("Leg") != std::string::npos ||
                                   p.path.find("Foot") != std::string::npos;
                b.mask.push_back(lower ? 0 : 1);
            }
            bare.push_back(std::move(b));
        }
    }

    void AnimatorPass() {
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            // Asks for the values the constructor already set, so the blend stays at the same
            // point while the damped overload is still paid for. The time passed is 100 steps,
            // about 1.67 s against a damping of 0.15.
            a->SetFloat("AxisX", 0.3f, 0.15f, kDt * 100);
            a->SetFloat("AxisY", 0.8f, 0.15f, kDt * 100);
            a->Evaluate(kDt);
        }
    }

    void BarePass() {
        for (Bare& b : bare) {
            b.time += static_cast<double>(kDt);
            // Blend trees keep their children in step by normalised time.
            double len = 0;
            // The length of the blended cycle is the weighted mean of the base clips. With lengths
            // of 2, 1 and 1 s it is about 0.333 + 0.625 + 0.208 = 1.167 s.
            for (int k = 0; k < 3; ++k)
                len += static_cast<double>(weights[static_cast<std::size_t>(k)] *
                                           clips[static_cast<std::size_t>(k)]->length);
            // Counts cycles and is not wrapped here. In that example 0.583 s gives 0.5, so the 2 s
            // clip is read at 1 s and a 1 s clip at 0.5 s. The upper clips follow the same phase.
            const double nt = b.time / len;
            b.base.Clear();
            b.upper.Clear();
            for (std::size_t k = 0; k < clips.size(); ++k) {
                const AnimationClip& c = *clips[k];
                PoseBuffer& into = k < 3 ? b.base : b.upper;
                into.AddClip(c, b.slots[k], c.LocalTime(nt * static_cast<double>(c.length)), weights[k]);
            }
            b.base.Finish(b.binding.rest());
            b.upper.Finish(b.binding.rest());
            // Starting from the rest pose gives a value to slots that no clip weighted; the checks
            // below replace only what was really animated.
            b.out = b.binding.rest();
            for (std::size_t s = 0; s < b.out.size(); ++s) {
                if (b.base.wr[s] > 0) b.out.rot[s] = b.base.rot[s];
                if (b.base.wp[s] > 0) b.out.pos[s] = b.base.pos[s];
                // The upper layer contributes rotations only; positions come from the base layer
                // or the rest pose.
                if (b.mask[s] && b.upper.wr[s] > 0) {
                    Quat q = b.upper.rot[s];
                    // q and -q are the same rotation, but mixing opposite signs would swing the
                    // long way round or nearly cancel out, so the sign is matched first. The
                    // weighted sum is no longer of unit length, hence the normalize.
                    if (glm::dot(b.out.rot[s], q) < 0) q = -q;
                    b.out.rot[s] = glm::normalize(b.out.rot[s] * 0.4f + q * 0.6f);
                }
            }
            b.binding.Write(b.out);
        }
    }
};

void BM_AnimatorHeroController(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) crowd.AnimatorPass();
    // The rate is 50 x iterations / time, and inverting it gives the time for one character: a
    // pass of 100 us reports 2 us.
    state.counters["time_per_character"] =
        benchmark::Counter(static_cast<double>(kCharacters),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorHeroController)->Unit(benchmark::kMicrosecond);

void BM_BareClipSampling(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) crowd.BarePass();
    state.counters["time_per_character"] =
        benchmark::Counter(static_cast<double>(kCharacters),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareClipSampling)->Unit(benchmark::kMicrosecond);

/// Both passes in the same run, alternating, so the ratio is not skewed by machine load.
void BM_AnimatorOverBareRatio(benchmark::State& state) {
    // One crowd serves both passes, so they write to the same skeletons.
    Crowd crowd;
    using Clock = std::chrono::steady_clock;
    double animator = 0, bareTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        crowd.AnimatorPass();
        const auto t1 = Clock::now();
        crowd.BarePass();
        const auto t2 = Clock::now();
        animator += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareTime += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Character updates per side. It cancels out in the ratio, which is taken from the summed
    // times and so not swayed by single short passes.
    const double n = static_cast<double>(state.iterations()) * kCharacters;
    state.counters["animator_ns_per_char"] = animator / n;
    state.counters["bare_ns_per_char"] = bareTime / n;
    state.counters["ratio"] = animator / bareTime;
}
BENCHMARK(BM_AnimatorOverBareRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
