#pragma once
// The per-component lists the frame loop walks, and the rules for when hooks run. Only the
// engine and the object classes use it; components see the result through their hooks.
//
// What may change during a walk: components may be added (they join at the end and get their
// Start before their first frame hook), objects may be destroyed (deferred: they stop getting
// hooks at once and are removed at the end of the frame), objects may be (de)activated and
// components (dis)abled (takes effect for the rest of the walk).
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/hooks.h"

namespace nb {

class GameObject;
class RoutineScheduler;

class Lifecycle {
  public:
    explicit Lifecycle(RoutineScheduler& routines) : routines_(routines) {}

    /// A component now sits in a live scene: list it and, if its object is active, wake it.
    void Attach(Component& c);
    /// Runs OnDisable/OnDestroy as due and forgets the component.
    void Detach(Component& c);
    /// The object's activeInHierarchy went from false to true (or true to false).
    void Activated(GameObject& go);
    void Deactivated(GameObject& go);
    void EnabledChanged(Component& c);

    void FlushStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ApplicationPause(bool paused);
    /// Drops the holes destroyed components left in the lists.
    void Compact();

    std::size_t UpdateCount() const { return lists_[1].size(); }

  private:
    enum List { kFixed = 0, kUpdate = 1, kLate = 2 };
    template <typename F>
    void Walk(List list, Hook hook, F&& call);
    void Wake(Component& c);

    RoutineScheduler& routines_;
    std::vector<Component*> lists_[3];
    std::vector<Component*> pausers_;
    std::vector<Ref<Component>> pendingStart_;
    bool holes_ = false;
};

}  // namespace nb
