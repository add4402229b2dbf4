// The game under random input, for scripts/soak: every scene in turn (the yard, the demo, the
// front end's scenes and every built story level and dungeon challenge), with several fingers on
// the screen at once, random keys, mouse and gamepad, pauses and resumes, losing and regaining
// focus, and scenes left and re-entered. Fails (non-zero exit) on a hang (a frame over one second
// of the main thread's CPU time, or over ten seconds of wall time: the machine may be busy with
// other work), a named scene that does not exist or memory that keeps growing; the sanitizer build
// stops it at the first report.
//   monkey SECONDS [seed]
#include <malloc.h>
#include <time.h>

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/game_constants.h"
#include "game_setup.h"
#include "load_entry.h"
#include "platform/app/app.h"
#include "platform/input/input.h"

using namespace nb;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NB_MONKEY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NB_MONKEY_ASAN 1
#endif

/// Heap in use, in KB: what a leak grows. (Resident size would count the sanitizer's
/// quarantine of freed blocks, which fills up to its limit on any busy run.)
long HeapKb() {
#ifdef NB_MONKEY_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

/// One place the monkey plays: a scene, and for "GamePlay" the level or challenge it opens on.
struct Visit {
    std::string label;
    std::string scene;
    int level = -1;
    int dungeon = -1;
};

/// Everything there is to play: the stand-alone scenes that exist, every level template and the
/// three challenges (which live in level 0's template).
std::vector<Visit> AllVisits(const std::filesystem::path& assets) {
    std::vector<Visit> visits;
    for (const char* scene : {"TrainingYard", "Demo", "Splash", "MainMenu"}) {
        // A name that matches no scene would quietly leave that scene unplayed.
        if (!std::filesystem::exists(assets / "scenes" / (std::string(scene) + ".json"))) {
            std::printf("monkey: no scene %s under %s\n", scene, assets.string().c_str());
            return {};
        }
        visits.push_back({scene, scene});
    }
    std::vector<int> levels;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assets / "levels", ec)) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("Level_", 0) == 0 && entry.path().extension() == ".json")
            levels.push_back(std::atoi(name.c_str() + 6));
    }
    std::sort(levels.begin(), levels.end());
    for (int n : levels) visits.push_back({"Level_" + std::to_string(n), GameConstants::GAMEPLAY_SCREEN, n});
    if (!levels.empty() && levels.front() == 0)
        for (int k = 0; k < 3; ++k)
            visits.push_back({"Challenge_" + std::to_string(k), GameConstants::GAMEPLAY_SCREEN, 0, k});
    return visits;
}

/// Sets up the level flow's choice the way the menu does, then opens the scene.
bool Enter(Engine& engine, const Visit& v) {
    if (v.level >= 0) {
        GameConstants::isGamePlayVisited = true;
        GameConstants::isDungeonModeActivated = v.dungeon >= 0;
        GameConstants::currentDungeonLevel = std::max(0, v.dungeon);
        GameConstants::currentLevel = v.level;
    }
    GameConstants::currentScene = v.scene;
    return engine.LoadSceneNow(v.scene);
}

/// CPU time of the calling thread, in ms: unlike wall time, not stretched by a loaded machine.
long ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class Monkey {
  public:
    Monkey(Engine& engine, std::uint64_t seed) : engine_(engine), rng_(static_cast<unsigned>(seed)) {}

    /// Random input for one frame.
    void Act() {
        Input& in = Input::Of(engine_);
        const int roll = Pick(100);
        if (roll < 30) Finger(in);
        if (roll >= 30 && roll < 55)
            in.Feed(InputEvent::Key(static_cast<KeyCode>(1 + Pick(KeyCount() - 1)), Pick(2) == 0));
        if (roll >= 55 && roll < 65)
            in.Feed(InputEvent::Pad(static_cast<GamepadButton>(Pick(static_cast<int>(GamepadButton::Count))),
                                    Pick(2) == 0));
        if (roll >= 65 && roll < 75)
            in.Feed(InputEvent::PadStick(static_cast<GamepadAxis>(Pick(static_cast<int>(GamepadAxis::Count))),
                                         Uniform(-1, 1)));
        if (roll >= 75 && roll < 82)
            in.Feed(InputEvent::Mouse(Pick(2) ? InputEvent::Type::MouseMove : InputEvent::Type::MouseDown,
                                      Pick(3), {Uniform(0, 1280), Uniform(0, 720)}));
        if (roll == 90) {
            // Background and back, as a phone does on a call.
            in.Feed(FocusEvent(false));
            engine_.SetApplicationPaused(true);
            paused_ = 10 + Pick(50);
        }
        if (paused_ > 0 && --paused_ == 0) {
            engine_.SetApplicationPaused(false);
            in.Feed(FocusEvent(true));
        }
    }

  private:
    static int KeyCount() { return static_cast<int>(KeyCode::Count); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    static InputEvent FocusEvent(bool focused) {
        InputEvent e;
        e.type = InputEvent::Type::Focus;
        e.value = focused ? 1.0f : 0.0f;
        return e;
    }

    // Up to four fingers down at once, moving and lifting at random.
    void Finger(Input& in) {
        const int f = Pick(4);
        const Vec2 at{Uniform(0, 1280), Uniform(0, 720)};
        if (!down_[static_cast<std::size_t>(f)]) {
            in.Feed(InputEvent::Touch(InputEvent::Type::TouchDown, f, at));
            down_[static_cast<std::size_t>(f)] = true;
        } else if (Pick(4) == 0) {
            in.Feed(InputEvent::Touch(Pick(8) ? InputEvent::Type::TouchUp : InputEvent::Type::TouchCancel, f,
                                      at));
            down_[static_cast<std::size_t>(f)] = false;
        } else {
            in.Feed(InputEvent::Touch(InputEvent::Type::TouchMove, f, at));
        }
    }

    Engine& engine_;
    std::minstd_rand rng_;
    bool down_[4] = {};
    int paused_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    AppOptions o;
    o.headless = true;
    o.seed = seed;
    o.assets = loading::DefaultAssets().string();
    auto engine = CreateEngine(o, GameHooksForNightblade());
    const std::vector<Visit> visits = AllVisits(o.assets);
    if (visits.empty()) return 1;
    Monkey monkey(*engine, seed);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::map<std::string, std::vector<long>> heap;  // heap in use at each entry, by scene
    long frames = 0, slowest = 0, slowestCpu = 0;
    std::string slowestAt;
    int entries = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        // Each seed starts somewhere else, so that short runs cover different places.
        const Visit& visit =
            visits[static_cast<std::size_t>(seed + static_cast<std::uint64_t>(entries)) % visits.size()];
        const std::string& scene = visit.label;
        if (!Enter(*engine, visit)) {
            std::printf("monkey: cannot load %s\n", scene.c_str());
            return 1;
        }
        ++entries;
        heap[scene].push_back(HeapKb());
        // A few hundred frames per visit, then leave and come back later.
        for (int i = 0; i < 300; ++i) {
            monkey.Act();
            const auto t0 = Clock::now();
            const long cpu0 = ThreadCpuMs();
            engine->Frame(1.0f / 60.0f);
            const long cpu = ThreadCpuMs() - cpu0;
            const long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
            if (cpu > slowestCpu) slowestAt = scene;
            slowest = std::max(slowest, ms);
            slowestCpu = std::max(slowestCpu, cpu);
            ++frames;
            if (cpu > 1000 || ms > 10000) {
                std::printf("monkey: hang: frame %ld in %s took %ld ms of CPU time, %ld ms of wall time\n",
                            frames, scene.c_str(), cpu, ms);
                return 1;
            }
        }
    }
    // Memory: once the first visits have warmed every cache, a scene entered again must not
    // hold more than it did then.
    std::printf("monkey: %ld frames, %d scene entries, slowest frame %ld ms CPU (%s), %ld ms wall\n", frames,
                entries, slowestCpu, slowestAt.c_str(), slowest);
    bool grew = false;
    for (const auto& [name, kb] : heap) {
        const long early = kb[std::min<std::size_t>(2, kb.size() - 1)], late = kb.back();
        std::printf("monkey: %s entered %zu times, heap %ld -> %ld KB\n", name.c_str(), kb.size(), early,
                    late);
        if (kb.size() >= 4 && late > early + early / 10 + 1024) {
            std::printf("monkey: the heap grew from %ld KB to %ld KB over the visits of %s\n", early, late,
                        name.c_str());
            grew = true;
        }
    }
    if (grew) return 1;
    return 0;
}
