// Swimming: the hero floats with his feet a set depth below the surface of the water volume
// he is in, strokes along the surface, dives where the camera looks and tilts his body toward
// it. The "WaterTrigger" volume switches the mode on and off and gives the surface height.
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

void HeroCtrl::_Swim() {
    const float depth = distY - hero->position().y;
    Floating(depth, liftVector);
    a->SetFloat("WaterLevel", depth);
    rb->SetDrag(waterDrag);
    if (mX != 0) hero->Rotate(nb::Vec::up, mX * Time().fixedDeltaTime * diveRotSpeed * 55.0f);

    if (h == 0 && v == 0) return;
    if (depth >= offsetToSurf) {
        // Under water: along the camera's view, so looking down dives.
        SetVelocity(glm::normalize(hero->right() * h + cam->forward() * v) * swimSpeed);
    } else if (grounded) {
        // Wading on the bottom of shallow water.
        SetVelocity(glm::normalize(hero->right() * h + hero->forward() * v) * swimSpeed);
    } else {
        // At the surface: strokes carry him level while buoyancy keeps the vertical speed.
        const nb::Vec3 stroke = glm::normalize(hero->right() * h + hero->forward() * v) * swimSpeed;
        SetVelocity({stroke.x, Velocity().y, stroke.z});
    }
}

void HeroCtrl::Floating(float distToSurf, nb::Vec3 liftVec) {
    const float f = 2.0f * Time().deltaTime;
    SetVelocity(nb::Lerp(Velocity(), offsetToSurf < distToSurf ? liftVec : -liftVec, f));
}

void HeroCtrl::DiveRotation(float turnSpeed) {
    const float lookToUp = nb::Angle(cam->forward(), hero->up());
    float wanted = lookToUp < 150.0f ? lookToUp - 90.0f : 140.0f;
    if (grounded) wanted = 0;
    curAngle = nb::Lerp(curAngle, wanted, Time().deltaTime * turnSpeed);
    if (curAngle > 5.0f) rootBone->Rotate(nb::Vec::up, curAngle);
}
