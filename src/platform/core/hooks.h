#pragma once
#include <cstdint>
#include <string_view>

namespace nb {

/// Lifecycle hooks a component class may override. The loop only calls the ones a class
/// declares itself (found at compile time by NB_COMPONENT).
enum Hook : std::uint32_t {
    kHookAwake = 1u << 0,
    kHookOnEnable = 1u << 1,
    kHookStart = 1u << 2,
    kHookUpdate = 1u << 3,
    kHookLateUpdate = 1u << 4,
    kHookFixedUpdate = 1u << 5,
    kHookOnCollisionEnter = 1u << 6,
    kHookOnTriggerEnter = 1u << 7,
    kHookOnTriggerStay = 1u << 8,
    kHookOnTriggerExit = 1u << 9,
    kHookOnAnimatorMove = 1u << 10,
    kHookOnAnimatorIK = 1u << 11,
    kHookOnApplicationPause = 1u << 12,
    kHookOnDisable = 1u << 13,
    kHookOnDestroy = 1u << 14,
};

std::string_view HookName(Hook h);

}  // namespace nb
