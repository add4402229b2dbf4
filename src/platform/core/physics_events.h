#pragma once
// What a contact or trigger event carries. The concrete collider and body classes belong to
// the physics module; the core only passes pointers to them to the components' hooks.
#include <vector>

#include "platform/core/math.h"

namespace nb {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vec3 point{};
    /// Points from the other body toward the receiver.
    Vec3 normal{};
    float separation = 0;
    /// The receiver's own shape.
    Collider* thisCollider = nullptr;
    /// The other body's shape.
    Collider* otherCollider = nullptr;
};

/// A contact that began this physics step, as seen by one of its two participants. Valid only
/// during the hook call.
struct Collision {
    /// The object carrying the other body (or the other collider when it has no body).
    GameObject* gameObject = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 relativeVelocity{};
    std::vector<ContactPoint> contacts;
};

}  // namespace nb
