#pragma once
// Position, rotation and scale of an object, and its place in the hierarchy. Every GameObject
// has exactly one, created with it. World values are cached and recomputed lazily; writing any
// value marks the subtree dirty, so reads right after a write are always current.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace nb {

enum class Space { Self, World };

class Transform;

/// Told when a watched transform's world pose may have changed, so that a system (the physics
/// world) can keep its own copy in step with only the transforms that moved. A transform tells
/// its observer once, then stays quiet until the observer calls AcknowledgeMove.
class TransformObserver {
  public:
    virtual void TransformMoved(Transform& t) = 0;

  protected:
    ~TransformObserver() = default;
};

class Transform final : public Component {
    NB_COMPONENT(Transform)

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    /// All three local values at once, marked dirty once, and not at all when none changed
    /// (animation writes whole poses this way).
    void SetLocalPose(const Vec3& p, const Quat& q, const Vec3& s);
    Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring skew.
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }

    Vec3 forward() const { return rotation() * Vec::forward; }
    Vec3 right() const { return rotation() * Vec::right; }
    Vec3 up() const { return rotation() * Vec::up; }
    /// Turns the object so that its +z points along `dir`.
    void SetForward(const Vec3& dir) { SetRotation(LookRotation(dir)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    /// Rotation only (no scale).
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    /// Rotation and scale.
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    /// Euler rotation in degrees, about the object's own axes or the world's.
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec::up);
    void LookAt(const Transform& target, const Vec3& worldUp = Vec::up) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local one.
    /// nullptr makes it a root of its scene. A parent in another scene moves the subtree there.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child by index, or nullptr when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Finds a descendant by name or by a "child/grandchild" path; inactive ones included.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    /// Changes whenever the world pose of this transform may have changed since it was read.
    /// Reading it brings the cached world pose up to date, so the next change shows again.
    std::uint64_t version() const {
        UpdateWorld();
        return version_;
    }

    /// The one observer of this transform (nullptr for none); see TransformObserver.
    void SetObserver(TransformObserver* observer) {
        observer_ = observer;
        observerTold_ = false;
    }
    TransformObserver* observer() const { return observer_; }
    /// The observer has dealt with the last move: tell it about the next one.
    void AcknowledgeMove() { observerTold_ = false; }

    /// A UI layout reads this object: from now on its pose, children, activation and
    /// components count as layout changes (Engine::layoutChanges), so an unchanged UI can skip
    /// its layout.
    void SetLayoutWatched(bool watched) { layoutWatched_ = watched; }
    bool layoutWatched() const { return layoutWatched_; }
    /// Counts a layout change when this object is watched.
    void NoteLayoutChange() const;

  private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    void MarkDirty();
    void UpdateWorld() const;
    void DetachFromParent();

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    TransformObserver* observer_ = nullptr;
    mutable bool dirty_ = true;
    bool observerTold_ = false;
    bool layoutWatched_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace nb
