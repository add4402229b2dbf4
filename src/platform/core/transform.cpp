/*
 * Keeps the local position, rotation and scale as the source of truth and derives the world matrix
 * and rotation from them on demand. Setters store local values and call MarkDirty, which flags the
 * subtree; world getters go through UpdateWorld, which climbs to the nearest clean ancestor and
 * recomputes on the way back. World setters convert into the parent's space and end in the local
 * setters. SetParent re-links the node first and then restores or keeps its pose.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace nb {

void Transform::MarkDirty() {
    // Children are always dirtied with their parent and a node is only cleaned after its
    // ancestors, so an already-dirty node has dirty descendants: the walk stops there. Their
    // versions need no bump either, since version() cleans what it reports on.
    ++version_;
    if (layoutWatched_) NoteLayoutChange();
    if (observer_ && !observerTold_) {
        // Set before the call, so an AcknowledgeMove made inside the callback is not overwritten.
        // dirty_ may still be false at this point, so world values read in the callback can be the
        // old cached ones; note the transform there and read it later.
        observerTold_ = true;
        observer_->TransformMoved(*this);
    }
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::NoteLayoutChange() const {
    if (layoutWatched_) gameObject().engine().NoteLayoutChange();
}

// Const because only the mutable cache changes. Asking the parent for its matrix cleans the parent
// first, which keeps the rule MarkDirty relies on: no clean node below a dirty one.
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Kept apart from the matrix, whose axes also carry scale; normalising stops rounding
        // errors from building up down a deep chain.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPose(const Vec3& p, const Quat& q, const Vec3& s) {
    const Quat n = glm::normalize(q);
    // Compares with the normalised rotation, since that is what is stored. An unchanged pose
    // leaves the version, the observer and the cached world values alone.
    if (p == localPosition_ && n == localRotation_ && s == localScale_) return;
    localPosition_ = p;
    localRotation_ = n;
    localScale_ = s;
    MarkDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

// Measures the lengths of the matrix's three axis columns, so a component is never negative: a
// local scale of -2 on a root reads as 2.
Vec3 Transform::lossyScale() const {
    const Mat4& m = localToWorldMatrix();
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// With an unrotated, unscaled parent at x = 10, a world x of 12 is stored as local x = 2.
void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.0f));
}
// w = 0 leaves out the translation, where TransformPoint's w = 1 includes it.
Vec3 Transform::TransformVector(const Vec3& v) const {
    return Vec3(localToWorldMatrix() * Vec4(v, 0.0f));
}
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(v, 0.0f));
}

void Transform::Translate(const Vec3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// Multiplying on the right turns about the object's own axes; multiplying the world rotation on
// the left turns about the world's.
void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r = Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
    else
        SetRotation(AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = AngleAxis(degrees, axis);
    // Swings the offset from the point: turning 180 degrees about y around the origin takes (1, 0,
    // 0) to (-1, 0, 0). The rotation then turns by the same amount, so the object keeps the same
    // side towards the point.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 d = worldPoint - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// A plain name matches direct children only; deeper ones need a path. Siblings may share a name:
// for "a/b", if the first "a" has no "b", the search goes on to the next "a".
Transform* Transform::Find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string_view head = nameOrPath.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* hit = c->Find(nameOrPath.substr(slash + 1))) return hit;
    }
    return nullptr;
}

// A transform counts as a child of itself, which lets SetParent refuse itself as well as its
// descendants.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        const auto& list = parent_->children_;
        auto it = std::find(list.begin(), list.end(), this);
        return static_cast<int>(it - list.begin());
    }
    const auto& roots = gameObject().scene().roots();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    NoteLayoutChange();
    if (parent_) {
        auto& list = parent_->children_;
        // Removed before clamping, so the index refers to the list without this node: in [A, B,
        // C], moving A to 5 clamps to 2 and gives [B, C, A].
        std::erase(list, this);
        const auto i = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), this);
    } else {
        Scene& s = gameObject().scene();
        s.RemoveRoot(&gameObject());
        s.AddRoot(&gameObject(), index);
    }
}

// Leaves the node in neither a child list nor the roots, with its cached pose untouched; SetParent
// links it again and marks it dirty.
void Transform::DetachFromParent() {
    NoteLayoutChange();
    if (parent_) {
        parent_->NoteLayoutChange();
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else {
        gameObject().scene().RemoveRoot(&gameObject());
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    GameObject& go = gameObject();
    // World pose and active state are read while the old parent is still linked; after the detach
    // they could no longer be worked out.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    const bool wasActive = go.activeInHierarchy();

    DetachFromParent();
    Scene& target = newParent ? newParent->gameObject().scene() : go.scene();
    // Runs while the node has no parent and is in no list, before it is linked into the target
    // scene.
    if (&target != &go.scene()) go.engine().MoveToScene(go, target);
    parent_ = newParent;
    if (newParent) {
        newParent->NoteLayoutChange();
        newParent->children_.push_back(this);
    } else {
        target.AddRoot(&go);
    }

    if (worldPositionStays) {
        const Vec3 ps = newParent ? newParent->lossyScale() : Vec::one;
        // Divides out the new parent's scale per axis: world 6 under a parent of 2 gives local 3.
        // A zero parent axis cannot be divided out, so the world value is stored instead.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
        MarkDirty();
        SetPosition(wp);
        SetRotation(wr);
    } else {
        // The local values are unchanged, but under another parent they give another world pose.
        MarkDirty();
    }
    go.RefreshActive(wasActive);
}

}  // namespace nb
