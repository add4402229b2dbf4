#pragma once
// The one list of lifecycle hooks a component class may override. Everything else (the
// virtual functions on Component, the Hook bits, their names, the overrides NB_COMPONENT
// finds) is generated from it, so adding a hook means adding one line here.
#include <cstdint>
#include <string_view>

/// X(Name, parameter list) for every hook, in the order the loop first calls them.
#define NB_FOR_EACH_HOOK(X)                  \
    X(Awake, ())                             \
    X(OnEnable, ())                          \
    X(Start, ())                             \
    X(Update, ())                            \
    X(LateUpdate, ())                        \
    X(FixedUpdate, ())                       \
    X(OnCollisionEnter, (const Collision&))  \
    X(OnTriggerEnter, (Collider&))           \
    X(OnTriggerStay, (Collider&))            \
    X(OnTriggerExit, (Collider&))            \
    X(OnAnimatorMove, ())                    \
    X(OnAnimatorIK, (int /*layer*/))         \
    X(OnApplicationPause, (bool /*paused*/)) \
    X(OnDisable, ())                         \
    X(OnDestroy, ())

namespace nb {

namespace detail {
enum HookIndex : std::uint32_t {
#define NB_HOOK_INDEX(Name, Params) kHookIndex##Name,
    NB_FOR_EACH_HOOK(NB_HOOK_INDEX)
#undef NB_HOOK_INDEX
        kHookCount
};
}  // namespace detail

/// Lifecycle hooks as bits. The loop only calls the ones a class declares itself (found at
/// compile time by NB_COMPONENT).
enum Hook : std::uint32_t {
#define NB_HOOK_BIT_VALUE(Name, Params) kHook##Name = 1u << detail::kHookIndex##Name,
    NB_FOR_EACH_HOOK(NB_HOOK_BIT_VALUE)
#undef NB_HOOK_BIT_VALUE
};

/// The hook's own name ("Update"), for log lines.
std::string_view HookName(Hook h);

}  // namespace nb
