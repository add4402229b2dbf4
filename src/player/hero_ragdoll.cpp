// The ragdoll: a long fall hands the skeleton to physics. The animator stops, the limb
// bodies (joined to each other by joints) fall with the hero's momentum, the hero follows
// his hip bone, and once the hip lies still he gets up with the stand-up animation that
// matches how it lies: on the back or face down.
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

namespace {

/// The limb body on a bone of the hero's hierarchy, or nullptr for the hero himself and for
/// bones without one.
nb::Rigidbody* LimbBody(const nb::Transform& bone) {
    if (!bone.parent()) return nullptr;
    return bone.gameObject().GetComponent<nb::Rigidbody>();
}

}  // namespace

bool HeroCtrl::RagdollRigReady() {
    if (ragdollRigMissing_) return false;
    int limbs = 0;
    int unjoined = 0;
    for (const nb::Ref<nb::Transform>& bone : bones) {
        if (!bone || !LimbBody(*bone)) continue;
        ++limbs;
        if (bone.Get() != rootBone.Get() && !bone->gameObject().GetComponent<nb::Joint>()) ++unjoined;
    }
    if (rootBone && limbs >= 2 && unjoined == 0) return true;
    ragdollRigMissing_ = true;
    nb::Log::Warningf(
        "{}: the ragdoll needs a hip body and jointed limb bodies ({} bodies, {} without a joint); "
        "the fall stays animated",
        gameObject().name(), limbs, unjoined);
    return false;
}

void HeroCtrl::StartRagdoll() {
    if (!RagdollRigReady()) {
        startRagdoll = false;
        return;
    }
    startRagdoll = true;
    a->cullingMode = nb::AnimatorCullingMode::AlwaysAnimate;
    a->SetEnabled(false);

    nb::Vec3 launch = Velocity() + hero->forward() * (v * 2.0f) + hero->right() * (h * 2.0f);
    launch.y -= 3.0f;
    rb->SetIsKinematic(true);
    nb::PhysicsWorld::Of(scene()).IgnoreLayerCollision(8, 8, true);

    for (const nb::Ref<nb::Transform>& bone : bones) {
        if (!bone) continue;
        nb::Rigidbody* body = LimbBody(*bone);
        if (!body) continue;
        body->SetIsKinematic(false);
        if (auto* shape = bone->gameObject().GetComponent<nb::Collider>()) shape->SetIsTrigger(false);
        body->SetDrag(0);
        body->SetVelocity(launch);
    }
    startRagdoll = false;
    ragdollRestTime = 0;
    StartRoutine(JustHolster());
    baseState = BaseState::PhysX;
}

void HeroCtrl::_PhysX() {
    if (endRagdoll) {
        EndRagdoll(1);
        return;
    }

    // The hero follows his hip; moving him carries the bones, so the hip is put back.
    const float dt = Time().deltaTime;
    const nb::Vec3 p = rootBone->position();
    hero->SetPosition(nb::Lerp(hero->position(), p, dt * 100.0f));
    rootBone->SetPosition(p);

    const nb::Rigidbody* hip = rootBone->gameObject().GetComponent<nb::Rigidbody>();
    const bool still = !hip || hip->speed() <= endRagForce;
    ragdollRestTime = still ? ragdollRestTime + dt : 0;

    // At rest he gets up: at once on the ground, after a moment when caught off it (on a
    // crate or a ledge), where the climb button that could otherwise help is not shown.
    if (still && (grounded || ragdollRestTime >= ragdollRestDelay)) {
        // The hip's forward axis (out of the belly) within 100 deg of up: lying on the back.
        const float belly = nb::Angle(rootBone->forward(), hero->up());
        if (belly <= 100.0f) {
            SetInteger("RandomM", 0);
            MainRotationRagDoll(2);
            EndRagdoll(0);
        } else {
            if (auto* body = rootBone->gameObject().GetComponent<nb::Rigidbody>()) body->SetVelocity({});
            SetInteger("RandomM", 1);
            MainRotationRagDoll(-2);
            EndRagdoll(1);
        }
    } else if (doClimb) {
        MainRotationRagDoll(-2);
        EndRagdoll(1);
    }
}

void HeroCtrl::MainRotationRagDoll(float f) {
    const nb::Vec3 p = rootBone->position() + rootBone->right() * f;
    const nb::Vec3 pos = hero->position();
    const nb::Vec3 flat{p.x - pos.x, 0, p.z - pos.z};
    if (glm::length(flat) < 1e-4f) return;  // the hip's axis points straight up or down
    hero->SetRotation(nb::LookRotation(flat));
}

void HeroCtrl::EndRagdoll(int s) {
    rb->SetIsKinematic(false);
    for (const nb::Ref<nb::Transform>& bone : bones) {
        if (!bone) continue;
        nb::Rigidbody* body = LimbBody(*bone);
        if (!body) continue;
        body->SetIsKinematic(true);
        if (auto* shape = bone->gameObject().GetComponent<nb::Collider>()) shape->SetIsTrigger(true);
    }
    a->SetEnabled(true);
    a->cullingMode = nb::AnimatorCullingMode::CullUpdateTransforms;
    SetBool("StandUp", true);
    SetInteger("RandomM", s);
    endRagdoll = false;
    ragdollRestTime = 0;
    baseState = BaseState::Base;
}
