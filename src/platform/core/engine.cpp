/*
 * Drives a run: Frame advances the clock, then takes services, fixed steps, component hooks,
 * routines and scene systems through one fixed order. Destroy and LoadScene only queue work during
 * a frame; ProcessDestroys and ProcessSceneLoad carry it out after LateUpdate, so hooks do not
 * remove objects the loop is still visiting. Scenes are filled in staging by Build and enter play
 * through Activate or Graft, which hand their components to the lifecycle. Hooks can change the
 * world at nearly every step, so lists that outlive a hook call are held as handles or moved aside
 * first.
 */
#include "platform/core/engine.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/type_builder.h"

#ifndef NB_SOURCE_ASSETS
#define NB_SOURCE_ASSETS "assets"
#endif

namespace nb {

namespace {
std::filesystem::path DefaultAssets(const std::filesystem::path& given) {
    if (!given.empty()) return given;
    // An NB_ASSETS that is set but empty counts as unset and falls through to the built-in folder.
    if (const char* env = std::getenv("NB_ASSETS"); env && *env) return env;
    return NB_SOURCE_ASSETS;
}
}  // namespace

AssetCache& AssetCacheOf(Engine& engine) {
    return engine.assets();
}

namespace {
/// The object and all its descendants, parents before children.
std::vector<GameObject*> Subtree(GameObject& root) {
    // The list is its own work queue: it grows while the loop reads it, level by level. It must be
    // walked by index, because push_back may move the elements and would break an iterator.
    std::vector<GameObject*> out{&root};
    for (std::size_t i = 0; i < out.size(); ++i)
        for (Transform* t : out[i]->transform().children()) out.push_back(&t->gameObject());
    return out;
}
}  // namespace

Engine::Engine(EngineDesc desc)
    : random_(desc.seed),
      assets_(*this, DefaultAssets(desc.assets)),
      routines_(clock_),
      lifecycle_(routines_),
      assetScene_(std::make_unique<Scene>(*this, "Assets", Scene::Kind::Assets)),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", Scene::Kind::Live)),
      active_(std::make_unique<Scene>(*this, "Empty", Scene::Kind::Live)) {}

Engine::~Engine() {
    // Hooks run for what is still alive, newest scene first; then everything is dropped.
    TearDown(*active_);
    TearDown(*persistent_);
    // By now the hooks of both scenes have run, with assets and services still in place for them
    // to call. The scenes go next, and only then what their objects may have used.
    active_.reset();
    persistent_.reset();
    assetScene_.reset();
    assets_.Clear();
    services_.Clear();
}

template <typename F>
void Engine::ForLiveSystems(F&& f) {
    for (Scene* s : {persistent_.get(), active_.get()}) {
        FrameOrderKey key;
        // The next system is looked up from the last key after f returns, so no iterator is held
        // across a call that may run arbitrary code.
        for (SceneSystem* sys = s->NextSystem(nullptr, key); sys; sys = s->NextSystem(&key, key)) {
            FrameProfiler::Scope timed(profiler_, sys->phase());
            f(*sys);
        }
    }
}

template <typename F>
void Engine::ForServices(F&& f) {
    FrameOrderKey key;
    for (EngineService* svc = services_.Next(nullptr, key); svc; svc = services_.Next(&key, key)) {
        FrameProfiler::Scope timed(profiler_, svc->phase());
        f(*svc);
    }
}

void Engine::Frame(float realDt) {
    const auto started =
        profiler_.enabled() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    inFrame_ = true;
    // A negative frame time counts as zero, so neither clock can run backwards.
    realDt = std::max(0.0f, realDt);
    clock_.frameCount++;
    clock_.unscaledDeltaTime = realDt;
    clock_.unscaledTime += static_cast<double>(realDt);
    // The clamp applies to real time, before the scale: a 0.5 s stall with a maximum of 1/3 and a
    // scale of 0.5 gives about 0.167 s, while unscaledDeltaTime stays 0.5. A negative scale acts
    // as 0.
    clock_.deltaTime = std::min(realDt, clock_.maximumDeltaTime) * std::max(0.0f, clock_.timeScale);
    clock_.time += static_cast<double>(clock_.deltaTime);

    using Step = FrameStep;
    {
        FrameProfiler::Scope timed(profiler_, Step::Input);
        ForServices([](EngineService& s) { s.BeginFrame(); });
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::FixedSteps);
        RunFixedSteps();
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::Update);
        // Start must precede a component's first Update, so whatever woke since the last flush is
        // started here. The flush before LateUpdate does the same for components added by Update,
        // routines or animation.
        lifecycle_.FlushStarts();
        lifecycle_.RunUpdate();
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::Routines);
        routines_.ResumeDue();
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::Animate);
        ForLiveSystems([&](SceneSystem& s) { s.Animate(clock_.deltaTime); });
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::LateUpdate);
        lifecycle_.FlushStarts();
        lifecycle_.RunLateUpdate();
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::Destroys);
        ProcessDestroys();
        // Queued removals come first, so those objects are gone before a new scene wakes. Compact
        // follows both, once their detaching is over.
        ProcessSceneLoad();
        lifecycle_.Compact();
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::PostFrame);
        ForLiveSystems([](SceneSystem& s) { s.PostFrame(); });
        ForServices([](EngineService& s) { s.PostFrame(); });
    }
    {
        FrameProfiler::Scope timed(profiler_, Step::Render);
        ForLiveSystems([](SceneSystem& s) { s.Render(); });
        ForServices([](EngineService& s) { s.Render(); });
    }
    inFrame_ = false;
    if (profiler_.enabled())
        profiler_.EndFrame(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

void Engine::RunFixedSteps() {
    // Time left over carries into the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01.
    fixedAccumulator_ += static_cast<double>(clock_.deltaTime);
    const float frameDelta = clock_.deltaTime;
    const double step = static_cast<double>(clock_.fixedDeltaTime);
    // A stall must not turn into a burst of steps: the clamp on deltaTime bounds this already,
    // the count is a second guard against a tiny fixed step.
    int budget = 64;
    // The small tolerance lets a sum that rounding left just short of a full step still count,
    // instead of slipping to the next frame.
    while (fixedAccumulator_ + 1e-7 >= step && budget-- > 0) {
        fixedAccumulator_ -= step;
        clock_.inFixedStep = true;
        // Code run inside a step reads the step length as deltaTime; the frame's own value is put
        // back after the loop.
        clock_.deltaTime = clock_.fixedDeltaTime;
        lifecycle_.FlushStarts();
        ForLiveSystems([&](SceneSystem& s) { s.FixedStep(clock_.fixedDeltaTime); });
        lifecycle_.RunFixedUpdate();
        ForLiveSystems([](SceneSystem& s) { s.AfterFixedStep(); });
        clock_.fixedTime += step;
        clock_.inFixedStep = false;
    }
    // The budget falls below zero only when a 65th step was still due. The backlog is then dropped
    // rather than carried on, or later frames would keep paying for it.
    if (budget < 0) fixedAccumulator_ = 0;
    clock_.deltaTime = frameDelta;
}

// --- objects -------------------------------------------------------------------------------------

void Engine::Destroy(GameObject* go, float delay) {
    if (!go || go->scene_->kind() == Scene::Kind::Assets) return;
    if (delay > 0) {
        // The due time is in scaled seconds, so a time scale of 0 holds the removal back. The
        // object is not marked as pending until that time comes.
        delayed_.push_back({go, clock_.time + static_cast<double>(delay)});
        return;
    }
    if (go->pendingDestroy_) return;
    go->transform().NoteLayoutChange();
    // The whole subtree is marked at once, so lookups that test the flag skip the children too.
    // Only the top object is queued, since DestroyNow collects the subtree again.
    auto mark = [](auto&& self, GameObject& g) -> void {
        g.pendingDestroy_ = true;
        for (auto& c : g.components_) c->pendingDestroy_ = true;
        for (Transform* t : g.transform().children()) self(self, t->gameObject());
    };
    mark(mark, *go);
    pendingDestroy_.emplace_back(go);
}

void Engine::Destroy(Component* c) {
    if (!c || c->pendingDestroy_) return;
    if (c == &c->gameObject().transform()) {
        Log::Warning(fmt::format("{}: a Transform cannot be removed; destroy the object instead",
                                 c->gameObject().Path()));
        return;
    }
    c->pendingDestroy_ = true;
    c->gameObject().transform().NoteLayoutChange();
    pendingComponentDestroy_.emplace_back(c);
}

void Engine::ProcessDestroys() {
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (!it->target) {
            it = delayed_.erase(it);
        } else if (it->at <= clock_.time) {
            // The target is read before its entry is erased. Destroy without a delay does not
            // touch delayed_, so the iterator that erase returned stays valid.
            GameObject* g = it->target.Get();
            it = delayed_.erase(it);
            Destroy(g);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more: keep going until nothing is pending.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // The batch is moved out before hooks run. A Destroy made from OnDestroy then lands in the
        // emptied list and is handled by the next round, not in the middle of this loop.
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            GameObject& go = c->gameObject();
            // Detach comes first so that the closing hooks see a component still registered and
            // owned by its object. Its handle is dropped next, and erasing the owning pointer
            // frees it last.
            if (go.scene_->IsLive()) lifecycle_.Detach(*c);
            ObjectRegistration::Unregister(*c);
            std::erase_if(go.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : objs) {
            // A child queued on its own may already have gone with its parent; its handle is then
            // empty and it is passed over.
            if (GameObject* g = r.Get()) DestroyNow(g);
        }
    }
}

void Engine::DestroyNow(GameObject* go) {
    const std::vector<GameObject*> subtree = Subtree(*go);
    Scene& scene = *go->scene_;
    if (scene.IsLive()) {
        for (GameObject* g : subtree) {
            // Marks again because objects may have joined the subtree since Destroy, and because
            // TearDown comes here without marking first.
            g->pendingDestroy_ = true;
            for (auto& c : g->components_) c->pendingDestroy_ = true;
        }
        for (GameObject* g : subtree) {
            // Every component is detached before a single object is released, so closing hooks can
            // still reach the rest of the subtree. Within one object the last component goes
            // first.
            for (std::size_t i = g->components_.size(); i-- > 0;) lifecycle_.Detach(*g->components_[i]);
        }
    }
    go->transform().DetachFromParent();
    // All handles are dropped before the first object is freed, so a handle cannot lead into a
    // half-removed tree.
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) ObjectRegistration::Unregister(*c);
        ObjectRegistration::Unregister(*g);
    }
    for (GameObject* g : subtree) g->scene_->Release(g);
}

// Moves ownership only. Callers detach the object beforehand and afterwards link it to a parent or
// add it to the target's roots.
void Engine::MoveToScene(GameObject& go, Scene& target) {
    ++sceneMoves_;
    const std::vector<GameObject*> subtree = Subtree(go);
    for (GameObject* g : subtree) target.Adopt(g->scene_->Release(g));
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Keeping a child keeps its whole tree: the topmost ancestor is moved, with everything below
    // it.
    GameObject& root = go->transform().root().gameObject();
    if (root.scene_ == persistent_.get()) return;
    if (!root.scene_->IsLive()) {
        Log::Warning(
            fmt::format("{}: only objects of a live scene can be kept across scene loads", root.Path()));
        return;
    }
    root.transform().DetachFromParent();
    MoveToScene(root, *persistent_);
    persistent_->AddRoot(&root);
}

GameObject* Engine::Find(std::string_view nameOrPath) {
    if (GameObject* g = active_->Find(nameOrPath)) return g;
    return persistent_->Find(nameOrPath);
}

GameObject* Engine::FindWithTag(std::string_view tag) {
    if (GameObject* g = active_->FindWithTag(tag)) return g;
    return persistent_->FindWithTag(tag);
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) {
    auto out = active_->FindGameObjectsWithTag(tag);
    auto more = persistent_->FindGameObjectsWithTag(tag);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

std::size_t Engine::LiveObjectCount() const {
    return active_->ObjectCount() + persistent_->ObjectCount();
}

std::uint64_t Engine::WorldHash() const {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            // Xor before multiply makes the result depend on byte order, so the same objects
            // listed in another order give another hash.
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    auto quant = [](float v, float scale) {
        // Rounding hides tiny float differences: at scale 1000, 1.2341 and 1.2344 both become
        // 1234. Two values on either side of a rounding boundary still differ.
        return static_cast<std::int64_t>(std::llround(static_cast<double>(v * scale)));
    };
    for (const Scene* s : {persistent_.get(), active_.get()}) {
        for (const GameObject* g : s->AllObjects()) {
            mix(g->name().data(), g->name().size());
            const char active = g->activeSelf() ? 1 : 0;
            mix(&active, 1);
            const Vec3 p = g->transform().position();
            Quat q = g->transform().rotation();
            // q and -q are the same rotation, so the sign with w not negative is used for both.
            if (q.w < 0) q = -q;
            const std::int64_t v[7] = {quant(p.x, 1000),  quant(p.y, 1000),  quant(p.z, 1000),
                                       quant(q.x, 10000), quant(q.y, 10000), quant(q.z, 10000),
                                       quant(q.w, 10000)};
            mix(v, sizeof v);
        }
    }
    return h;
}

// --- scenes --------------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    namedScenes_[name] = std::move(builder);
}

void Engine::SetSceneLookup(std::function<std::optional<SceneBuilder>(const std::string&)> lookup) {
    lookup_ = std::move(lookup);
}

bool Engine::HasScene(const std::string& name) const {
    return namedScenes_.contains(name) || (lookup_ && lookup_(name).has_value());
}

std::unique_ptr<Scene> Engine::Build(const std::string& name, std::string& error) {
    std::optional<SceneBuilder> builder;
    // A scene registered in code wins over one the lookup would find. The builder is copied, so
    // running it does not depend on the map entry staying as it was.
    if (auto it = namedScenes_.find(name); it != namedScenes_.end())
        builder = it->second;
    else if (lookup_)
        builder = lookup_(name);
    if (!builder) {
        error = "no scene named '" + name + "'";
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(*this, name, Scene::Kind::Staging);
    try {
        error = (*builder)(*scene);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A failed build discards the partly filled scene. It was still staging, so nothing in it had
    // been attached to the lifecycle.
    if (!error.empty()) return nullptr;
    return scene;
}

void Engine::TearDown(Scene& scene) {
    auto roots = scene.roots();
    // Hooks run by one root's removal may affect other roots, so the rest are held by handle.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs) {
        if (GameObject* g = r.Get()) DestroyNow(g);
    }
}

void Engine::MakeLive(Scene& scene) {
    // The kind changes before anything wakes, so code in Awake already finds a live scene;
    // SetEnabled, for one, then reaches the lifecycle.
    scene.kind_ = Scene::Kind::Live;
    AttachAll(scene.AllObjects());
}

void Engine::AttachAll(const std::vector<GameObject*>& objects) {
    // Hooks may destroy what comes later: go by handle, and only over the components each
    // object had when its turn came.
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& r : refs) {
        GameObject* g = r.Get();
        if (!g) continue;
        // With three components, a fourth added by the first one's Awake lies beyond n and is not
        // attached a second time here. The size test covers a list that became shorter.
        const std::size_t n = g->components_.size();
        for (std::size_t i = 0; i < n && i < g->components_.size(); ++i)
            lifecycle_.Attach(*g->components_[i]);
    }
}

void Engine::Graft(GameObject& root, Scene& target, Transform* parent) {
    if (parent && &parent->gameObject().scene() != &target) {
        Log::Warning("Graft: parent is not in the target scene; placing the object at the scene root");
        parent = nullptr;
    }
    root.transform().DetachFromParent();
    MoveToScene(root, target);
    if (parent) {
        root.transform_->parent_ = parent;
        parent->NoteLayoutChange();
        parent->children_.push_back(root.transform_);
    } else {
        target.AddRoot(&root);
    }
    // The parent has changed, so the world pose must be worked out anew, and this must happen
    // before hooks read it.
    root.transform_->MarkDirty();
    std::vector<GameObject*> changed;
    // Activity follows the new parent and must be settled before AttachAll decides what to wake.
    // The changed list goes unread, because AttachAll covers the whole subtree.
    root.SetHierarchyActive(parent ? parent->gameObject().activeInHierarchy() : true, changed);
    if (target.IsLive()) AttachAll(Subtree(root));
}

void Engine::Activate(std::unique_ptr<Scene> next) {
    // The old scene's closing hooks run while it is still the active one. The new scene is
    // installed before it wakes, so Find called from Awake searches the new objects.
    TearDown(*active_);
    active_ = std::move(next);
    MakeLive(*active_);
}

void Engine::LoadScene(const std::string& name) {
    if (pendingLoad_)
        Log::Info(fmt::format("Scene load of '{}' replaces the pending '{}'", name, pendingLoad_->name));
    pendingLoad_ = PendingLoad{name, nullptr, nullptr};
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    if (pendingLoad_)
        Log::Info(fmt::format("Scene load of '{}' replaces the pending '{}'", name, pendingLoad_->name));
    auto op = std::make_shared<AsyncOperation>();
    pendingLoad_ = PendingLoad{name, op, nullptr};
    return op;
}

bool Engine::LoadSceneNow(const std::string& name) {
    ProcessDestroys();
    std::string error;
    // Building comes before teardown, so a failure leaves the current scene running.
    auto scene = Build(name, error);
    if (!scene) {
        Log::Error(fmt::format("Cannot load scene '{}': {}", name, error));
        return false;
    }
    Activate(std::move(scene));
    return true;
}

void Engine::ProcessSceneLoad() {
    if (!pendingLoad_) return;
    PendingLoad& p = *pendingLoad_;
    if (!p.op) {
        const std::string name = p.name;
        // The request is cleared before loading, so a LoadScene call made by a hook of the new
        // scene stays queued for the next frame. The name is copied first because p ends here.
        pendingLoad_.reset();
        LoadSceneNow(name);
        return;
    }
    if (!p.staged) {
        std::string error;
        p.staged = Build(p.name, error);
        if (!p.staged) {
            Log::Error(fmt::format("Cannot load scene '{}': {}", p.name, error));
            p.op->failed = true;
            p.op->isDone = true;
            pendingLoad_.reset();
            return;
        }
        p.op->progress = 0.9f;
        return;  // activates on a later frame, as a real loader would
    }
    // With activation allowed, a load requested during frame 10 is built at the end of frame 10
    // and goes live at the end of frame 11. Otherwise it waits here, checked once a frame.
    if (!p.op->allowSceneActivation) return;
    auto op = p.op;
    auto staged = std::move(p.staged);
    pendingLoad_.reset();
    // The operation is marked done only after the new scene has woken, so Awake and OnEnable there
    // still see it as unfinished.
    Activate(std::move(staged));
    op->progress = 1.0f;
    op->isDone = true;
}

void Engine::SetApplicationPaused(bool paused) {
    lifecycle_.ApplicationPause(paused);
}

}  // namespace nb
