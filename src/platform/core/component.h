#pragma once
// Base of every behaviour. Lifecycle, in the order the loop calls it (once per component):
//   Awake      when the component exists on an active object in a live scene (at once for
//              AddComponent and Instantiate; for inactive objects, on first activation)
//   OnEnable   after Awake and on every later activation or re-enable
//   Start      just before the component's first FixedUpdate or Update
//   FixedUpdate / Update / LateUpdate   while enabled and active in the hierarchy
//   OnDisable  on deactivation or disable, and before destruction if it was enabled
//   OnDestroy  when the object or component is actually removed (end of frame)
// Physics and animator hooks are delivered after the physics step / animator pass, only to
// enabled components of active objects. Only hooks a class declares itself are ever called.
// A hook that throws (MissingReference included) is abandoned for that call with one log
// line per component and hook; the loop goes on.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/hooks.h"
#include "platform/core/physics_events.h"
#include "platform/core/routine.h"
#include "platform/core/type_info.h"

namespace nb {

class Engine;
class GameObject;
class Scene;
class Transform;
struct Clock;
class RandomSource;
template <typename T>
class TypeBuilder;

class Component : public Object {
  public:
    /// Every class registered with NB_COMPONENT redeclares this as itself (see the macro).
    using NbSelf = Component;

    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const TypeInfo& type() const { return *type_; }

    /// The frame clock (time scale is writable: it is the game's global time scale).
    Clock& Time() const;
    RandomSource& Random() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Lifecycle hooks (see the header comment for when each runs), one per line of hooks.h.
#define NB_DECLARE_HOOK(Name, Params) \
    virtual void Name Params {}
    NB_FOR_EACH_HOOK(NB_DECLARE_HOOK)
#undef NB_DECLARE_HOOK

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine r);
    /// Starts a routine under a name, so StopRoutine(name) can stop every copy of it.
    RoutineId StartRoutine(std::string name, Routine r);
    void StopRoutine(RoutineId id);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();

    // Shortcuts to the object's own lookups.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Deferred removal of an object (end of this frame, or after `delay` scaled seconds).
    void Destroy(GameObject* object, float delay = 0) const;
    void Destroy(Component* component) const;

    /// Calls a hook with containment: exceptions end the call with one log line.
    template <typename F>
    void InvokeHook(Hook hook, F&& f);

    bool IsAwake() const {
        return awoken_;
    }
    bool IsStarted() const {
        return started_;
    }
    bool IsPendingDestroy() const {
        return pendingDestroy_;
    }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    friend class Scene;
    void ReportHookFailure(Hook hook, const char* what);

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool pendingDestroy_ = false;
    std::uint32_t reportedHooks_ = 0;
    int listIndex_[3] = {-1, -1, -1};
};

/// "Object/Path (Class)" for log lines.
std::string DescribeComponent(const Component& c);

template <typename F>
void Component::InvokeHook(Hook hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportHookFailure(hook, e.what());
    } catch (...) {
        ReportHookFailure(hook, "unknown error");
    }
}

}  // namespace nb

/// Declares a component class: its type name, its nearest registered base and the hooks it
/// overrides. Put it first in the class body; TypeOf refuses a class that lacks it.
// `ClassName::NbSelf` is looked up before this class redeclares it, so it names the base.
#define NB_COMPONENT(ClassName)                      \
  public:                                            \
    using NbBase = ClassName::NbSelf;                \
    using NbSelf = ClassName;                        \
    static constexpr std::string_view NbTypeName() { \
        return #ClassName;                           \
    }                                                \
    static constexpr std::uint32_t NbHooks() {       \
        std::uint32_t m = 0;                         \
        NB_FOR_EACH_HOOK(NB_HOOK_BIT)                \
        return m;                                    \
    }                                                \
                                                     \
  public:

// A hook counts as overridden when &Class::Hook no longer names the base version.
#define NB_HOOK_BIT(Name, Params)                                                             \
    if constexpr (!std::is_same_v<decltype(&NbSelf::Name), decltype(&::nb::Component::Name)>) \
        m |= ::nb::kHook##Name;

namespace nb {
/// A class that declares itself with NB_COMPONENT (a subclass that forgot it would otherwise
/// pass for its base: same name, same hooks).
template <typename T>
concept RegisteredComponent =
    std::is_base_of_v<Component, T> && std::is_same_v<typename T::NbSelf, T> && !std::is_same_v<T, Component>;
}  // namespace nb
