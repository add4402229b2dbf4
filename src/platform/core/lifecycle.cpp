/*
 * Decides which hooks a component gets and when. Attach lists a component by the frame hooks its
 * type declares and wakes it if its object is active; FlushStarts later gives it Start, and the
 * frame walks skip it until then. Flags on the component record which hooks it has had, which
 * keeps OnEnable and OnDisable paired. Detach leaves null holes in the lists, and Compact closes
 * them afterwards.
 */
#include "platform/core/lifecycle.h"

#include "platform/core/game_object.h"
#include "platform/core/routine_scheduler.h"

namespace nb {

namespace {
bool Has(const Component& c, Hook h) {
    return (c.type().hooks & h) != 0;
}
}  // namespace

void Lifecycle::Attach(Component& c) {
    if (c.listIndex_[0] != -1 || c.listIndex_[1] != -1 || c.listIndex_[2] != -1) return;
    const Hook listHooks[3] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
    for (int l = 0; l < 3; ++l) {
        if (Has(c, listHooks[l])) {
            // The stored position lets Detach clear the entry without searching the list.
            c.listIndex_[l] = static_cast<int>(lists_[l].size());
            lists_[l].push_back(&c);
        }
    }
    if (Has(c, kHookOnApplicationPause)) pausers_.push_back(&c);
    if (c.gameObject().activeInHierarchy()) Wake(c);
}

// Each flag is set before its hook runs, so a hook that leads back here does not run twice. Awake
// needs no enabled component, but OnEnable does, and its conditions are read after Awake because
// Awake may have changed them.
void Lifecycle::Wake(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        if (!c.started_) pendingStart_.emplace_back(&c);
        if (Has(c, kHookAwake)) c.InvokeHook(kHookAwake, [&] { c.Awake(); });
    }
    if (c.enabled_ && !c.enabledCalled_ && c.gameObject().activeInHierarchy() && !c.pendingDestroy_) {
        c.enabledCalled_ = true;
        if (Has(c, kHookOnEnable)) c.InvokeHook(kHookOnEnable, [&] { c.OnEnable(); });
    }
}

void Lifecycle::Activated(GameObject& go) {
    // The count is taken up front, so components added by a hook are not visited here; the second
    // bound covers a list that shrinks meanwhile.
    const std::size_t n = go.components_.size();
    for (std::size_t i = 0; i < n && i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (!go.activeInHierarchy_) return;  // a hook switched it off again
        Wake(c);
    }
}

void Lifecycle::Deactivated(GameObject& go) {
    const std::size_t n = go.components_.size();
    for (std::size_t i = 0; i < n && i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        // Routines stop before OnDisable runs, and also for components that were already disabled.
        routines_.StopAll(c);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            if (Has(c, kHookOnDisable)) c.InvokeHook(kHookOnDisable, [&] { c.OnDisable(); });
        }
    }
}

void Lifecycle::EnabledChanged(Component& c) {
    if (c.enabled_) {
        if (c.gameObject().activeInHierarchy()) Wake(c);
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        if (Has(c, kHookOnDisable)) c.InvokeHook(kHookOnDisable, [&] { c.OnDisable(); });
    }
}

void Lifecycle::Detach(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        if (Has(c, kHookOnDisable)) c.InvokeHook(kHookOnDisable, [&] { c.OnDisable(); });
    }
    // A component that was never woken gets no OnDestroy, since it had no Awake to match.
    if (c.awoken_ && Has(c, kHookOnDestroy)) c.InvokeHook(kHookOnDestroy, [&] { c.OnDestroy(); });
    routines_.OwnerGone(c);
    for (int l = 0; l < 3; ++l) {
        if (c.listIndex_[l] >= 0) {
            // Erasing would shift later entries, upsetting a walk in progress and the positions
            // other components hold.
            lists_[l][static_cast<std::size_t>(c.listIndex_[l])] = nullptr;
            c.listIndex_[l] = -1;
            holes_ = true;
        }
    }
    std::erase(pausers_, &c);
}

void Lifecycle::FlushStarts() {
    // Start may create components that need a Start of their own: loop until none are left
    // that can start now. Those waiting on activation or enabling stay queued.
    for (;;) {
        std::vector<Ref<Component>> batch;
        // Swapping the queue out lets Start add to pendingStart_ without disturbing this loop.
        batch.swap(pendingStart_);
        bool ran = false;
        for (auto& r : batch) {
            Component* c = r.Get();
            if (!c || c->started_) continue;
            if (!c->IsActiveAndEnabled() || c->pendingDestroy_) {
                pendingStart_.push_back(r);
                continue;
            }
            c->started_ = true;
            ran = true;
            if (Has(*c, kHookStart)) c->InvokeHook(kHookStart, [&] { c->Start(); });
        }
        // A pass that started nothing leaves only components that must wait, and looping again
        // would just requeue them forever.
        if (!ran) break;
    }
}

template <typename F>
void Lifecycle::Walk(List list, Hook hook, F&& call) {
    auto& v = lists_[list];
    // Components added during the walk lie beyond n and wait for the next one. Indexing, unlike
    // iterators, survives the vector growing.
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (!c || !c->started_ || !c->enabled_ || c->pendingDestroy_ || !c->gameObject_->activeInHierarchy_)
            continue;
        // Catching inside the loop lets the remaining components run after one fails.
        try {
            call(*c);
        } catch (const std::exception& e) {
            c->ReportHookFailure(hook, e.what());
        } catch (...) {
            c->ReportHookFailure(hook, "unknown error");
        }
    }
}

void Lifecycle::RunFixedUpdate() {
    Walk(kFixed, kHookFixedUpdate, [](Component& c) { c.FixedUpdate(); });
}
void Lifecycle::RunUpdate() {
    Walk(kUpdate, kHookUpdate, [](Component& c) { c.Update(); });
}
void Lifecycle::RunLateUpdate() {
    Walk(kLate, kHookLateUpdate, [](Component& c) { c.LateUpdate(); });
}

void Lifecycle::ApplicationPause(bool paused) {
    // The hook may change pausers_, so the calls go through Refs, which read null for components
    // destroyed along the way. Disabled components are called too.
    auto copy = pausers_;
    std::vector<Ref<Component>> refs(copy.begin(), copy.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        if (!c || !c->awoken_ || c->pendingDestroy_) continue;
        c->InvokeHook(kHookOnApplicationPause, [&] { c->OnApplicationPause(paused); });
    }
}

// Keeps the order and renumbers: in [A, null, B], B moves from position 2 to 1. Call it between
// walks only, because a walk relies on positions and length staying put.
void Lifecycle::Compact() {
    if (!holes_) return;
    holes_ = false;
    for (int l = 0; l < 3; ++l) {
        auto& v = lists_[l];
        std::size_t w = 0;
        for (std::size_t r = 0; r < v.size(); ++r) {
            if (!v[r]) continue;
            v[r]->listIndex_[l] = static_cast<int>(w);
            v[w++] = v[r];
        }
        v.resize(w);
    }
}

}  // namespace nb
