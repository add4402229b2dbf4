#pragma once
// One engine per run: the frame loop, the scenes, the clock, random numbers, the type registry,
// assets, routines and the process-wide services. Reach it from a component with engine().
//
// A frame runs the steps of FrameStep (platform/core/frame_order.h) in order; docs/frame.md
// says what each does. Within a step, systems and services run in their declared FramePhase
// order, never in the order they were created.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/asset_cache.h"
#include "platform/core/clock.h"
#include "platform/core/frame_profiler.h"
#include "platform/core/handle.h"
#include "platform/core/lifecycle.h"
#include "platform/core/random_source.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/core/type_info.h"

namespace nb {

struct EngineDesc {
    std::uint64_t seed = 1;
    /// Asset root; empty means $NB_ASSETS or the source tree's assets folder.
    std::filesystem::path assets;
};

/// Progress of an asynchronous scene load.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    /// When false the new scene waits, ready, at progress 0.9.
    bool allowSceneActivation = true;
    bool failed = false;
};

/// Fills a fresh staging scene; returns an error text, or "" on success.
using SceneBuilder = std::function<std::string(Scene&)>;

class Engine {
  public:
    explicit Engine(EngineDesc desc = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return clock_; }
    RandomSource& random() { return random_; }
    TypeRegistry& types() { return types_; }
    AssetCache& assets() { return assets_; }
    Services& services() { return services_; }
    RoutineScheduler& routines() { return routines_; }
    HandleTable& handles() { return handles_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    /// Per-step and per-phase frame times (off until enabled, e.g. by --profile).
    FrameProfiler& profiler() { return profiler_; }

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    Scene& assetScene() { return *assetScene_; }

    /// Runs one frame of `realDt` seconds (see the order above).
    void Frame(float realDt);

    // --- objects -------------------------------------------------------------------------------
    /// Removes the object (and its subtree) at the end of this frame, or after `delay` scaled s.
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    /// Moves the object's root into the persistent scene, which survives scene changes.
    void DontDestroyOnLoad(GameObject* go);
    /// Searches the active scene, then the persistent one.
    GameObject* Find(std::string_view nameOrPath);
    GameObject* FindWithTag(std::string_view tag);
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    /// Every component of type T on an active, living object of the active and persistent
    /// scenes, in hierarchy order (disabled components included; filter them as needed).
    template <typename T>
    std::vector<T*> FindComponents();
    std::size_t LiveObjectCount() const;
    /// Order-dependent hash of every live object's name, activity and pose (mm / 0.01°), for
    /// replay checks.
    std::uint64_t WorldHash() const;

    // --- scenes --------------------------------------------------------------------------------
    /// A scene built in code under a name.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    /// Where unregistered names are looked up (the asset loader installs one for scene files).
    void SetSceneLookup(std::function<std::optional<SceneBuilder>(const std::string&)> lookup);
    bool HasScene(const std::string& name) const;
    /// Replaces the active scene at the end of this frame. Unknown or broken scenes are logged
    /// and the current one stays.
    void LoadScene(const std::string& name);
    /// Builds the scene over the next frames; it replaces the active one when ready and allowed.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Loads at once; for start-up and tests, never from inside a hook. Returns false on failure.
    bool LoadSceneNow(const std::string& name);

    // --- application ---------------------------------------------------------------------------
    void SetApplicationPaused(bool paused);

    /// Moves an object and its subtree to another scene (used by SetParent and DontDestroyOnLoad).
    void MoveToScene(GameObject& go, Scene& target);
    /// Counts MoveToScene calls, so systems can tell cheaply whether anything changed scene.
    std::uint64_t sceneMoves() const { return sceneMoves_; }
    /// Counts changes to objects a layout watches (Transform::SetLayoutWatched): a pose, the
    /// children, activation or components changed. A layout that sees the same count as after
    /// its last pass has nothing to redo.
    std::uint64_t layoutChanges() const { return layoutChanges_; }
    void NoteLayoutChange() { ++layoutChanges_; }
    /// Wakes every object of a staging scene; the scene is live from then on.
    void MakeLive(Scene& scene);
    /// Moves a finished root object of a staging scene under `parent` (or to the roots of
    /// `target`) and, if `target` is live, wakes its subtree: Awake and OnEnable run at once.
    void Graft(GameObject& stagedRoot, Scene& target, Transform* parent);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

  private:
    struct DelayedDestroy {
        Ref<GameObject> target;
        double at;
    };
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;  // null for a plain LoadScene
        std::unique_ptr<Scene> staged;
    };
    friend class GameObject;
    friend class Transform;
    void RunFixedSteps();
    void ProcessDestroys();
    void ProcessSceneLoad();
    std::unique_ptr<Scene> Build(const std::string& name, std::string& error);
    void Activate(std::unique_ptr<Scene> next);
    void TearDown(Scene& scene);
    void DestroyNow(GameObject* go);
    /// Lists every component of the objects with the lifecycle (waking those that are active).
    void AttachAll(const std::vector<GameObject*>& objects);
    /// Calls `f` for each live scene's systems (persistent scene first), in phase order.
    template <typename F>
    void ForLiveSystems(F&& f);
    /// Calls `f` for each service in phase order.
    template <typename F>
    void ForServices(F&& f);

    // Declaration order is destruction order in reverse: services and tables outlive scenes.
    HandleTable handles_;
    Services services_;
    Clock clock_;
    RandomSource random_;
    TypeRegistry types_;
    AssetCache assets_;
    RoutineScheduler routines_;
    Lifecycle lifecycle_;
    FrameProfiler profiler_;
    std::unique_ptr<Scene> assetScene_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::unordered_map<std::string, SceneBuilder> namedScenes_;
    std::function<std::optional<SceneBuilder>(const std::string&)> lookup_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    std::vector<DelayedDestroy> delayed_;
    std::optional<PendingLoad> pendingLoad_;
    double fixedAccumulator_ = 0;
    std::uint64_t sceneMoves_ = 0;
    std::uint64_t layoutChanges_ = 0;
    bool quitRequested_ = false;
    bool inFrame_ = false;
};

template <typename T>
std::vector<T*> Engine::FindComponents() {
    std::vector<T*> out;
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (GameObject* g : s->AllObjects()) {
            if (!g->activeInHierarchy() || g->IsPendingDestroy()) continue;
            for (T* c : g->GetComponents<T>()) out.push_back(c);
        }
    }
    return out;
}

}  // namespace nb
