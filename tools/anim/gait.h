#pragma once
// Locomotion cycles made from planted footsteps: each foot is fixed on the ground through
// its stance while the root moves at the gait's speed, so stride length times cadence is the
// speed and nothing slides; the legs reach their footholds by IK, the hips ride as high as
// the legs allow, and the upper body counter-swings.
#include <functional>
#include <string>

#include "writer.h"

namespace gen {

struct GaitSpec {
    std::string name;
    float speed = 1.4f;                ///< metres per second along `dir`
    nb::Vec2 dir{0, 1};                ///< (x, z) in the character's frame
    float cycle = 1.0f;                ///< seconds for two steps
    float stance = 0.6f;               ///< share of the cycle each foot is on the ground
    float lift = 0.11f;                ///< swing height of the ankle
    float kick = 0.0f;                 ///< extra heel lift early in the swing (running)
    float spread = 0.1f;               ///< half the distance between the feet
    bool rocker = true;                ///< heel strike and toe-off (forward gaits)
    float strikeUp = 12, toeOff = 30;  ///< foot pitch at heel strike and toe-off (degrees)
    float toeOut = 5;
    float crouch = 0;  ///< hips kept this much lower (sneaking)
    float bob = 0.02f;
    bool runBob = false;  ///< lowest at mid-stance (runs) instead of highest (walks)
    float sway = 0.022f;
    float lean = 3;  ///< forward lean of the trunk (degrees)
    float armSwing = 18, armOut = 8, elbow = 15, elbowSwing = 12;
    float pelvisYaw = 6, chestYaw = 10, roll = 3;
    float fps = 30;
    /// Upper-body style on top of the default swing (weapon stances, balancing arms).
    std::function<void(Pose&, float phase)> upper;
};

ClipSpec Gait(const Skeleton& s, const GaitSpec& g);

/// The ankle goal of one foot at time t of a gait (for checks): world frame of the clip start.
FootGoal GaitAnkle(const Skeleton& s, const GaitSpec& g, int foot, float t);

}  // namespace gen
