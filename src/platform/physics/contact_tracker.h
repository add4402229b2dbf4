#pragma once
// Turns Bullet's contact manifolds into our events. A pair touches while Bullet keeps a
// contact point for it (from a couple of centimetres before the surfaces meet, which is also
// when the solver starts acting on it). After each step the tracker lists the pairs of
// colliders that touch (by collider id, so a collider keeps its pairs while it moves between
// Bullet objects), compares them with the previous step's, and buffers collision enters and
// trigger enter/stay/exit for delivery after the step. Internal to the physics module.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/core.h"

class btDispatcher;
class btPersistentManifold;

namespace nb {

class Collider;
class PhysicsWorld;

class ContactTracker {
  public:
    using ColliderPair = std::pair<Ref<Collider>, Ref<Collider>>;

    explicit ContactTracker(PhysicsWorld& world) : world_(world) {}

    /// Reads the manifolds of the step that just ran and buffers its events.
    void Collect(btDispatcher& dispatcher);
    /// Delivers the buffered events (trigger exits, enters, stays, then collision enters).
    void Deliver();
    /// Forgets every pair naming `c` (it is leaving the world); trigger pairs it was in are
    /// appended to `exits`, and buffered events naming it are dropped.
    void Forget(const Collider& c, std::vector<ColliderPair>& exits);
    /// Sends a trigger hook to `self`'s object (and its body's object) about `other`.
    static void SendTrigger(Hook hook, Collider& self, Collider& other);

  private:
    struct Point {
        Vec3 position;
        Vec3 normal;  // from b toward a
        float separation;
    };
    /// A manifold (or, between compound bodies, one of its points) naming a collider pair.
    struct Entry {
        std::uint64_t key;
        std::uint32_t order;  // Bullet's order, kept within a pair
        Collider* a;          // lower id
        Collider* b;
        const btPersistentManifold* manifold;
        int point;     // -1: every point of the manifold
        bool swapped;  // a is the manifold's second body
    };
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
    };
    struct CollisionEvent {
        Ref<Collider> a, b;
        Vec3 velocityA, velocityB;
        std::vector<Point> points;
    };
    void DeliverCollision(CollisionEvent& e);
    static void AddPoints(const Entry& e, std::vector<Point>& out);
    static void DeliverTrigger(Hook hook, const ColliderPair& pair, bool allowGone);

    PhysicsWorld& world_;
    std::vector<Entry> entries_;
    std::vector<Pair> touching_;
    std::vector<Pair> overlapping_;
    // Reused each step, so a step allocates nothing once warm.
    std::vector<Pair> scratchTouching_, scratchOverlapping_;
    std::vector<std::pair<std::size_t, std::size_t>> scratchRanges_;
    std::vector<CollisionEvent> collisions_;
    std::vector<ColliderPair> enters_, stays_, exits_;
};

}  // namespace nb
