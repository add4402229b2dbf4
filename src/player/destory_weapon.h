#pragma once
// The life of a thrown weapon (a flying arrow or star): pushed along its own axes every physics
// step until it strikes something, an arrow's ride-along camera in slow motion, and removal a
// fixed time after it was created. The damage itself is dealt by whoever it strikes, through
// the PlayerWeapon on the same object.
#include "platform/core/core.h"

namespace nb {
class Rigidbody;
}

class DestoryWeapon : public nb::Component {
    NB_COMPONENT(DestoryWeapon)

    /// Seconds of scaled time until the object removes itself.
    float DestroyTime = 10;
    /// Seconds of scaled time before contacts count (it must leave the thrower's hand first).
    float releaseTime = 0.2f;
    bool isReleased = false;
    /// Set by the first counted contact; stops the push.
    bool isCollide = false;
    /// A star (pushed along its -x at full strength) rather than an arrow (along +z, gently).
    bool isSurriken = false;
    /// Push direction in the object's own axes (set at creation).
    nb::Vec3 moveDirection{0, 0, 1};
    /// How long an arrow's ride-along camera stays on (scaled time).
    nb::Wait camDelay{0.3f};
    /// Push strength; an arrow sets it to 1 at creation.
    float relativeForece = 150;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const nb::Collision& collision) override;
    void OnDestroy() override;

    nb::Routine SetWeaponRelease();
    /// Child 1 (the arrow's camera) on for camDelay, in slow motion.
    nb::Routine showInnerCamera();
    nb::Routine DestoryWeaponOnTimeComplete();

    static void Describe(nb::TypeBuilder<DestoryWeapon>& t);

  private:
    /// Ends this arrow's share of the slow motion (once).
    void EndRide();
    nb::Ref<nb::Rigidbody> body_;
    bool riding_ = false;
};
