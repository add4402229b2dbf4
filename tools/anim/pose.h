#pragma once
// Poses in aligned terms (Euler degrees per bone, hips position, optional IK goals for feet
// and hands), key-framed with smooth splines, and solved into the rig's real local rotations.
#include <array>
#include <optional>
#include <vector>

#include "skeleton.h"

namespace gen {

/// Ankle goal in the clip's start frame ("world"): planted feet stay put while the root moves.
struct FootGoal {
    Vec3 ankle{0, 0, 0};
    float yaw = 0;    ///< degrees, toes turned right for positive
    float pitch = 0;  ///< degrees, toes down for positive
};

struct Pose {
    Vec3 hips{0, 1, 0};                           ///< hip bone position in the character's frame
    BoneArray<Vec3> e;                            ///< aligned local Euler angles (degrees), z then x then y
    std::array<std::optional<FootGoal>, 2> foot;  ///< 0 left, 1 right
    std::array<std::optional<Vec3>, 2> hand;      ///< wrist goals in the character's frame

    Pose& Set(Bone b, float x, float y, float z) {
        e[b] = {x, y, z};
        return *this;
    }
    Pose& Add(Bone b, float x, float y, float z) {
        e[b] += Vec3(x, y, z);
        return *this;
    }
    /// Both arms: `x` and `y` mirrored as arms are, z outward positive.
    Pose& Arms(Bone left, float x, float y, float zOut) {
        const Bone right = static_cast<Bone>(left + (RShoulder - LShoulder));
        e[left] = {x, -y, -zOut};
        e[right] = {x, y, zOut};
        return *this;
    }
    Pose& Lift(float dy) {
        hips.y += dy;
        return *this;
    }
};

struct RootPose {
    Vec3 pos{0, 0, 0};
    float yaw = 0;
};

/// A solved pose: the rig's real local rotations, and aligned world values for checks.
struct Frame {
    BoneArray<Quat> local;
    Vec3 hips{0, 0, 0};
    BoneArray<Vec3> worldPos;  ///< character frame
    BoneArray<Quat> worldRot;  ///< character frame, aligned
};

Frame Solve(const Skeleton& s, const Pose& p, const RootPose& root);

/// Key poses in time, interpolated with a non-uniform Catmull-Rom spline (flat at the ends
/// of one-shots; loops list keys over [0, length) once and wrap). Goals must be present in
/// all keys or in none.
class Keyed {
  public:
    Keyed(float length, bool loop) : length_(length), loop_(loop) {}
    Keyed& Key(float t, const Pose& p);
    Keyed& Root(float t, const RootPose& r);
    Pose At(float t) const;
    RootPose RootAt(float t) const;
    bool HasRoot() const { return !rootKeys_.empty(); }

  private:
    std::vector<float> Interp(const std::vector<std::pair<float, std::vector<float>>>& keys, float t) const;
    float length_;
    bool loop_;
    std::vector<std::pair<float, std::vector<float>>> keys_, rootKeys_;
    std::vector<Pose> shapes_;  // goal presence template
};

/// Turns a pose's leg angles into foot goals at the same place (so a clip that starts with
/// planted feet can end with legs laid out by angle).
Pose PlantFeet(const Skeleton& s, Pose p);

/// Ground-planted stance with both feet at (±spread, ankle, 0), arms relaxed.
Pose Stand(const Skeleton& s, float spread = 0.1f);

}  // namespace gen
