/*
 * Checks in what order and how often the engine calls component hooks, and what becomes of
 * objects, references and scenes around those calls. Most tests build objects in a fresh Engine,
 * let probes write their hooks into a Journal, step the engine with Frame and compare the lines.
 * Small components defined between the tests act from inside their own hooks, to create, destroy
 * or lose objects while the engine is going through them. Destruction and requested scene loads
 * take effect during a Frame, so the tests run one before they look at the result.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace nb;

namespace {
constexpr float kDt = 1.0f / 50.0f;  // one fixed step per frame

// Drops lines that contain the text anywhere, not just at the end, and keeps the rest in order.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& hookSuffix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(hookSuffix) == std::string::npos) out.push_back(l);
    return out;
}
}  // namespace

TEST(Lifecycle, hooks_run_in_documented_order_for_a_new_component) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    // Adding a component to an active object runs Awake and OnEnable inside the call. Start waits
    // for the next frame, where it comes before the first FixedUpdate.
    AddProbe(engine.activeScene().CreateObject("A"), j, "a");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    engine.Frame(kDt);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate",
                                                 "a:Update", "a:LateUpdate"}));
}

TEST(Lifecycle, inactive_object_wakes_on_first_activation_and_disable_enable_repeat) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("A");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->journal = &j;
    engine.Frame(kDt);
    EXPECT_TRUE(j.lines.empty());
    // Activating twice shows that Awake runs once, on the first activation, while OnEnable and
    // OnDisable follow each switch.
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:OnDisable", "p:OnEnable"}));
    j.lines.clear();
    // No frame has run since the object became active, so Start is still pending here. Disabling
    // holds it back, and it runs in the first frame after the component is enabled again.
    p->SetEnabled(false);
    engine.Frame(kDt);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p:OnDisable"}))
        << "a disabled component gets no frame hooks";
    p->SetEnabled(true);
    engine.Frame(kDt);
    EXPECT_EQ(j.Count("p:Start"), 1);
    EXPECT_EQ(j.Count("p:Update"), 1);
}

TEST(Lifecycle, deactivating_a_parent_deactivates_children_in_hierarchy_but_not_self) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    GameObject* parent = engine.activeScene().CreateObject("P");
    GameObject* child = engine.activeScene().CreateObject("C", &parent->transform());
    AddProbe(child, j, "c");
    parent->SetActive(false);
    // A child keeps its own flag when the parent is switched off, so it comes back by itself with
    // the parent.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(j.Count("c:OnDisable"), 1);
    EXPECT_EQ(engine.activeScene().Find("C"), nullptr) << "Find skips inactive objects";
    EXPECT_NE(engine.activeScene().FindIncludingInactive("P/C"), nullptr);
    parent->SetActive(true);
    // Two in total: one from adding the probe and one from reactivating the parent.
    EXPECT_EQ(j.Count("c:OnEnable"), 2);
}

TEST(Lifecycle, only_declared_hooks_are_listed) {
    // Compared for equality, so a type that overrides Update alone must not carry any other hook
    // bit. The checks on Probe look at single bits.
    EXPECT_EQ(TypeOf<UpdateOnly>().hooks, static_cast<std::uint32_t>(kHookUpdate));
    EXPECT_EQ(TypeOf<Probe>().hooks & kHookOnCollisionEnter, 0u);
    EXPECT_NE(TypeOf<Probe>().hooks & kHookLateUpdate, 0u);
}

namespace {
class Spawner : public Component {
    NB_COMPONENT(Spawner)
    Journal* journal = nullptr;
    // On an active object Awake runs inside AddComponent, before a caller can set journal, and
    // then returns without spawning. The test therefore adds this component to an inactive object
    // and activates it afterwards.
    void Awake() override {
        // Objects made inside Awake wake at once and start before the scene's first Update.
        if (!journal) return;
        auto* child = AddProbe(scene().CreateObject("Spawned"), *journal, "s");
        (void)child;
        journal->Add("spawner:Awake done");
    }
    void Update() override {
        if (journal) journal->Add("spawner:Update");
    }
};

class Killer : public Component {
    NB_COMPONENT(Killer)
    std::vector<Ref<GameObject>> victims;
    int updates = 0;
    // Asks for destruction again in each frame. Once the victims are gone their references read
    // null, so Destroy is also called with null.
    void Update() override {
        ++updates;
        for (auto& v : victims) Destroy(v.Get());
    }
};
}  // namespace

TEST(Lifecycle, objects_created_in_awake_wake_at_once_and_start_before_first_update) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Root");
    go->SetActive(false);
    go->AddComponent<Spawner>()->journal = &j;
    go->SetActive(true);
    ASSERT_GE(j.lines.size(), 3u);
    EXPECT_EQ(j.lines[0], "s:Awake");
    EXPECT_EQ(j.lines[1], "s:OnEnable");
    EXPECT_EQ(j.lines[2], "spawner:Awake done");
    engine.Frame(kDt);
    // The journal was not cleared, so this still holds the lines from activation; the search below
    // looks just at where Start and Update stand relative to each other.
    auto frame = Without(j.lines, "FixedUpdate");
    const auto start = std::find(frame.begin(), frame.end(), "s:Start");
    const auto update = std::find(frame.begin(), frame.end(), "spawner:Update");
    ASSERT_NE(start, frame.end());
    ASSERT_NE(update, frame.end());
    EXPECT_LT(start - frame.begin(), update - frame.begin());
}

TEST(Lifecycle, destroy_during_iteration_is_deferred_and_skips_later_hooks) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    // Created before the victims so that its Update comes first in the frame. The expected count
    // of zero for the victim's Update depends on this order.
    GameObject* killerObj = engine.activeScene().CreateObject("Killer");
    auto* killer = killerObj->AddComponent<Killer>();
    GameObject* victim = engine.activeScene().CreateObject("Victim");
    AddProbe(victim, j, "v");
    GameObject* child = engine.activeScene().CreateObject("VictimChild", &victim->transform());
    AddProbe(child, j, "vc");
    killer->victims = {victim, victim};  // destroying twice is harmless
    Ref<GameObject> victimRef = victim;
    Ref<Probe> probeRef = victim->GetComponent<Probe>();
    engine.Frame(kDt);
    EXPECT_FALSE(victimRef) << "gone at the end of the frame";
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(j.Count("v:Update"), 0) << "no hooks once destroyed, even later in the same frame";
    EXPECT_EQ(j.Count("v:OnDisable"), 1);
    EXPECT_EQ(j.Count("v:OnDestroy"), 1);
    EXPECT_EQ(j.Count("vc:OnDestroy"), 1) << "children go with their parent";
    // Just the killer remains; victim and child have both left the scene.
    EXPECT_EQ(engine.activeScene().ObjectCount(), 1u);
    engine.Frame(kDt);
    // The second frame shows that the killer's own hook gets through with references that are no
    // longer alive.
    EXPECT_EQ(killer->updates, 2);
}

TEST(Lifecycle, destroy_with_delay_waits_scaled_time) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Later");
    Ref<GameObject> ref = go;
    engine.Destroy(go, 0.5f);
    for (int i = 0; i < 20; ++i) engine.Frame(0.02f);  // 0.4 s
    EXPECT_TRUE(ref);
    // 26 frames of 0.02 s make 0.52 s, just past the 0.5 s delay.
    for (int i = 0; i < 6; ++i) engine.Frame(0.02f);
    EXPECT_FALSE(ref);
}

namespace {
class Dangling : public Component {
    NB_COMPONENT(Dangling)
    Ref<Transform> target;
    // Raised after the access to target, so it counts the updates that got through; a throw skips
    // it.
    int reached = 0;
    void Update() override {
        target->SetPosition({1, 2, 3});  // throws once the target is gone
        ++reached;
    }
};
}  // namespace

TEST(Lifecycle, a_missing_reference_abandons_that_hook_only_and_logs_once) {
    Engine engine;
    LogCapture log;
    GameObject* a = engine.activeScene().CreateObject("A");
    auto* dangling = a->AddComponent<Dangling>();
    auto* other = engine.activeScene().CreateObject("B")->AddComponent<UpdateOnly>();
    GameObject* target = engine.activeScene().CreateObject("Target");
    dangling->target = &target->transform();
    engine.Frame(kDt);
    EXPECT_EQ(dangling->reached, 1);
    engine.Destroy(target);
    // The target is destroyed between frames and goes at the end of the first of these three. That
    // frame still reaches it, which makes 2, and the other two throw. The component on B runs in
    // all four frames.
    for (int i = 0; i < 3; ++i) engine.Frame(kDt);
    EXPECT_EQ(dangling->reached, 2) << "the target lives until the end of the frame that destroyed it";
    EXPECT_EQ(other->updates, 4) << "the next component still runs";
    EXPECT_EQ(log.Count("A (Dangling).Update abandoned"), 1) << "one line, not one per frame";
}

TEST(Ref, reads_null_after_destroy_and_for_recycled_slots) {
    Engine engine;
    GameObject* a = engine.activeScene().CreateObject("A");
    Ref<GameObject> ra = a;
    Ref<Transform> rt = &a->transform();
    Ref<GameObject> empty;
    EXPECT_EQ(ra.Get(), a);
    EXPECT_THROW((void)empty->name(), MissingReference);
    engine.Destroy(a);
    engine.Frame(kDt);
    // Even if the new object takes over the old one's slot, the old reference must read null and
    // not resolve to b.
    GameObject* b = engine.activeScene().CreateObject("B");  // may reuse a's slot
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rt);
    EXPECT_NE(ra.Get(), b);
    // Tells a reference whose object is gone from one that was never set; both throw when used.
    EXPECT_TRUE(ra.WasAssigned());
    EXPECT_THROW((void)ra->name(), MissingReference);
}

TEST(Lifecycle, dont_destroy_on_load_survives_scene_change) {
    Journal j;  // outlives the engine, whose shutdown still reports hooks
    Engine engine;
    engine.RegisterScene("Next", [](Scene& s) {
        s.CreateObject("Fresh");
        return std::string();
    });
    GameObject* keep = engine.activeScene().CreateObject("Keeper");
    AddProbe(keep, j, "k");
    GameObject* lose = engine.activeScene().CreateObject("Loser");
    AddProbe(lose, j, "l");
    engine.DontDestroyOnLoad(keep);
    // Taken before the load, because the raw pointer to the loser is no longer usable afterwards,
    // while a Ref can still be asked whether its object lives.
    Ref<GameObject> keepRef = keep, loseRef = lose;
    // This is just a request; the change of scene happens in the Frame that follows.
    engine.LoadScene("Next");
    engine.Frame(kDt);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(loseRef);
    EXPECT_EQ(j.Count("l:OnDestroy"), 1);
    EXPECT_EQ(j.Count("k:OnDestroy"), 0);
    EXPECT_EQ(engine.activeScene().name(), "Next");
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    engine.Frame(kDt);
    // One Update per frame, including the frame in which the scene changed.
    EXPECT_EQ(j.Count("k:Update"), 2);
}

TEST(SceneLoading, unknown_or_failing_scene_keeps_the_current_one) {
    Engine engine;
    LogCapture log;
    // Creates an object and then reports an error. A non-empty return text means failure, so the
    // half-built content must be dropped and the current scene stays.
    engine.RegisterScene("Broken", [](Scene& s) {
        s.CreateObject("Half");
        return std::string("boom");
    });
    engine.activeScene().CreateObject("Stay");
    engine.LoadScene("Nowhere");
    engine.Frame(kDt);
    engine.LoadScene("Broken");
    engine.Frame(kDt);
    EXPECT_NE(engine.Find("Stay"), nullptr);
    EXPECT_EQ(engine.Find("Half"), nullptr);
    EXPECT_TRUE(log.Contains("no scene named 'Nowhere'"));
    EXPECT_TRUE(log.Contains("boom"));
}

TEST(SceneLoading, async_load_reports_progress_and_waits_for_activation) {
    Engine engine;
    engine.RegisterScene("Level", [](Scene& s) {
        s.CreateObject("LevelRoot");
        return std::string();
    });
    auto op = engine.LoadSceneAsync("Level");
    // Set before the first frame, so the load cannot activate before the test holds it back.
    op->allowSceneActivation = false;
    engine.Frame(kDt);
    // A second frame shows that the load really waits: progress stays at 0.9 and the new objects
    // cannot be found yet.
    engine.Frame(kDt);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(engine.Find("LevelRoot"), nullptr);
    op->allowSceneActivation = true;
    // Allowing activation does not switch scenes by itself; the next frame does, and it marks the
    // operation as done.
    engine.Frame(kDt);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(engine.Find("LevelRoot"), nullptr);
}
