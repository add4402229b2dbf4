// The two inverse-kinematics passes: feet placed on uneven ground while the hero stands
// still (the feet layer, 1), and head and chest turned where the camera looks while he is
// armed (the aim layer, 2).
#include <cmath>

#include "platform/physics/physics_world.h"
#include "player/hero_ctrl.h"

void HeroCtrl::OnAnimatorIK(int layer) {
    if (layer == 1) {
        FeetPlacementIK();
    } else if (layer == 2) {
        AimLookIK();
    }
}

void HeroCtrl::FeetPlacementIK() {
    if (!useIdleFeetPlacement) {
        if (a->GetLayerWeight(1) != 0) a->SetLayerWeight(1, 0);
        return;
    }
    if (!grounded || !st.IsTag("MoveTree")) return;

    // Fade the layer in while standing, out while moving.
    const float w = a->GetLayerWeight(1);
    const float dt = Time().deltaTime;
    if (v == 0 && h == 0) {
        if (w < 1) a->SetLayerWeight(1, w + (dt + 0.1f));
    } else if (w > 0) {
        a->SetLayerWeight(1, w - (dt + 0.2f));
    }
    if (w <= 0.1f) return;

    const nb::Vec3 base = hero->position() + hero->up();
    const nb::Vec3 side = hero->right() / 4.5f;
    FeetGround& g = feetGround;
    const double now = Time().time;
    constexpr float kStill = 1e-3f;
    if (g.castAt < 0 || now - g.castAt >= kFeetRecast || now < g.castAt ||
        glm::distance(base, g.from) > kStill || glm::distance(side, g.side) > kStill) {
        nb::PhysicsWorld& world = nb::PhysicsWorld::Of(scene());
        g.from = base;
        g.side = side;
        g.castAt = now;
        g.found = world.Raycast(base - side, nb::Vec::down, g.left, 2.0f, groundLayers) &&
                  world.Raycast(base + side, nb::Vec::down, g.right, 2.0f, groundLayers);
    }
    if (!g.found) return;
    const nb::RaycastHit& left = g.left;
    const nb::RaycastHit& right = g.right;

    const float d = left.distance - right.distance;
    if (std::fabs(d) < 0.25f) return;  // even enough for the clip's own feet

    a->SetIKPositionWeight(nb::AvatarIKGoal::LeftFoot, w);
    a->SetIKPositionWeight(nb::AvatarIKGoal::RightFoot, w);
    // The body sinks by the height difference so the lower foot reaches its ground.
    a->SetBodyPosition(a->bodyPosition() - nb::Vec3(0, std::fabs(d) * w, 0));
    a->SetIKPosition(nb::AvatarIKGoal::LeftFoot, left.point + nb::Vec3(0, 0.09f, 0));
    a->SetIKPosition(nb::AvatarIKGoal::RightFoot, right.point + nb::Vec3(0, 0.09f, 0));
}

void HeroCtrl::AimLookIK() {
    if (st.IsTag("Evade_F") || baseState != BaseState::Combat) return;
    a->SetLookAtPosition(cam->position() + cam->forward() * 22.0f);
    a->SetLookAtWeight(1.0f, 0.5f, 0.7f, 0.0f, 0.5f);
}
