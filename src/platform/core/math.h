#pragma once
// Vector math for the engine and the game. The world is left-handed, y-up, +z forward, in
// metres; Euler angles are degrees applied in the order z, x, y. GLM's formulas give the same
// numbers in either handedness, so they are used as they are; only the renderer converts to
// GL's right-handed clip space.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <string>

namespace nb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
using Color = glm::vec4;

namespace Vec {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace Vec

inline const Quat kIdentity{1, 0, 0, 0};

/// Rotation from Euler angles in degrees (z first, then x, then y).
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) {
    return Euler(e.x, e.y, e.z);
}
/// Euler angles in degrees, each in [0, 360), such that Euler(result) == q.
Vec3 EulerAngles(const Quat& q);

/// Rotation that turns +z toward `forward` with +y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec::up);
/// Rotation about `axis` by `degrees`.
Quat AngleAxis(float degrees, const Vec3& axis);
/// Smallest rotation taking direction `from` to direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Angle in degrees between two rotations (0..180).
float Angle(const Quat& a, const Quat& b);
/// Angle in degrees between two directions (0..180); 0 when either is zero.
float Angle(const Vec3& a, const Vec3& b);
/// Signed angle in degrees from `a` to `b` around `axis`.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
/// Normalised quaternion built from raw components (accepts non-unit values).
Quat QuatFromRaw(float x, float y, float z, float w);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float LerpAngle(float a, float b, float t);
/// Spherical interpolation with t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Normalised linear interpolation with t clamped to [0, 1].
Quat NLerp(const Quat& a, const Quat& b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
/// Normalised copy, or zero for a (near) zero vector.
Vec3 SafeNormalize(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
float InverseLerp(float a, float b, float v);
/// Smooth damping toward a target (critically damped spring), as used for cameras.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);

/// Decimal text of a number with two decimals ("1.50").
std::string ToTwoDecimals(float v);

}  // namespace nb
