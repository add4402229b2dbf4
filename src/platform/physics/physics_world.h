#pragma once
// The Bullet world of one scene. Components join it in OnEnable and leave in OnDisable; the
// engine drives it through the SceneSystem phases:
//   FixedStep(dt)    bodies and colliders whose transforms moved are synced into Bullet
//                    (kinematic bodies follow, dynamic ones teleport), Bullet steps once by
//                    exactly dt (the engine already runs fixed steps), dynamic poses are
//                    written back to their transforms, parents before children
//   AfterFixedStep   the contacts and trigger overlaps found by that step are delivered:
//                    trigger exits, enters, stays, then collision enters. Nothing is delivered
//                    while Bullet steps. An object destroyed by one handler gets no further
//                    events, and events naming it are dropped.
// Collision enter fires once for each new pair of touching colliders (two shapes of one
// body touching the same other shape are two pairs); both sides are told, on the collider's
// object and, when different, on its body's object. Trigger events need a Rigidbody
// (kinematic is enough) on at least one side; contacts need a dynamic body on one side.
//
// Queries sync moved transforms first, so they see poses written since the last step. Only
// transforms that moved are visited: each watched transform reports its first move after a
// sync (TransformObserver), and a sync works through that list alone. A query that ignores
// triggers leaves triggers and bare kinematic bodies (a character's bones) for the next step.
// Pairs that never matter are kept out of the broad phase: a trigger and another shape of its
// own character (same outermost body), and bodies without shapes. Joints between two
// kinematic bodies wait outside Bullet's world until one side is simulated.
// Layers are read live each step (GameObject::SetLayer needs no call here); a body that sleeps
// on something notices a layer change when it next wakes, while IgnoreLayerCollision wakes the
// bodies on the layers it changes.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics_types.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btConvexShape;

namespace nb {

class Collider;
class Joint;
class Rigidbody;
class ContactTracker;

class PhysicsWorld final : public SceneSystem, private TransformObserver {
  public:
    FramePhase phase() const override { return FramePhase::Physics; }
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    /// The scene's world, created on first use.
    static PhysicsWorld& Of(Scene& scene) { return scene.System<PhysicsWorld>(); }

    void FixedStep(float dt) override;
    void AfterFixedStep() override;

    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);

    /// Switches collisions (contacts and triggers) between two layers off or back on.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;

    // --- queries: each skips colliders that contain the cast's start (a ray from inside the
    // caster's own capsule does not hit it) and, unless asked, triggers. -----------------------
    /// Nearest hit along a ray; `direction` need not be unit length.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = {}, QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 LayerMask mask = {}, QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// Every hit along the ray, nearest first, at most one per collider.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfinity, LayerMask mask = {},
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// Nearest hit on the segment from `from` to `to`.
    bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask = {},
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    bool Linecast(const Vec3& from, const Vec3& to, LayerMask mask = {},
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// Sweeps a sphere; colliders it overlaps at the start are not reported.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = {},
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// Sweeps a capsule whose cap centres are `point1` and `point2`; colliders it overlaps at
    /// the start are not reported.
    bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                     RaycastHit& hit, float maxDistance = kInfinity, LayerMask mask = {},
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    /// Colliders touching or inside the sphere, each once.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = {},
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    /// Pushes transforms moved since the last sync into Bullet (steps and queries do this
    /// themselves). Costs as much as what moved, not as the world.
    void SyncTransforms();
    /// What a query needs synced first: everything when it sees triggers, otherwise all but
    /// the triggers and shapeless kinematic bodies (a character's bones), which wait for the
    /// next step or a query that sees triggers.
    void SyncForQuery(QueryTriggerInteraction triggers);

    /// When on, every step refills debugLines() with shape outlines and contact normals.
    void SetDebugDrawEnabled(bool on);
    bool debugDrawEnabled() const { return debugDraw_; }
    const std::vector<DebugLine>& debugLines() const { return debugLines_; }
    void AddDebugLine(const DebugLine& line) { debugLines_.push_back(line); }

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t ColliderCount() const;
    /// The underlying Bullet world, for tools and benchmarks. Owned by this world.
    btDiscreteDynamicsWorld& bullet();

    // --- used by the components ----------------------------------------------------------------
    void AddBody(Rigidbody& rb);
    /// Without events it is a teardown: no hooks run and no transform is read.
    void RemoveBody(Rigidbody& rb, bool events);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool events);
    /// A collider's shape fields changed.
    void RebuildCollider(Collider& c);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void ReconnectJoint(Joint& j);
    /// A body switched kinematic/dynamic, mass or damping: apply to Bullet now.
    void BodySettingsChanged(Rigidbody& rb);
    /// The collision filter's verdict on a pair of Bullet objects (per step, narrow phase).
    bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
    /// Allowed, and worth a shape test: a trigger pair only if someone hears its events.
    bool PairNeeded(const btCollisionObject& a, const btCollisionObject& b) const;
    /// The collider behind a Bullet object and compound child index.
    static Collider* ColliderOf(const btCollisionObject& o, int childIndex);
    /// The one collider an object stands for, or null when it has several (a compound body's)
    /// or none: queries can judge such an object by its collider before any shape test.
    static Collider* SoleColliderOf(const btCollisionObject& o);
    float stepDt() const { return lastDt_; }

  private:
    struct Impl;
    void TransformMoved(Transform& t) override;
    /// Our bodies and colliders on one watched transform, so a sync visits them without a walk
    /// of the object's components.
    struct Riders {
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
        bool empty() const { return bodies.empty() && colliders.empty(); }
    };
    void Watch(Component& c);
    void Unwatch(Component& c);
    void MigrateMoved();
    void Sync(bool forQuery);
    void Relist(Transform& t);
    bool SeenByQueries(const Riders& riders) const;
    /// Files a moved object's box with the broad phase: as Bullet would, or for one moved by
    /// its transform (kinematic, or riding a body), stretched along its motion.
    void FileBox(btCollisionObject& o, bool movedByTransform);
    void SyncBody(Rigidbody& rb);
    void SyncOwnObject(Collider& c);
    void SyncCompoundChildren(Rigidbody& rb);
    void WriteBack();
    void RebuildBodyShape(Rigidbody& rb);
    void AttachCollider(Collider& c, Rigidbody* exclude);
    void DetachCollider(Collider& c, bool teardown);
    Rigidbody* FindBodyFor(const Collider& c, const Rigidbody* exclude) const;
    const Rigidbody* OutermostBody(const Transform& from) const;
    /// A body joined or left: the owners of everything below it are looked up again.
    void RefreshOwners(GameObject& root);
    void ConnectPendingJoints();
    void DisconnectJoint(Joint& j);
    void DisconnectJointsOf(Rigidbody& rb);
    static bool JointMoves(const Joint& j);
    void PlaceJoints();
    void SortBodies();
    bool Migrated(Component& c);
    void FlushExits();
    bool Sweep(const btConvexShape& shape, const Vec3& from, const Quat& rotation, const Vec3& direction,
               RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggerInteraction triggers);
    void DeliverExits(std::vector<std::pair<Ref<Collider>, Ref<Collider>>>& exits);

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<ContactTracker> tracker_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;  // by id; null where free
    std::vector<std::uint32_t> freeIds_;
    std::vector<Collider*> ownObjects_;  // statics, triggers, meshes
    std::vector<Joint*> joints_;
    std::array<std::uint32_t, 32> layerMatrix_{};
    Vec3 gravity_{0, -9.81f, 0};
    std::vector<DebugLine> debugLines_;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pendingExits_;
    // Transforms that moved since the last sync, and which of our components sit on each
    // watched transform.
    std::vector<Ref<Transform>> moved_;
    std::vector<Ref<Transform>> deferred_;  // moved, seen by no query that ignores triggers
    std::vector<Ref<Rigidbody>> staleShapes_;
    std::unordered_map<const Transform*, Riders> watched_;
    std::uint64_t seenSceneMoves_ = 0;
    std::uint32_t syncPass_ = 0;
    const Transform* writingBack_ = nullptr;
    bool debugDraw_ = false;
    bool bodiesUnsorted_ = false;
    bool jointsChanged_ = false;
    bool stepping_ = false;
    bool dispatching_ = false;
    float lastDt_ = 0.02f;
    std::size_t liveColliders_ = 0;
};

}  // namespace nb
