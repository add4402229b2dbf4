#pragma once
// The blood of a blow taken, the same for the hero and the guards.
#include "platform/assets/instantiate.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/transform.h"

/// A burst of `prefab` at chest height over `body`'s feet, removed once it has played; nothing
/// when the prefab is unset.
inline void ShowBloodBurst(const nb::Component& body, const nb::Ref<nb::GameObject>& prefab) {
    constexpr float kHeight = 1.25f;
    constexpr float kLifetime = 2.0f;
    if (!prefab) return;
    const nb::Vec3 at = body.transform().localPosition() + nb::Vec3{0, kHeight, 0};
    if (nb::GameObject* blood = nb::Instantiate(*prefab, at, nb::kIdentity)) body.Destroy(blood, kLifetime);
}
