// Flight: the hero flies where the camera looks and takes off again when he touches ground.
// No input raises the flight request in this game, so the mode is complete but dormant.
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

void HeroCtrl::_Fly() {
    rb->SetDrag(flyDrag);
    if (mX != 0) hero->Rotate(nb::Vec::up, mX * Time().fixedDeltaTime * flyRotSpeed * 55.0f);

    // A second request lands him for good (the rest of the frame still steers).
    if (doFly) {
        rb->SetUseGravity(true);
        if (animCtrl.baseC) {
            rb->SetDrag(baseDrag);
            a->SetRuntimeAnimatorController(animCtrl.baseC);
            baseState = BaseState::Base;
        }
    }

    if (h == 0 && v == 0) return;
    const nb::Vec3 direction = hero->right() * h + cam->forward() * v;
    if (grounded) {
        groundTime += Time().deltaTime;
        if (groundTime > 0.6f) {
            SetVelocity(nb::Lerp(nb::Vec::zero, nb::Vec::up * 22.0f, groundTime));
            groundTime = 0;
        }
    } else {
        SetVelocity(glm::normalize(direction) * flySpeed);
    }
}
