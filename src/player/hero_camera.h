#pragma once
// The player's camera rig. It sits on the hero next to HeroCtrl and moves a separate camera
// object once per frame after all other per-frame work, so it sees the hero's final pose:
// orbiting behind him in third person, at his head in first person, or freely around him in
// orbit mode (where the hero is not turned). Standing still drops the rig into orbit mode by
// itself. In third and first person the hero's yaw follows the camera's, unless a guard has
// locked on, in which case third person turns him toward that guard.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/core.h"

class HeroCtrl;

class HeroCamera : public nb::Component {
    NB_COMPONENT(HeroCamera)

    /// Camera modes; the values are stored in scene files as names.
    enum class CameraState : int { FirstPerson = 0, ThirdPerson = 1, Orbit = 2 };

    /// This frame's look and mode input, refilled at the start of every rig step from the
    /// hero's controls.
    struct CamInput {
        /// Yaw input: the look drag's horizontal value this frame.
        float mX = 0;
        /// Pitch input: the look drag's vertical value this frame.
        float mY = 0;
        /// Zoom input; nothing feeds it, so it stays 0.
        float mSW = 0;
        bool doFPS = false;
        bool do3rdP = false;
        bool doOrbit = false;
        bool doLShift = false;
    };

    // --- designer settings ----------------------------------------------------------------
    /// Layers that push the camera in toward the hero (leave the hero's own layer out).
    nb::LayerMask collisionLayers = nb::LayerMask::Everything();
    /// Height of the look-at point above the hero's origin, metres.
    float heroHeight = 2;
    float heroDistance = 5;
    float minDistance = 2;
    float maxDistance = 10;
    int zoomRate = 200;
    /// Rate (per second) at which the used distance eases toward the wanted one.
    float zoomDampening = 5;
    float xSpeed = 100;
    float ySpeed = 100;
    bool invertMouseY = false;
    /// Gap kept between the camera and an obstacle, metres.
    float offsetFromWall = 0.1f;
    /// Distance behind the head in first person; negative puts the camera in front of it.
    float fpsCamDist = -0.15f;
    bool useIdleOrbit = true;
    CameraState camState = CameraState::ThirdPerson;
    /// The camera object that is moved; the scene's main camera when unset.
    nb::Ref<nb::GameObject> cam;
    /// The hero's head bone; found by the name "head" when unset.
    nb::Ref<nb::GameObject> headBone;
    int minAngleY = -50;
    int maxAngleY = 60;

    // --- run time ---------------------------------------------------------------------------
    nb::Ref<nb::GameObject> hero;
    nb::Ref<HeroCtrl> hCtrl;
    CamInput camInput;
    /// Yaw of the camera, degrees, unbounded.
    float xAngl = 0;
    /// Pitch of the camera, degrees.
    float yAngl = 0;
    float desDist = 0;
    float finalDist = 0;
    float curDist = 0;

    void Start() override;
    void LateUpdate() override;

    /// Switches mode: sets the camera's field of view (80 first person, 70 otherwise), stores
    /// the mode and runs its update at once. Values outside the enumeration do nothing.
    void ChangeGameControls(CameraState pCamState);

    /// Wraps an angle once into (-360, 360] and clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    static void Describe(nb::TypeBuilder<HeroCamera>& t);

  private:
    void SetFieldOfView(float fov);
    void IdleOrbit();
    void ThirdPersonUpdate();
    void OrbitUpdate();
    void FirstPersonUpdate();
    /// Distance, yaw and obstacle steps of third person and orbit; returns the rotation and the
    /// final position. `thirdPersonEnd` picks the third-person end point of the line test.
    std::pair<nb::Quat, nb::Vec3> DistanceAndAngles(bool thirdPersonEnd);
    /// Applies a pitch input with the invert rule.
    void AddPitch(float input);
    /// Fills camInput from the hero's controls (nothing without a hero controller).
    void ReadControls();
};

template <>
struct nb::EnumNames<HeroCamera::CameraState> {
    static std::vector<std::pair<std::string_view, HeroCamera::CameraState>> Get() {
        return {{"FirstPerson", HeroCamera::CameraState::FirstPerson},
                {"ThirdPerson", HeroCamera::CameraState::ThirdPerson},
                {"Orbit", HeroCamera::CameraState::Orbit}};
    }
};

/// Registers HeroCamera for scene files (RegisterPlayerTypes calls it).
void RegisterHeroCameraTypes(nb::TypeRegistry& registry);
