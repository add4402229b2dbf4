#pragma once
// Copies of objects and prefabs. The copy gets every object of the original's tree with its
// name, tag, layer, active flag, local pose and components with their described fields;
// references that pointed inside the original now point at the matching part of the copy,
// references to anything outside are kept. The copy's Awake and OnEnable run before this
// returns when it lands in a live scene.
#include "platform/core/core.h"

namespace nb {

/// Copy placed with the original's local pose under `parent` (or at the root of the active
/// scene, or of `parent`'s scene).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// Copy placed at a world position and rotation.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

/// Copy into a given scene (live or staging); used by loaders.
GameObject* InstantiateInto(const GameObject& original, Scene& target, Transform* parent);

/// The copy of a component: instantiates its object and returns the matching component.
template <typename T>
T* Instantiate(const T& component, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(component.gameObject(), position, rotation, parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

}  // namespace nb
