#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/coordinates.h"
#include "platform/physics/debug_drawer.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace nb {

namespace {

const PhysicsActor* ActorOf(const btCollisionObject& o) {
    return static_cast<const PhysicsActor*>(o.getUserPointer());
}

bool HasNoShape(const btCollisionObject& o) {
    return o.getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
}

/// The shape of a body without shapes (an animated bone's, before its ragdoll takes over). Such
/// a body is in no pair and no query, but Bullet files every object in its broad-phase tree:
/// at the bone it would crowd the tree where the rays go (eleven per character, each a leaf to
/// step past). Its box lies far below any level instead, still spread out as the bodies are.
class ShapelessShape final : public btEmptyShape {
  public:
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        aabbMin = aabbMax = btVector3(t.getOrigin().x(), kParkingDepth, t.getOrigin().z());
    }

  private:
    // Past the reach of the longest ray (1e5 m).
    static constexpr btScalar kParkingDepth = -1e6f;
};

/// Broad phase: pairs that can never matter, whatever happens later (two static objects, a
/// trigger riding its own body, a body without shapes, a trigger and another part of its own
/// character). Everything else that can change at run time (layers, the layer matrix,
/// kinematic flags) is decided per step by the dispatcher, so no pair is lost when those
/// change; a shape or trigger flag that changes re-enters the broad phase.
class BroadphaseFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const PhysicsActor* a = ActorOf(*o0);
        const PhysicsActor* b = ActorOf(*o1);
        if (!a || !b) return false;
        if (!a->body && !b->body) return false;
        if (a->body == b->body) return false;
        if (HasNoShape(*o0) || HasNoShape(*o1)) return false;
        // A character's limbs, weapons and capsule overlap all the time; no trigger of its own
        // is meant to see them.
        return !((a->trigger || b->trigger) && a->owner && a->owner == b->owner);
    }
};

class FilteringDispatcher final : public btCollisionDispatcher {
  public:
    FilteringDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && world_.PairNeeded(*a, *b);
    }
    // A pair refused after it touched keeps its last manifold; the solver must not act on it.
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && world_.PairAllowed(*a, *b);
    }

  private:
    const PhysicsWorld& world_;
};

btTransform ShapePose(const Collider& c, const Vec3& center) {
    return ToBt(c.transform().TransformPoint(center), c.transform().rotation());
}

bool Near(const btTransform& a, const btTransform& b) {
    constexpr btScalar eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - btScalar(1)) < btScalar(1e-7);
}

/// World scale read back from animated bones drifts in the last bits; only a real change of
/// size rebuilds a shape.
bool ScaleChanged(const Vec3& now, const Vec3& built) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(now[i] - built[i]) > 1e-5f * std::max(1.0f, std::abs(built[i]))) return true;
    return false;
}

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& w)
        : dispatcher(&config, w), world(&dispatcher, &broadphase, &solver, &config), drawer(w) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Static objects are updated by hand when they move; Bullet need not visit them.
        world.setForceUpdateAllAabbs(false);
        world.setDebugDrawer(&drawer);
    }
    btDefaultCollisionConfiguration config;
    FilteringDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    BroadphaseFilter filter;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    DebugDrawer drawer;
    ShapelessShape emptyShape;
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : SceneSystem(scene),
      impl_(std::make_unique<Impl>(*this)),
      tracker_(std::make_unique<ContactTracker>(*this)) {
    layerMatrix_.fill(0xFFFFFFFFu);
    impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before their scene's systems go; anything still here is cut
    // loose without events.
    for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(*j);
    for (Collider* c : std::vector<Collider*>(colliders_))
        if (c) RemoveCollider(*c, false);
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) RemoveBody(*rb, false);
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    return impl_->world;
}

std::size_t PhysicsWorld::ColliderCount() const {
    return liveColliders_;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_) rb->ApplyGravity();
}

// --- layers --------------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning(fmt::format("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", a, b));
        return;
    }
    const auto ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
    if (ignore) {
        layerMatrix_[ua] &= ~(1u << ub);
        layerMatrix_[ub] &= ~(1u << ua);
    } else {
        layerMatrix_[ua] |= 1u << ub;
        layerMatrix_[ub] |= 1u << ua;
    }
    // Bodies resting on each other sleep; wake those the change concerns so they notice.
    for (Rigidbody* rb : bodies_) {
        const int l = rb->gameObject().layer();
        if ((l == a || l == b) && !rb->isKinematic_) rb->body_->activate(true);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return !LayersCollide(a, b);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (layerMatrix_[static_cast<unsigned>(a)] >> static_cast<unsigned>(b)) & 1u;
}

bool PhysicsWorld::PairAllowed(const btCollisionObject& oa, const btCollisionObject& ob) const {
    const PhysicsActor* a = ActorOf(oa);
    const PhysicsActor* b = ActorOf(ob);
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if (!LayersCollide(a->object->layer(), b->object->layer())) return false;
    // Triggers need a body (kinematic will do) on one side; contacts need a dynamic one.
    if (a->trigger || b->trigger) return a->body || b->body;
    return (a->body && !a->body->isKinematic_) || (b->body && !b->body->isKinematic_);
}

namespace {

constexpr std::uint32_t kTriggerHooks = kHookOnTriggerEnter | kHookOnTriggerStay | kHookOnTriggerExit;

bool ObjectHearsTriggers(const GameObject& go) {
    for (const auto& c : go.components())
        if (c->type().hooks & kTriggerHooks) return true;
    return false;
}

/// Whether anything would receive a trigger event about this object: the objects of its
/// colliders and of the body they ride, the ones the tracker sends to.
bool HearsTriggers(const PhysicsActor& a) {
    if (a.body && ObjectHearsTriggers(a.body->gameObject())) return true;
    if (a.collider) return ObjectHearsTriggers(a.collider->gameObject());
    if (!a.body) return false;
    for (const Collider* c : a.body->colliders())
        if (ObjectHearsTriggers(c->gameObject())) return true;
    return false;
}

}  // namespace

bool PhysicsWorld::PairNeeded(const btCollisionObject& oa, const btCollisionObject& ob) const {
    if (!PairAllowed(oa, ob)) return false;
    const PhysicsActor* a = ActorOf(oa);
    const PhysicsActor* b = ActorOf(ob);
    // A trigger overlap only ever becomes events: with no one to hear them (a ragdoll's limbs
    // on the ground) the shape test is skipped. A listener added later hears an enter at the
    // next step.
    if (!a->trigger && !b->trigger) return true;
    return HearsTriggers(*a) || HearsTriggers(*b);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject& o, int childIndex) {
    const PhysicsActor* a = ActorOf(o);
    if (!a) return nullptr;
    if (a->collider) return a->collider;
    if (!a->body) return nullptr;
    const auto& solids = a->body->solids_;
    if (solids.empty()) return nullptr;
    if (!a->body->compound_ || solids.size() == 1) return solids[0];
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= solids.size()) return nullptr;
    return solids[static_cast<std::size_t>(childIndex)];
}

Collider* PhysicsWorld::SoleColliderOf(const btCollisionObject& o) {
    const PhysicsActor* a = ActorOf(o);
    if (!a) return nullptr;
    if (a->collider) return a->collider;
    if (!a->body) return nullptr;
    const auto& solids = a->body->solids_;
    return solids.size() == 1 ? solids[0] : nullptr;
}

// --- bodies --------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->RemoveBody(rb, false);
    rb.world_ = this;
    rb.actor_ = PhysicsActor{&rb, nullptr, &rb.gameObject(), nullptr, false};
    const btTransform pose = ToBt(rb.transform().position(), rb.transform().rotation());
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, &impl_->emptyShape);
    info.m_startWorldTransform = pose;
    rb.body_ = std::make_unique<btRigidBody>(info);
    rb.body_->setUserPointer(&rb.actor_);
    rb.body_->setSleepingThresholds(0.1f, 0.1f);
    impl_->world.addRigidBody(rb.body_.get());
    rb.seenVersion_ = rb.transform().version();
    rb.ApplyKinematic();
    rb.ApplyDamping(lastDt_);
    if (!rb.isKinematic_) {
        rb.body_->setLinearVelocity(ToBt(rb.pendingVelocity_));
        rb.body_->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    }
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = Vec3{};
    bodies_.push_back(&rb);
    bodiesUnsorted_ = true;
    Watch(rb);
    // Colliders already in the world below this body now belong to it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
        if (c->world_ != this || c->body_ == &rb || FindBodyFor(*c, nullptr) != &rb) continue;
        DetachCollider(*c, false);
        AttachCollider(*c, nullptr);
    }
    if (rb.solids_.empty()) RebuildBodyShape(rb);
    rb.actor_.owner = OutermostBody(rb.transform());
    // The new outermost body of a hierarchy owns everything below it.
    if (rb.actor_.owner == &rb) RefreshOwners(rb.gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody& rb, bool events) {
    if (rb.world_ != this) return;
    DisconnectJointsOf(rb);
    std::vector<Collider*> riders = rb.solids_;
    riders.insert(riders.end(), rb.triggers_.begin(), rb.triggers_.end());
    impl_->world.removeRigidBody(rb.body_.get());
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = Vec3{};
    rb.world_ = nullptr;
    for (Collider* c : riders) {
        // Without events this is a teardown (destructors): nothing around may be touched, so
        // the colliders simply leave. Otherwise a collider going with the body (destroyed or
        // hidden) leaves, and the rest stay as static shapes or join a body further up.
        if (!events || c->IsPendingDestroy() || !c->IsActiveAndEnabled()) {
            RemoveCollider(*c, events);
        } else {
            DetachCollider(*c, false);
            AttachCollider(*c, &rb);
        }
    }
    std::erase(bodies_, &rb);
    Unwatch(rb);
    if (events && rb.actor_.owner == &rb) RefreshOwners(rb.gameObject());
    rb.body_.reset();
    rb.compound_.reset();
    rb.solids_.clear();
    rb.triggers_.clear();
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
    if (rb.world_ != this) return;
    Relist(rb.transform());
    rb.ApplyKinematic();
    for (Joint* j : joints_)
        if (j->constraint_ && (j->bodyA_ == &rb || j->bodyB_ == &rb) && j->inWorld_ != JointMoves(*j))
            jointsChanged_ = true;
    // Poses written while it was dynamic/kinematic count from here on.
    rb.seenVersion_ = rb.transform().version();
    const btTransform pose = ToBt(rb.transform().position(), rb.transform().rotation());
    rb.body_->setWorldTransform(pose);
    rb.body_->setInterpolationWorldTransform(pose);
    impl_->world.updateSingleAabb(rb.body_.get());
}

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c, const Rigidbody* exclude) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            auto* rb = ComponentAs<Rigidbody>(comp.get());
            if (rb && rb != exclude && rb->world_ == this && !rb->IsPendingDestroy()) return rb;
        }
    }
    return nullptr;
}

const Rigidbody* PhysicsWorld::OutermostBody(const Transform& from) const {
    const Rigidbody* found = nullptr;
    for (const Transform* t = &from; t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            auto* rb = ComponentAs<Rigidbody>(comp.get());
            if (rb && rb->world_ == this && !rb->IsPendingDestroy()) found = rb;
        }
    }
    return found;
}

void PhysicsWorld::RefreshOwners(GameObject& root) {
    // Pairs the old owner kept out (or let in) are looked at again.
    auto refresh = [&](PhysicsActor& actor, btCollisionObject& o, const Transform& t) {
        const Rigidbody* owner = OutermostBody(t);
        if (owner == actor.owner) return;
        actor.owner = owner;
        if (o.getBroadphaseHandle()) impl_->world.refreshBroadphaseProxy(&o);
    };
    for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(true))
        if (rb->world_ == this && rb->body_) refresh(rb->actor_, *rb->body_, rb->transform());
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->world_ == this && c->object_) refresh(c->actor_, *c->object_, c->transform());
}

void PhysicsWorld::RebuildBodyShape(Rigidbody& rb) {
    if (!rb.body_) return;
    Relist(rb.transform());
    rb.shapeStale_ = false;
    std::unique_ptr<btCompoundShape> old = std::move(rb.compound_);
    const bool wasEmpty = rb.body_->getCollisionShape() == &impl_->emptyShape;
    btCollisionShape* shape = &impl_->emptyShape;
    const auto& solids = rb.solids_;
    if (solids.size() == 1 && &solids[0]->gameObject() == &rb.gameObject() && solids[0]->center_ == Vec3{}) {
        shape = solids[0]->shape_.get();
        solids[0]->childIndex_ = 0;
    } else if (!solids.empty()) {
        rb.compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
        const btTransform inv = ToBt(rb.transform().position(), rb.transform().rotation()).inverse();
        for (std::size_t i = 0; i < solids.size(); ++i) {
            Collider& c = *solids[i];
            rb.compound_->addChildShape(inv * ShapePose(c, c.center_), c.shape_.get());
            c.childIndex_ = static_cast<int>(i);
            c.seenVersion_ = c.transform().version();
        }
        shape = rb.compound_.get();
    }
    rb.body_->setCollisionShape(shape);
    if (btBroadphaseProxy* proxy = rb.body_->getBroadphaseHandle()) {
        // Cached pair algorithms were made for the old shape.
        impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
        impl_->world.updateSingleAabb(rb.body_.get());
        // A body without shapes makes no pairs: gaining or losing its shapes starts over.
        if (wasEmpty != (shape == &impl_->emptyShape)) impl_->world.refreshBroadphaseProxy(rb.body_.get());
    }
    rb.ApplyActivation();
    rb.ApplyMassProps();
    // Continuous collision for fast small bodies (arrows, stars): sweep once a step moves the
    // body further than half its thinnest extent.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * btScalar(0.5);
    const btScalar thin = std::min({ext.x(), ext.y(), ext.z()});
    if (!solids.empty() && thin > 0) {
        rb.body_->setCcdMotionThreshold(thin);
        rb.body_->setCcdSweptSphereRadius(thin * btScalar(0.8));
    } else {
        rb.body_->setCcdMotionThreshold(0);
    }
    old.reset();
}

// --- colliders -----------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->RemoveCollider(c, false);
    c.world_ = this;
    if (!freeIds_.empty()) {
        c.id_ = freeIds_.back();
        freeIds_.pop_back();
        colliders_[c.id_] = &c;
    } else {
        c.id_ = static_cast<std::uint32_t>(colliders_.size());
        colliders_.push_back(&c);
    }
    ++liveColliders_;
    Watch(c);
    AttachCollider(c, nullptr);
}

void PhysicsWorld::RemoveCollider(Collider& c, bool events) {
    if (c.world_ != this) return;
    DetachCollider(c, !events);
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
    tracker_->Forget(c, exits);
    colliders_[c.id_] = nullptr;
    freeIds_.push_back(c.id_);
    --liveColliders_;
    Unwatch(c);
    c.world_ = nullptr;
    c.shape_.reset();
    if (events && !exits.empty()) {
        if (dispatching_) {
            pendingExits_.insert(pendingExits_.end(), exits.begin(), exits.end());
        } else {
            DeliverExits(exits);
        }
    }
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    if (c.world_ != this) return;
    DetachCollider(c, false);
    // The old shape goes before the new one is built (mesh shapes point into their data).
    c.shape_.reset();
    AttachCollider(c, nullptr);
}

void PhysicsWorld::Relist(Transform& t) {
    // A transform waiting for the step may have just become visible to queries: its next move
    // is reported again (the waiting entry stays and is harmless).
    if (t.observer() == this) t.AcknowledgeMove();
}

void PhysicsWorld::AttachCollider(Collider& c, Rigidbody* exclude) {
    Relist(c.transform());
    Rigidbody* rb = FindBodyFor(c, exclude);
    const Vec3 scale = c.transform().lossyScale();
    if (!c.shape_ || ScaleChanged(scale, c.builtScale_)) {
        c.shape_.reset();
        c.shape_ = c.BuildShape(scale);
        c.builtScale_ = scale;
    }
    c.seenVersion_ = c.transform().version();
    if (rb && !c.isTrigger_ && !c.StaticOnly()) {
        c.body_ = rb;
        rb->solids_.push_back(&c);
        RebuildBodyShape(*rb);
        return;
    }
    // Its own Bullet object: a static shape, a mesh, or a trigger (riding a body if it has one).
    const bool rides = rb && c.isTrigger_;
    c.body_ = rides ? rb : nullptr;
    c.actor_ = PhysicsActor{c.body_, &c, &c.gameObject(), OutermostBody(c.transform()), c.isTrigger_};
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    c.object_->setUserPointer(&c.actor_);
    c.object_->setWorldTransform(ShapePose(c, c.center_));
    int flags = c.isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= rides ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    c.object_->setCollisionFlags(flags);
    c.object_->forceActivationState(rides ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    impl_->world.addCollisionObject(c.object_.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
    ownObjects_.push_back(&c);
    if (rides) rb->triggers_.push_back(&c);
}

void PhysicsWorld::DetachCollider(Collider& c, bool teardown) {
    if (c.object_) {
        impl_->world.removeCollisionObject(c.object_.get());
        c.object_.reset();
        std::erase(ownObjects_, &c);
        if (c.body_) std::erase(c.body_->triggers_, &c);
    } else if (c.body_) {
        Rigidbody& rb = *c.body_;
        std::erase(rb.solids_, &c);
        if (!teardown) {
            RebuildBodyShape(rb);
        } else if (rb.body_) {
            // Transforms may already be gone: drop the shape now, rebuild at the next sync.
            rb.body_->setCollisionShape(&impl_->emptyShape);
            if (btBroadphaseProxy* proxy = rb.body_->getBroadphaseHandle())
                impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
            rb.compound_.reset();
            rb.shapeStale_ = true;
            staleShapes_.emplace_back(&rb);
        }
    }
    c.body_ = nullptr;
    c.childIndex_ = -1;
}

// --- joints --------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& j) {
    if (j.world_ == this) return;
    j.world_ = this;
    joints_.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    if (j.world_ != this) return;
    DisconnectJoint(j);
    std::erase(joints_, &j);
    j.world_ = nullptr;
}

void PhysicsWorld::ReconnectJoint(Joint& j) {
    if (j.world_ == this) DisconnectJoint(j);
}

void PhysicsWorld::DisconnectJoint(Joint& j) {
    if (!j.constraint_) return;
    if (j.inWorld_) impl_->world.removeConstraint(j.constraint_.get());
    j.inWorld_ = false;
    j.constraint_.reset();
    j.bodyA_ = j.bodyB_ = nullptr;
}

void PhysicsWorld::DisconnectJointsOf(Rigidbody& rb) {
    for (Joint* j : joints_)
        if (j->bodyA_ == &rb || j->bodyB_ == &rb) DisconnectJoint(*j);
}

void PhysicsWorld::ConnectPendingJoints() {
    for (Joint* j : joints_) {
        if (j->constraint_) continue;
        Rigidbody* a = j->GetComponent<Rigidbody>();
        if (!a || a->world_ != this) continue;
        Rigidbody* b = j->connectedBody.Get();
        if (j->connectedBody.WasAssigned() && !b) continue;  // its body is gone
        if (b && (b->world_ != this || b == a)) continue;
        // Frame: x along the joint axis, y along the secondary axis, at the anchor.
        const Vec3 x = SafeNormalize(j->axis == Vec3{} ? Vec3{1, 0, 0} : j->axis);
        Vec3 y = j->SecondaryAxis() - x * glm::dot(j->SecondaryAxis(), x);
        if (glm::dot(y, y) < 1e-8f)
            y = std::abs(x.y) < 0.9f ? Vec3{0, 1, 0} - x * x.y : Vec3{0, 0, 1} - x * x.z;
        y = glm::normalize(y);
        const Vec3 z = glm::cross(x, y);
        const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        const btTransform frameA(basis, ToBt(j->anchor * a->transform().lossyScale()));
        const btTransform poseA = a->body_->getWorldTransform();
        const btTransform poseB = b ? b->body_->getWorldTransform() : btTransform::getIdentity();
        const btTransform frameB = poseB.inverse() * poseA * frameA;
        btRigidBody& bodyB = b ? *b->body_ : btTypedConstraint::getFixedBody();
        j->constraint_ = j->Create(*a->body_, bodyB, frameA, frameB);
        if (!j->constraint_) continue;
        j->bodyA_ = a;
        j->bodyB_ = b;
        jointsChanged_ = true;
    }
    if (jointsChanged_) PlaceJoints();
}

bool PhysicsWorld::JointMoves(const Joint& j) {
    return (j.bodyA_ && !j.bodyA_->isKinematic_) || (j.bodyB_ && !j.bodyB_->isKinematic_);
}

void PhysicsWorld::PlaceJoints() {
    // A joint between two kinematic bodies (a character's bones while animated) can move
    // nothing, and Bullet's solver scans every constraint in the world once per island: such
    // joints stay out of the world until one side is simulated. The rest go in in the order
    // they were made, whatever switched when.
    jointsChanged_ = false;
    for (Joint* j : joints_) {
        if (!j->inWorld_) continue;
        impl_->world.removeConstraint(j->constraint_.get());
        j->inWorld_ = false;
    }
    for (Joint* j : joints_) {
        if (!j->constraint_ || !JointMoves(*j)) continue;
        impl_->world.addConstraint(j->constraint_.get(), !j->enableCollision);
        j->inWorld_ = true;
    }
}

// --- stepping ------------------------------------------------------------------------------------

bool PhysicsWorld::Migrated(Component& c) {
    return &c.gameObject().scene() != &scene();
}

void PhysicsWorld::SyncBody(Rigidbody& rb) {
    const Transform& t = rb.transform();
    if (t.version() != rb.seenVersion_) {
        rb.seenVersion_ = t.version();
        const btTransform target = ToBt(t.position(), t.rotation());
        if (!Near(rb.body_->getWorldTransform(), target)) {
            rb.body_->setWorldTransform(target);
            if (!rb.isKinematic_) {
                // A teleport: no swept motion in between.
                rb.body_->setInterpolationWorldTransform(target);
                rb.body_->activate(true);
            }
            // A body without shapes is in no pair and no query: its box can wait for a shape.
            if (rb.body_->getCollisionShape() != &impl_->emptyShape) FileBox(*rb.body_, rb.isKinematic_);
        }
    }
    if (rb.compound_) SyncCompoundChildren(rb);
}

void PhysicsWorld::SyncCompoundChildren(Rigidbody& rb) {
    bool changed = false;
    btTransform inv;
    bool haveInv = false;
    for (std::size_t i = 0; i < rb.solids_.size(); ++i) {
        Collider& c = *rb.solids_[i];
        if (c.transform().version() == c.seenVersion_) continue;
        c.seenVersion_ = c.transform().version();
        if (!haveInv) {
            inv = ToBt(rb.transform().position(), rb.transform().rotation()).inverse();
            haveInv = true;
        }
        const btTransform local = inv * ShapePose(c, c.center_);
        if (!Near(rb.compound_->getChildTransform(static_cast<int>(i)), local)) {
            rb.compound_->updateChildTransform(static_cast<int>(i), local, false);
            changed = true;
        }
    }
    if (changed) {
        rb.compound_->recalculateLocalAabb();
        FileBox(*rb.body_, rb.isKinematic_);
    }
}

void PhysicsWorld::SyncOwnObject(Collider& c) {
    const Transform& t = c.transform();
    if (t.version() == c.seenVersion_) return;
    c.seenVersion_ = t.version();
    c.object_->setWorldTransform(ShapePose(c, c.center_));
    FileBox(*c.object_, c.body_ != nullptr);
}

void PhysicsWorld::FileBox(btCollisionObject& o, bool movedByTransform) {
    // Animated limbs and walkers leave their boxes nearly every step. Re-filed stretched half
    // their size along the motion, the next steps' moves stay inside and the broad phase need
    // not re-file them in its tree each step. Bullet's own prediction would stretch every
    // body's box, which costs a falling pile more pairs than it saves.
    btDbvtBroadphase& broadphase = impl_->broadphase;
    broadphase.m_prediction = movedByTransform ? btScalar(0.5) : btScalar(0);
    impl_->world.updateSingleAabb(&o);
    broadphase.m_prediction = 0;
}

void PhysicsWorld::TransformMoved(Transform& t) {
    // The step's own write-back of a body that carries nothing else to sync needs no visit.
    if (&t == writingBack_) {
        t.AcknowledgeMove();
        return;
    }
    moved_.emplace_back(&t);
}

void PhysicsWorld::Watch(Component& c) {
    Transform& t = c.transform();
    Riders& riders = watched_[&t];
    const bool first = riders.empty();
    if (auto* body = ComponentAs<Rigidbody>(&c)) riders.bodies.push_back(body);
    if (auto* collider = ComponentAs<Collider>(&c)) riders.colliders.push_back(collider);
    if (first) {
        t.SetObserver(this);
        (void)t.version();  // clean now, so its next move is reported
    }
}

void PhysicsWorld::Unwatch(Component& c) {
    // Only the transform's address is used unless the component is still registered: in a
    // teardown its transform may already be gone.
    Transform* t = &c.gameObject().transform();
    auto it = watched_.find(t);
    if (it == watched_.end()) return;
    Riders& riders = it->second;
    std::erase(riders.bodies, &c);
    std::erase(riders.colliders, &c);
    if (!riders.empty()) return;
    watched_.erase(it);
    if (c.handle().generation != 0 && t->observer() == this) t->SetObserver(nullptr);
}

void PhysicsWorld::MigrateMoved() {
    // Scene moves do not move transforms; the engine counts them, so the lists are only walked
    // after one happened.
    if (scene().engine().sceneMoves() == seenSceneMoves_) return;
    seenSceneMoves_ = scene().engine().sceneMoves();
    std::vector<Component*> migrants;
    for (Rigidbody* rb : bodies_)
        if (Migrated(*rb)) migrants.push_back(rb);
    for (Collider* c : ownObjects_)
        if (Migrated(*c)) migrants.push_back(c);
    for (Component* m : migrants) {
        Scene& target = m->gameObject().scene();
        if (auto* rb = ComponentAs<Rigidbody>(m)) {
            std::vector<Collider*> riders = rb->solids_;
            riders.insert(riders.end(), rb->triggers_.begin(), rb->triggers_.end());
            for (Collider* c : riders) RemoveCollider(*c, false);
            RemoveBody(*rb, false);
            if (!target.IsLive()) continue;
            PhysicsWorld& other = PhysicsWorld::Of(target);
            other.AddBody(*rb);
            for (Collider* c : riders) other.AddCollider(*c);
        } else if (auto* c = ComponentAs<Collider>(m)) {
            if (c->world_ != this) continue;  // went with its body
            RemoveCollider(*c, false);
            if (target.IsLive()) PhysicsWorld::Of(target).AddCollider(*c);
        }
    }
}

bool PhysicsWorld::SeenByQueries(const Riders& riders) const {
    for (const Rigidbody* rb : riders.bodies)
        if (rb->world_ == this && (!rb->isKinematic_ || !rb->solids_.empty())) return true;
    for (const Collider* c : riders.colliders)
        if (c->world_ == this && (!c->object_ || !c->isTrigger_)) return true;
    return false;
}

void PhysicsWorld::SyncForQuery(QueryTriggerInteraction triggers) {
    if (triggers == QueryTriggerInteraction::Collide) {
        SyncTransforms();
        return;
    }
    Sync(true);
}

void PhysicsWorld::SyncTransforms() {
    Sync(false);
}

void PhysicsWorld::Sync(bool forQuery) {
    MigrateMoved();
    if (moved_.empty() && staleShapes_.empty() && (forQuery || deferred_.empty())) return;
    // Each body and collider is visited once per pass, however often its transform was listed.
    // Structural fixes found on the way (re-parenting, rescaling) are applied after the walk,
    // since they edit the lists walked here.
    ++syncPass_;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> own;
    std::vector<Collider*> rehome;
    auto addBody = [&](Rigidbody& rb) {
        if (rb.syncPass_ == syncPass_) return;
        rb.syncPass_ = syncPass_;
        bodies.push_back(&rb);
    };
    for (const Ref<Rigidbody>& r : staleShapes_)
        if (Rigidbody* rb = r.Get(); rb && rb->world_ == this) addBody(*rb);
    staleShapes_.clear();
    std::vector<Ref<Transform>> moved = std::move(moved_);
    moved_.clear();
    if (!forQuery) {
        moved.insert(moved.end(), deferred_.begin(), deferred_.end());
        deferred_.clear();
    }
    for (const Ref<Transform>& r : moved) {
        Transform* t = r.Get();
        if (!t || t->observer() != this) continue;
        const auto watched = watched_.find(t);
        if (watched == watched_.end()) continue;
        const Riders& riders = watched->second;
        // Triggers and bare kinematic bodies are invisible to a query that ignores triggers:
        // they wait for the step. Left unacknowledged, they are listed only once meanwhile.
        if (forQuery && !SeenByQueries(riders)) {
            deferred_.push_back(r);
            continue;
        }
        t->AcknowledgeMove();
        for (Rigidbody* rb : riders.bodies)
            if (rb->world_ == this) addBody(*rb);
        for (Collider* c : riders.colliders) {
            if (c->world_ != this || c->syncPass_ == syncPass_) continue;
            c->syncPass_ = syncPass_;
            if (c->object_) {
                own.push_back(c);
            } else if (c->body_) {
                Rigidbody& rb = *c->body_;
                addBody(rb);
                if (c->transform().version() == c->seenVersion_) continue;
                if (FindBodyFor(*c, nullptr) != &rb ||
                    ScaleChanged(c->transform().lossyScale(), c->builtScale_))
                    rehome.push_back(c);
                else if (!rb.compound_)
                    c->seenVersion_ = c->transform().version();
            }
        }
    }
    for (Rigidbody* rb : bodies) {
        if (rb->shapeStale_) RebuildBodyShape(*rb);
        SyncBody(*rb);
    }
    for (Collider* c : own) {
        if (c->transform().version() == c->seenVersion_) continue;
        Rigidbody* want = c->isTrigger_ && !c->StaticOnly() ? FindBodyFor(*c, nullptr) : nullptr;
        const bool wrongBody =
            c->isTrigger_ ? want != c->body_ : (!c->StaticOnly() && FindBodyFor(*c, nullptr));
        if (wrongBody || ScaleChanged(c->transform().lossyScale(), c->builtScale_)) {
            rehome.push_back(c);
            continue;
        }
        SyncOwnObject(*c);
    }
    for (Collider* c : rehome)
        if (c->world_ == this) RebuildCollider(*c);
}

void PhysicsWorld::SortBodies() {
    std::vector<std::pair<int, Rigidbody*>> keyed;
    keyed.reserve(bodies_.size());
    for (Rigidbody* rb : bodies_) keyed.emplace_back(Depth(rb->transform()), rb);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) bodies_[i] = keyed[i].second;
    bodiesUnsorted_ = false;
}

void PhysicsWorld::WriteBack() {
    // Parents first, so a child's world pose is not moved again by its parent's write.
    if (bodiesUnsorted_) SortBodies();
    for (Rigidbody* rb : bodies_) {
        if (rb->isKinematic_ || !rb->body_->isActive()) continue;
        const btTransform& w = rb->body_->getWorldTransform();
        Transform& t = rb->transform();
        // A trigger on the body's own object still has to follow it at the next sync.
        const bool ridden = std::any_of(rb->triggers_.begin(), rb->triggers_.end(),
                                        [&](const Collider* c) { return &c->transform() == &t; });
        writingBack_ = ridden ? nullptr : &t;
        t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBtQuat(w.getRotation()));
        writingBack_ = nullptr;
        rb->seenVersion_ = t.version();
        for (Collider* c : rb->solids_) c->seenVersion_ = c->transform().version();
    }
}

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0) return;
    SyncTransforms();
    ConnectPendingJoints();
    if (dt != lastDt_) {
        lastDt_ = dt;
        for (Rigidbody* rb : bodies_) rb->ApplyDamping(dt);
    }
    for (Rigidbody* rb : bodies_) rb->preStepVelocity_ = FromBt(rb->body_->getLinearVelocity());
    stepping_ = true;
    impl_->world.stepSimulation(dt, 0, dt);
    stepping_ = false;
    WriteBack();
    tracker_->Collect(impl_->dispatcher);
    if (debugDraw_) {
        debugLines_.clear();
        impl_->world.debugDrawWorld();
    }
}

void PhysicsWorld::AfterFixedStep() {
    dispatching_ = true;
    tracker_->Deliver();
    dispatching_ = false;
    FlushExits();
}

void PhysicsWorld::FlushExits() {
    while (!pendingExits_.empty()) {
        auto exits = std::move(pendingExits_);
        pendingExits_.clear();
        DeliverExits(exits);
    }
}

void PhysicsWorld::DeliverExits(std::vector<std::pair<Ref<Collider>, Ref<Collider>>>& exits) {
    const bool was = dispatching_;
    dispatching_ = true;
    for (const auto& [ra, rb] : exits) {
        Collider* a = ra.Get();
        Collider* b = rb.Get();
        if (!a || !b) continue;
        ContactTracker::SendTrigger(kHookOnTriggerExit, *a, *b);
        ContactTracker::SendTrigger(kHookOnTriggerExit, *b, *a);
    }
    dispatching_ = was;
    if (!was) FlushExits();
}

void PhysicsWorld::SetDebugDrawEnabled(bool on) {
    debugDraw_ = on;
    if (!on) debugLines_.clear();
}

}  // namespace nb
