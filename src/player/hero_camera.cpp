#include "player/hero_camera.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "player/hero_ctrl.h"

using nb::Quat;
using nb::Vec3;

namespace {
// Look input is scaled by a fixed 0.02 per frame, not by the frame time: a drag of one pad
// unit turns the camera the same whatever the frame rate.
constexpr float kInputStep = 0.02f;
constexpr float kFirstPersonFov = 80;
constexpr float kOtherFov = 70;
// How fast the hero swings round to the camera's yaw when he starts moving out of orbit.
constexpr float kOrbitReturnRate = 35;

float Yaw(const Quat& q) {
    return nb::EulerAngles(q).y;
}

/// A climbing hero is turned by the surface he holds and a ragdoll by physics; the camera
/// leaves their facing alone (turning the hero would also swing his limb bodies).
bool CameraTurnsHero(const HeroCtrl* ctrl) {
    return !ctrl ||
           (ctrl->baseState != HeroCtrl::BaseState::Climb && ctrl->baseState != HeroCtrl::BaseState::PhysX);
}

}  // namespace

void HeroCamera::Describe(nb::TypeBuilder<HeroCamera>& t) {
    t.Field("collisionLayers", &HeroCamera::collisionLayers)
        .Field("heroHeight", &HeroCamera::heroHeight)
        .Field("heroDistance", &HeroCamera::heroDistance)
        .Field("minDistance", &HeroCamera::minDistance)
        .Field("maxDistance", &HeroCamera::maxDistance)
        .Field("zoomRate", &HeroCamera::zoomRate)
        .Field("zoomDampening", &HeroCamera::zoomDampening)
        .Field("xSpeed", &HeroCamera::xSpeed)
        .Field("ySpeed", &HeroCamera::ySpeed)
        .Field("invertMouseY", &HeroCamera::invertMouseY)
        .Field("offsetFromWall", &HeroCamera::offsetFromWall)
        .Field("fpsCamDist", &HeroCamera::fpsCamDist)
        .Field("useIdleOrbit", &HeroCamera::useIdleOrbit)
        .Field("camState", &HeroCamera::camState)
        .Field("cam", &HeroCamera::cam)
        .Field("headBone", &HeroCamera::headBone)
        .Field("minAngleY", &HeroCamera::minAngleY)
        .Field("maxAngleY", &HeroCamera::maxAngleY);
}

float HeroCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return nb::Clamp(angle, min, max);
}

void HeroCamera::Start() {
    hero = &gameObject();
    hCtrl = GetComponent<HeroCtrl>();
    if (!cam) {
        if (nb::Camera* main = nb::Camera::Main(engine())) cam = &main->gameObject();
    }
    if (cam) {
        // Crosswise on purpose: the starting pitch seeds the yaw and the starting yaw the pitch.
        const Vec3 e = cam->transform().eulerAngles();
        xAngl = e.x;
        yAngl = e.y;
    }
    curDist = desDist = finalDist = heroDistance;
    nb::Input::Of(engine()).SetCursorVisible(false);
    if (!headBone) {
        // The whole walk runs: with several bones named "head" the last one wins.
        for (auto* t : GetComponentsInChildren<nb::Transform>(true)) {
            if (t->gameObject().name() == "head") headBone = &t->gameObject();
        }
    }
}

void HeroCamera::ReadControls() {
    const HeroCtrl* ctrl = hCtrl.Get();
    const HeroControls c = ctrl ? ctrl->controls : HeroControls{};
    camInput.doFPS = c.firstPerson.down;
    camInput.doOrbit = c.orbit.down;
    camInput.do3rdP = c.thirdPerson.down;
    camInput.doLShift = c.lookLock.held;
    camInput.mX = c.look.x;
    camInput.mY = c.look.y;
}

void HeroCamera::LateUpdate() {
    ReadControls();

    if (camInput.doFPS) {
        SetFieldOfView(kFirstPersonFov);
        camState = CameraState::FirstPerson;
    } else if (camInput.doOrbit) {
        SetFieldOfView(kOtherFov);
        camState = CameraState::Orbit;
    } else if (camInput.do3rdP) {
        SetFieldOfView(kOtherFov);
        camState = CameraState::ThirdPerson;
    } else if (useIdleOrbit) {
        IdleOrbit();
    }

    switch (camState) {
        case CameraState::FirstPerson:
            FirstPersonUpdate();
            break;
        case CameraState::ThirdPerson:
            ThirdPersonUpdate();
            break;
        case CameraState::Orbit:
            OrbitUpdate();
            break;
    }
}

void HeroCamera::ChangeGameControls(CameraState pCamState) {
    switch (pCamState) {
        case CameraState::FirstPerson:
            SetFieldOfView(kFirstPersonFov);
            camState = pCamState;
            FirstPersonUpdate();
            break;
        case CameraState::ThirdPerson:
            SetFieldOfView(kOtherFov);
            camState = pCamState;
            ThirdPersonUpdate();
            break;
        case CameraState::Orbit:
            SetFieldOfView(kOtherFov);
            camState = pCamState;
            OrbitUpdate();
            break;
    }
}

void HeroCamera::SetFieldOfView(float fov) {
    if (auto* c = cam->GetComponentInChildren<nb::Camera>(true)) c->fieldOfView = fov;
}

void HeroCamera::IdleOrbit() {
    HeroCtrl* ctrl = hCtrl.Get();
    if (!ctrl) return;
    if (ctrl->v == 0 && ctrl->h == 0) {
        ctrl->canRotate = false;
        camState = CameraState::Orbit;
    } else if (camState == CameraState::Orbit) {
        nb::Transform& h = hero->transform();
        const Quat facing = nb::Euler(0, cam->transform().eulerAngles().y, 0);
        if (CameraTurnsHero(ctrl))
            h.SetRotation(nb::NLerp(h.rotation(), facing, Time().deltaTime * kOrbitReturnRate));
        ctrl->canRotate = true;
        camState = CameraState::ThirdPerson;
    }
}

void HeroCamera::AddPitch(float input) {
    const float step = input * ySpeed * kInputStep;
    yAngl += invertMouseY ? step : -step;
}

std::pair<Quat, Vec3> HeroCamera::DistanceAndAngles(bool thirdPersonEnd) {
    const float dt = Time().deltaTime;
    desDist -= camInput.mSW * dt * static_cast<float>(zoomRate) * std::abs(desDist);
    desDist = finalDist = nb::Clamp(desDist, minDistance, maxDistance);
    xAngl += camInput.mX * xSpeed * kInputStep;
    yAngl = ClampAngle(yAngl, static_cast<float>(minAngleY), static_cast<float>(maxAngleY));

    const Quat rotation = nb::Euler(yAngl, xAngl, 0);
    const Vec3 targetOffset{0, -heroHeight / 1.2f, 0};
    const Vec3 heroPos = hero->transform().position();
    const Vec3 wanted = heroPos - (rotation * nb::Vec::forward * desDist + targetOffset);
    const Vec3 lookPoint = heroPos + Vec3(0, heroHeight, 0);
    const Vec3 end = thirdPersonEnd ? wanted - Vec3(0, 1, 0) + Vec3(0, 0, 1) : wanted;

    // Obstacles pull the camera in at once; it eases back out.
    nb::RaycastHit hit;
    if (nb::PhysicsWorld::Of(scene()).Linecast(lookPoint, end, hit, collisionLayers)) {
        finalDist = nb::Distance(lookPoint, hit.point) - offsetFromWall;
        if (finalDist > curDist) {
            curDist = nb::Lerp(curDist, finalDist, dt * zoomDampening);
        } else {
            curDist = finalDist;
        }
    } else {
        curDist = nb::Lerp(curDist, finalDist, dt * zoomDampening);
    }
    const Vec3 position = heroPos - (rotation * nb::Vec::forward * curDist + targetOffset);
    return {rotation, position};
}

void HeroCamera::ThirdPersonUpdate() {
    HeroCtrl* ctrl = hCtrl.Get();
    nb::GameObject* enemy = ctrl ? ctrl->ememyForTarget.Get() : nullptr;
    nb::Transform& h = hero->transform();
    const bool turnHero = CameraTurnsHero(ctrl);
    if (turnHero && enemy) h.LookAt(enemy->transform().position());

    const auto [rotation, position] = DistanceAndAngles(true);
    if (!camInput.doLShift) AddPitch(camInput.mY);  // takes effect after next frame's clamp

    if (turnHero && enemy) {
        h.LookAt(enemy->transform().position());
    } else if (turnHero) {
        const Vec3 e = h.eulerAngles();
        h.SetRotation(nb::Euler(e.x, Yaw(rotation), e.z));
    }
    cam->transform().SetPositionAndRotation(position, rotation);
}

void HeroCamera::OrbitUpdate() {
    const auto [rotation, position] = DistanceAndAngles(false);
    // The same look drag as third person: a finger on the pad pitches the orbit too.
    if (!camInput.doLShift) AddPitch(camInput.mY);
    cam->transform().SetPositionAndRotation(position, rotation);
}

void HeroCamera::FirstPersonUpdate() {
    xAngl += camInput.mX * xSpeed * kInputStep;
    yAngl = ClampAngle(yAngl, static_cast<float>(minAngleY) / 1.5f, static_cast<float>(maxAngleY) / 1.1f);
    // desDist keeps the third-person distance, so leaving first person eases back out to it.
    const Quat rotation = nb::Euler(yAngl, xAngl, 0);

    // Placed along the camera's axes as they were before this frame's rotation.
    nb::Transform& c = cam->transform();
    const Vec3 position =
        headBone->transform().position() - c.forward() * fpsCamDist + c.up() * (heroHeight / 4);
    AddPitch(camInput.mY);

    nb::Transform& h = hero->transform();
    const Vec3 e = h.eulerAngles();
    if (CameraTurnsHero(hCtrl.Get())) h.SetRotation(nb::Euler(e.x, Yaw(rotation), e.z));
    c.SetPositionAndRotation(position, rotation);
}

void RegisterHeroCameraTypes(nb::TypeRegistry& registry) {
    registry.Register<HeroCamera>();
}
