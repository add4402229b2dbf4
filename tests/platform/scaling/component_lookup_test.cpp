// GetComponent and friends find components by their registered class, by a registered base
// class, and through interfaces that are not components at all.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace nb;

namespace {

/// An interface a component can also implement (as game code does for hit targets).
class Hittable {
  public:
    virtual ~Hittable() = default;
    virtual int Hit() = 0;
};

// NB_COMPONENT records each class with its parent, giving the chain PlatedTarget, Armour, Body
// that the base class lookups below depend on.
class Body : public Component {
    NB_COMPONENT(Body)
};

class Armour : public Body {
    NB_COMPONENT(Armour)
};

// With two bases, the Hittable part lies at a different address from the Component part, so a
// lookup by interface has to adjust the pointer.
class Target : public Component, public Hittable {
    NB_COMPONENT(Target)
    int Hit() override { return 7; }
};

class PlatedTarget : public Armour, public Hittable {
    NB_COMPONENT(PlatedTarget)
    int Hit() override { return 9; }
};

/// Forgot its registration: it must not pass for Armour.
class Forgetful : public Armour {};

// The empty bodies are enough: what counts for the hook test is which methods a class overrides.
class Mover : public Component {
    NB_COMPONENT(Mover)
    void Update() override {}
    void OnTriggerStay(Collider&) override {}
};

class FastMover : public Mover {
    NB_COMPONENT(FastMover)
    void OnDisable() override {}
};

static_assert(std::is_same_v<Armour::NbBase, Body>);
// The recorded base is the direct parent, not Component or the root of the chain.
static_assert(std::is_same_v<PlatedTarget::NbBase, Armour>);
static_assert(RegisteredComponent<PlatedTarget>);
// Forgetful inherits Armour's public NbBase, so merely having that name cannot be enough to count
// as registered.
static_assert(!RegisteredComponent<Forgetful>, "a class without NB_COMPONENT is not registered");
static_assert(!RegisteredComponent<Hittable>);

TEST(ComponentLookup, finds_by_class_base_class_and_interface) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Dummy");
    auto* body = go->AddComponent<Body>();
    auto* target = go->AddComponent<Target>();
    auto* plated = go->AddComponent<PlatedTarget>();

    EXPECT_EQ(go->GetComponent<Body>(), body);
    // The plain Body was added earlier but is no Armour, so the search has to pass over it.
    EXPECT_EQ(go->GetComponent<Armour>(), plated);
    EXPECT_EQ(go->GetComponent<PlatedTarget>(), plated);
    // Everything is a Component, so the first one wins, and that is the transform the object had
    // before the others were added.
    EXPECT_EQ(go->GetComponent<Component>(), &go->transform());
    // Results come in the order of adding and include subclasses. Target is left out because it
    // does not derive from Body.
    EXPECT_EQ(go->GetComponents<Body>(), (std::vector<Body*>{body, plated}));

    // The interface comes back at the right address for the object implementing it.
    Hittable* h = go->GetComponent<Hittable>();
    // PlatedTarget implements the interface too, but Target was added first. Calling Hit below
    // would go wrong through an unadjusted pointer.
    ASSERT_EQ(h, static_cast<Hittable*>(target));
    EXPECT_EQ(h->Hit(), 7);
    const std::vector<Hittable*> all = go->GetComponents<Hittable>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Hit(), 9);
}

TEST(ComponentLookup, reaches_children_and_parents_and_skips_what_is_being_destroyed) {
    Engine engine;
    GameObject* root = engine.activeScene().CreateObject("Root");
    GameObject* child = engine.activeScene().CreateObject("Child", &root->transform());
    auto* target = child->AddComponent<Target>();
    auto* box = root->AddComponent<BoxCollider>();

    EXPECT_EQ(root->GetComponentInChildren<Hittable>(), static_cast<Hittable*>(target));
    EXPECT_EQ(child->GetComponentInParent<Collider>(), box);
    EXPECT_EQ(root->GetComponentsInChildren<Collider>(), (std::vector<Collider*>{box}));
    // A plain GetComponent looks at the object alone: the collider on the parent is not
    // considered.
    EXPECT_EQ(child->GetComponent<SphereCollider>(), nullptr);

    // No frame runs after this call, so the lookups must skip the component as soon as its
    // destruction is requested.
    engine.Destroy(target);
    EXPECT_EQ(root->GetComponentInChildren<Hittable>(), nullptr);
    EXPECT_EQ(child->GetComponent<Target>(), nullptr);
}

TEST(ComponentLookup, every_hook_has_its_own_bit_and_name) {
    // The list is written by hand, so a new hook is covered only once it is added here.
    const std::pair<Hook, std::string_view> hooks[] = {
        {kHookAwake, "Awake"},
        {kHookOnEnable, "OnEnable"},
        {kHookStart, "Start"},
        {kHookUpdate, "Update"},
        {kHookLateUpdate, "LateUpdate"},
        {kHookFixedUpdate, "FixedUpdate"},
        {kHookOnCollisionEnter, "OnCollisionEnter"},
        {kHookOnTriggerEnter, "OnTriggerEnter"},
        {kHookOnTriggerStay, "OnTriggerStay"},
        {kHookOnTriggerExit, "OnTriggerExit"},
        {kHookOnAnimatorMove, "OnAnimatorMove"},
        {kHookOnAnimatorIK, "OnAnimatorIK"},
        {kHookOnApplicationPause, "OnApplicationPause"},
        {kHookOnDisable, "OnDisable"},
        {kHookOnDestroy, "OnDestroy"},
    };
    std::uint32_t seen = 0;
    for (const auto& [hook, name] : hooks) {
        EXPECT_EQ(HookName(hook), name);
        // seen gathers the bits of the hooks so far, so a hook sharing a bit with an earlier one
        // gives a non-zero result.
        EXPECT_EQ(seen & hook, 0u) << name;
        seen |= hook;
    }
    // Only what a class overrides itself is called; a subclass keeps its base's overrides.
    EXPECT_EQ(TypeOf<Mover>().hooks, kHookUpdate | kHookOnTriggerStay);
    // FastMover itself overrides only OnDisable; the other two bits come from Mover.
    EXPECT_EQ(TypeOf<FastMover>().hooks, kHookUpdate | kHookOnTriggerStay | kHookOnDisable);
    EXPECT_EQ(TypeOf<FastMover>().name, "FastMover");
}

}  // namespace
