#pragma once
// What the world hangs on every Bullet collision object it creates (its user pointer), so the
// collision filter, the contact tracker and the queries can find our side of a Bullet object
// without a lookup table. Internal to the physics module.
namespace nb {

class Collider;
class GameObject;
class Rigidbody;

struct PhysicsActor {
    /// The body this object is (a Rigidbody's own object), or the body a trigger rides on.
    Rigidbody* body = nullptr;
    /// The collider that owns this object (static colliders, triggers, meshes); null for a
    /// body, whose shapes are found by child index.
    Collider* collider = nullptr;
    /// Whose layer filters this object's pairs.
    GameObject* object = nullptr;
    /// The outermost body of the hierarchy this object belonged to when it joined the world (a
    /// character's root body for its limbs, weapons and capsule); null for a static shape
    /// outside any body. A trigger never pairs with a shape of its own owner.
    const Rigidbody* owner = nullptr;
    bool trigger = false;
};

}  // namespace nb
