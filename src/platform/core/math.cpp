/*
 * Rotation, interpolation and smoothing helpers whose angles are in degrees, converted to radians
 * only around the GLM and trigonometric calls. Directions pass through SafeNormalize, which gives
 * zero for very short vectors, and the rotation builders turn that into the identity. Angle
 * differences build on Repeat and DeltaAngle, and most interpolators limit t with Clamp01.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace nb {

Quat Euler(float x, float y, float z) {
    const Quat qx = glm::angleAxis(glm::radians(x), Vec::right);
    const Quat qy = glm::angleAxis(glm::radians(y), Vec::up);
    const Quat qz = glm::angleAxis(glm::radians(z), Vec::forward);
    // Quaternion products act from right to left: z turns first, then x, then y. EulerAngles
    // depends on this order.
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which this brings back to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
    // Rotation matrix of R = Ry * Rx * Rz; m[col][row] in GLM.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Row 1, column 2 (r12) = -sin(x).
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        // Both entries carry the same factor cos(x), as do the two for z, and it cancels in atan2
        // while it is positive.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    const Vec3 f = SafeNormalize(forwardIn);
    if (f == Vec::zero) return kIdentity;
    Vec3 r = glm::cross(upIn, f);
    // Also reached when upIn is zero. The two cross products leave the chosen axis minus its part
    // along f, and the 0.9 test avoids an axis nearly parallel to f.
    if (glm::dot(r, r) < 1e-10f) {
        // Looking straight along `up`: pick any perpendicular right axis.
        r = glm::cross(std::abs(f.x) < 0.9f ? Vec::right : Vec::forward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    // Already unit length, because f and r are perpendicular unit vectors.
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 a = SafeNormalize(axis);
    if (a == Vec::zero) return kIdentity;
    return glm::angleAxis(glm::radians(degrees), a);
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (a == Vec::zero || b == Vec::zero) return kIdentity;
    return glm::rotation(a, b);
}

float Angle(const Quat& a, const Quat& b) {
    // atan2 of the relative rotation stays accurate near zero, where acos(dot) does not.
    const Quat r = glm::inverse(a) * b;
    const float s = glm::length(Vec3(r.x, r.y, r.z));
    // q and -q are the same rotation, so the absolute value picks the shorter way round and the
    // result lies in 0..180.
    return glm::degrees(2.0f * std::atan2(s, std::abs(r.w)));
}

float Angle(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0;
    // Rounding can push the ratio just past 1, where acos would give NaN.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    const float u = Angle(a, b);
    // The sign is negative when the turn from a to b runs against axis; a zero product counts as
    // positive.
    return glm::dot(axis, glm::cross(a, b)) < 0 ? -u : u;
}

Quat QuatFromRaw(float x, float y, float z, float w) {
    // The GLM constructor takes w first, unlike this function's parameters.
    const Quat q(w, x, y, z);
    const float len = glm::length(q);
    if (len < 1e-12f) return kIdentity;
    return q / len;
}

float Clamp(float v, float lo, float hi) {
    // If lo exceeds hi, lo wins.
    return std::max(lo, std::min(hi, v));
}
float Clamp01(float v) {
    return Clamp(v, 0, 1);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
float LerpAngle(float a, float b, float t) {
    // Goes the short way and does not wrap: from 350 to 10 at 0.5 gives 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat NLerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // Flipping the sign keeps the same rotation but blends along the shorter arc.
    const Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(
        Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len < 1e-12f) return target;
    return current + d / len * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle < 1e-6f) return to;
    // The step is a fraction of the whole angle: 30 degrees allowed out of 90 gives t = 1/3. The
    // test above keeps the division away from zero.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Repeat(float t, float length) {
    // floor makes negative input wrap upwards, so Repeat(-30, 360) is 330. Clamp absorbs rounding
    // at the ends; length must be above zero.
    return Clamp(t - std::floor(t / length) * length, 0, length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // Brings the result into -180..180: from 10 to 350 the raw 340 becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 has passed the far end by 1 and gives 2.
    return length - std::abs(t - length);
}

Vec3 SafeNormalize(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec::zero;
}

float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. Reversed ends work: InverseLerp(10, 0, 2.5) is 0.75.
    return a == b ? 0 : Clamp01((v - a) / (b - a));
}

// A critically damped spring step. velocity is the caller's state and must be passed back
// unchanged on the next call, or the motion loses its continuity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial approximation of exp(-x), the decay over this step.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance the spring sees is what bounds the speed; adjustedTarget is then the
    // nearer goal that matches it.
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float adjustedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = adjustedTarget + (change + temp) * e;
    // Never overshoot the original target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = deltaTime > 0 ? (out - target) / deltaTime : 0;
    }
    return out;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    // Each axis is smoothed separately, so maxSpeed limits each component rather than the vector's
    // length.
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float sq = glm::dot(normal, normal);
    if (sq < 1e-12f) return v;
    // Dividing by the squared length means normal need not be a unit vector.
    return v - normal * (glm::dot(v, normal) / sq);
}

std::string ToTwoDecimals(float v) {
    return fmt::format("{:.2f}", v);
}

}  // namespace nb
