#pragma once
// Small value types shared by the physics components and the world's queries.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/math.h"

namespace nb {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// How AddForce / AddTorque interpret their argument.
enum class ForceMode {
    /// Newtons, applied over the next physics step (mass matters).
    Force,
    /// m/s^2 over the next step, whatever the mass.
    Acceleration,
    /// N*s, an instant change of momentum.
    Impulse,
    /// m/s, an instant change of velocity, whatever the mass.
    VelocityChange,
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

/// Axes a body may not move or turn along (world axes), as bits.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
           static_cast<std::uint32_t>(flag);
}

/// Local axis a capsule stands along.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

/// One hit of a cast. Pointers are valid until the object is destroyed (end of frame at the
/// earliest); keep a Ref if the hit must live longer.
struct RaycastHit {
    Vec3 point{};
    /// Surface normal at the hit, pointing back toward the caster.
    Vec3 normal{};
    /// From the cast's origin along its direction.
    float distance = 0;
    Collider* collider = nullptr;
    /// The body the collider belongs to, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The object carrying the hit collider.
    GameObject* gameObject = nullptr;
    /// The hit body's transform, or the collider's when it has no body.
    Transform* transform() const;
};

/// A line segment for the renderer's debug overlay (shapes, contacts).
struct DebugLine {
    Vec3 from{};
    Vec3 to{};
    Color color{1, 1, 1, 1};
};

template <>
struct EnumNames<ForceMode> {
    static std::vector<std::pair<std::string_view, ForceMode>> Get() {
        return {{"Force", ForceMode::Force},
                {"Acceleration", ForceMode::Acceleration},
                {"Impulse", ForceMode::Impulse},
                {"VelocityChange", ForceMode::VelocityChange}};
    }
};
template <>
struct EnumNames<CapsuleDirection> {
    static std::vector<std::pair<std::string_view, CapsuleDirection>> Get() {
        return {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}};
    }
};
template <>
struct EnumNames<RigidbodyConstraints> {
    static std::vector<std::pair<std::string_view, RigidbodyConstraints>> Get() {
        using C = RigidbodyConstraints;
        return {{"None", C::None},
                {"FreezePositionX", C::FreezePositionX},
                {"FreezePositionY", C::FreezePositionY},
                {"FreezePositionZ", C::FreezePositionZ},
                {"FreezeRotationX", C::FreezeRotationX},
                {"FreezeRotationY", C::FreezeRotationY},
                {"FreezeRotationZ", C::FreezeRotationZ},
                {"FreezePosition", C::FreezePosition},
                {"FreezeRotation", C::FreezeRotation},
                {"FreezeAll", C::FreezeAll}};
    }
};

}  // namespace nb
