/*
 * Turns Bullet's contact manifolds into collision and trigger events for the components involved.
 * Collect reduces the manifolds to entries sorted by collider pair, then compares those pairs with
 * the ones kept from the previous call to fill the enter, stay, exit and collision buffers.
 * Deliver empties these buffers into component hooks, so handlers run after the manifolds have
 * been read. Forget takes one collider out of both the remembered pairs and the buffers. The
 * comparison needs the remembered lists sorted by key, which the swaps in Collect and the erasures
 * in Forget preserve.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "platform/physics/collider.h"
#include "platform/physics/coordinates.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace nb {

namespace {

// The first id fills the high 32 bits, so ids 3 and 7 give 3 * 2^32 + 7 = 12884901895. Order
// matters: callers pass the smaller id first to get one key per pair.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

/// Destroyed, or taken out of the world by an earlier handler: no more events about it.
bool Gone(const Collider* c) {
    // The null test comes first because the others dereference the collider.
    return !c || c->IsPendingDestroy() || c->gameObject().IsPendingDestroy() || !c->IsRegistered();
}

// Tests the hook bits of each component's type, so DeliverCollision can skip building a Collision
// nobody would receive.
bool Listens(const GameObject& go, Hook hook) {
    for (const auto& c : go.components())
        if (c->type().hooks & hook) return true;
    return false;
}

/// Several shapes on one body: manifold points must be told apart by child index.
bool IsCompound(const btCollisionObject& o) {
    // An actor with a body but no collider stands for the whole body; with a single collider there
    // is no child to tell apart.
    const auto* a = static_cast<const PhysicsActor*>(o.getUserPointer());
    return a && !a->collider && a->body && a->body->colliders().size() > 1;
}

}  // namespace

// A negative point takes the whole manifold, otherwise just that index: point 2 gives the range 2
// to 3, end excluded.
void ContactTracker::AddPoints(const Entry& e, std::vector<Point>& out) {
    const int first = e.point < 0 ? 0 : e.point;
    const int last = e.point < 0 ? e.manifold->getNumContacts() : e.point + 1;
    for (int p = first; p < last; ++p) {
        const btManifoldPoint& pt = e.manifold->getContactPoint(p);
        // normalWorldOnB points from the manifold's second body toward its first.
        const Vec3 n = FromBt(pt.m_normalWorldOnB);
        // The two surface points differ by the gap or penetration, so the midpoint favours neither
        // side.
        const Vec3 position = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
        // After the flip the normal points from e.b toward e.a, whichever body Bullet listed
        // first.
        out.push_back({position, e.swapped ? -n : n, pt.getDistance()});
    }
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    entries_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // A manifold can outlive its points while the bounding boxes still overlap; without points
        // nothing touches.
        if (n == 0) continue;
        const btCollisionObject& o0 = *m->getBody0();
        const btCollisionObject& o1 = *m->getBody1();
        // A pair the filter refuses now, or no longer tests, keeps its last manifold in Bullet:
        // it is not touching.
        if (!world_.PairNeeded(o0, o1)) continue;
        // Stores the smaller id as a, so a pair gets the same key whichever way round Bullet
        // reports it. The swap is recorded because the normals depend on it.
        auto add = [&](Collider* c0, Collider* c1, int point) {
            if (!c0 || !c1 || c0 == c1) return;
            const bool swapped = c0->id_ > c1->id_;
            if (swapped) std::swap(c0, c1);
            entries_.push_back({PairKey(c0->id_, c1->id_), static_cast<std::uint32_t>(entries_.size()), c0,
                                c1, m, point, swapped});
        };
        if (!IsCompound(o0) && !IsCompound(o1)) {
            // One shape each side: the whole manifold is one pair, already layer-checked.
            add(PhysicsWorld::ColliderOf(o0, -1), PhysicsWorld::ColliderOf(o1, -1), -1);
            continue;
        }
        // One manifold between two bodies can mix points of several child shapes, so each point
        // becomes its own entry and the sort regroups them by pair.
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            Collider* c0 = PhysicsWorld::ColliderOf(o0, pt.m_index0);
            Collider* c1 = PhysicsWorld::ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1) continue;
            // Child shapes collide on their body's layer; events use each shape's own.
            if (!world_.LayersCollide(c0->gameObject().layer(), c1->gameObject().layer())) continue;
            add(c0, c1, p);
        }
    }
    // By pair, and within a pair in Bullet's order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
        // std::sort is not stable, so the insertion number breaks ties.
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    std::vector<Pair>& touching = scratchTouching_;
    std::vector<Pair>& overlapping = scratchOverlapping_;
    auto& touchRanges = scratchRanges_;  // entry range of each touching pair
    touching.clear();
    overlapping.clear();
    touchRanges.clear();
    // Each run of equal keys is one pair: keys 5, 5, 9 give the ranges 0 to 2 and 2 to 3.
    for (std::size_t i = 0; i < entries_.size();) {
        std::size_t j = i;
        while (j < entries_.size() && entries_[j].key == entries_[i].key) ++j;
        const Entry& e = entries_[i];
        // One trigger is enough to make the pair an overlap, which carries no contact points.
        if (e.a->isTrigger() || e.b->isTrigger()) {
            overlapping.push_back({e.key, e.a, e.b});
        } else {
            touching.push_back({e.key, e.a, e.b});
            touchRanges.emplace_back(i, j);
        }
        i = j;
    }

    // New touching pairs are collision enters.
    std::size_t prev = 0;
    // Both lists are sorted, so prev only moves forward. With 5, 9 before and 5, 7, 9 now, only 7
    // makes an event. A pair that stops touching just drops out, so touching again counts as a new
    // enter.
    for (std::size_t i = 0; i < touching.size(); ++i) {
        while (prev < touching_.size() && touching_[prev].key < touching[i].key) ++prev;
        if (prev < touching_.size() && touching_[prev].key == touching[i].key) continue;
        const Pair& pr = touching[i];
        // The body velocities before the step give the speed of impact.
        const Rigidbody* ra = pr.a->attachedRigidbody();
        const Rigidbody* rb = pr.b->attachedRigidbody();
        // A side without a body counts as standing still.
        CollisionEvent e{
            pr.a, pr.b, ra ? ra->preStepVelocity_ : Vec3{}, rb ? rb->preStepVelocity_ : Vec3{}, {}};
        for (std::size_t k = touchRanges[i].first; k < touchRanges[i].second; ++k)
            AddPoints(entries_[k], e.points);
        collisions_.push_back(std::move(e));
    }
    // The current pairs become the reference for the next call; the old vector is kept as scratch
    // for its capacity.
    std::swap(touching_, touching);

    // Overlaps: new ones enter, lasting ones stay, vanished ones exit.
    std::size_t a = 0, b = 0;
    // Merges the two sorted lists. With 2, 5 before and 5, 8 now, 2 exits, 5 stays and 8 enters.
    while (a < overlapping_.size() || b < overlapping.size()) {
        if (b == overlapping.size() ||
            (a < overlapping_.size() && overlapping_[a].key < overlapping[b].key)) {
            exits_.emplace_back(overlapping_[a].a, overlapping_[a].b);
            ++a;
        } else if (a == overlapping_.size() || overlapping[b].key < overlapping_[a].key) {
            enters_.emplace_back(overlapping[b].a, overlapping[b].b);
            ++b;
        } else {
            stays_.emplace_back(overlapping[b].a, overlapping[b].b);
            ++a;
            ++b;
        }
    }
    std::swap(overlapping_, overlapping);
}

// Overlaps that end here go to the caller's list, not to exits_. They must be copied before the
// erase below removes them.
void ContactTracker::Forget(const Collider& c, std::vector<ColliderPair>& exits) {
    auto names = [&c](const Pair& p) { return p.a == &c || p.b == &c; };
    std::erase_if(touching_, names);
    for (const Pair& p : overlapping_)
        if (names(p)) exits.emplace_back(p.a, p.b);
    std::erase_if(overlapping_, names);
    auto buffered = [&c](const ColliderPair& p) { return p.first.Get() == &c || p.second.Get() == &c; };
    std::erase_if(enters_, buffered);
    std::erase_if(stays_, buffered);
    std::erase_if(exits_, buffered);
    std::erase_if(collisions_, [&c](const CollisionEvent& e) { return e.a.Get() == &c || e.b.Get() == &c; });
}

void ContactTracker::SendTrigger(Hook hook, Collider& self, Collider& other) {
    auto send = [&](GameObject& go) {
        go.DispatchHook(hook, [&](Component& comp) {
            if (hook == kHookOnTriggerEnter)
                comp.OnTriggerEnter(other);
            else if (hook == kHookOnTriggerStay)
                comp.OnTriggerStay(other);
            else
                comp.OnTriggerExit(other);
        });
    };
    GameObject& own = self.gameObject();
    send(own);
    // A body higher up the hierarchy hears its child colliders' triggers too; comparing objects
    // avoids telling the same one twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own) send(rb->gameObject());
}

void ContactTracker::DeliverTrigger(Hook hook, const ColliderPair& pair, bool allowGone) {
    Collider* a = pair.first.Get();
    Collider* b = pair.second.Get();
    if (!a || !b) return;
    // Exits for a collider leaving the world name it while it goes.
    if (!allowGone && (Gone(a) || Gone(b))) return;
    SendTrigger(hook, *a, *b);
    // Handlers of the first side may have removed either collider.
    if (!allowGone && (Gone(a) || Gone(b))) return;
    SendTrigger(hook, *b, *a);
}

// Each side gets its own view. If a falls at (0, -5, 0) onto a static b, a sees a relative
// velocity of (0, 5, 0) and b sees (0, -5, 0); the sign makes the normal point toward the
// receiver.
void ContactTracker::DeliverCollision(CollisionEvent& e) {
    auto tell = [&](Collider& self, Collider& other, const Vec3& selfVel, const Vec3& otherVel, float sign) {
        GameObject& own = self.gameObject();
        Rigidbody* ownBody = self.attachedRigidbody();
        GameObject* bodyObject = ownBody && &ownBody->gameObject() != &own ? &ownBody->gameObject() : nullptr;
        if (!Listens(own, kHookOnCollisionEnter) &&
            !(bodyObject && Listens(*bodyObject, kHookOnCollisionEnter)))
            return;
        Collision col;
        Rigidbody* otherBody = other.attachedRigidbody();
        // The reported object is the other body's when it has one, while collider names the exact
        // shape hit.
        col.gameObject = otherBody ? &otherBody->gameObject() : &other.gameObject();
        col.collider = &other;
        col.rigidbody = otherBody;
        col.relativeVelocity = otherVel - selfVel;
        col.contacts.reserve(e.points.size());
        for (const Point& p : e.points)
            col.contacts.push_back({p.position, p.normal * sign, p.separation, &self, &other});
        own.DispatchHook(kHookOnCollisionEnter, [&](Component& comp) { comp.OnCollisionEnter(col); });
        if (bodyObject && !Gone(&other))
            bodyObject->DispatchHook(kHookOnCollisionEnter,
                                     [&](Component& comp) { comp.OnCollisionEnter(col); });
    };
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (Gone(a) || Gone(b)) return;
    tell(*a, *b, e.velocityA, e.velocityB, 1.0f);
    if (Gone(a) || Gone(b)) return;
    tell(*b, *a, e.velocityB, e.velocityA, -1.0f);
}

void ContactTracker::Deliver() {
    // Handlers may disable colliders (Forget edits these lists), so each list is taken first.
    auto exits = std::move(exits_);
    // A moved-from vector has unspecified contents, so it is cleared explicitly.
    exits_.clear();
    for (const auto& p : exits) DeliverTrigger(kHookOnTriggerExit, p, false);
    auto enters = std::move(enters_);
    enters_.clear();
    for (const auto& p : enters) DeliverTrigger(kHookOnTriggerEnter, p, false);
    auto stays = std::move(stays_);
    stays_.clear();
    for (const auto& p : stays) DeliverTrigger(kHookOnTriggerStay, p, false);
    auto collisions = std::move(collisions_);
    collisions_.clear();
    for (auto& e : collisions) DeliverCollision(e);
}

}  // namespace nb
