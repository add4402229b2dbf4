// Two-bone IK and the animator's IK pass.
#include <cmath>

#include "anim_fixture.h"
#include "platform/anim/ik_solver.h"
#include "platform/anim/rig.h"

using namespace nb;
using namespace animtest;

namespace {

// True only when x, y and z are all neither infinite nor NaN. The solver tests ask this first, so
// that a degenerate goal shows up as itself and not as a puzzling distance.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A straight leg hanging from the hip, with the joints at heights 1, 0.55 and 0.15. Thigh 0.45 and
// shin 0.4 give a longest reach of 0.85 and a shortest of 0.05. The tests build a new Leg for each
// goal, because a solve leaves the joints bent. The three pointers refer to objects in the scene
// of engine, which is a member and so lives as long as they do.
struct Leg {
    Engine engine;
    Transform* hip = nullptr;
    Transform* knee = nullptr;
    Transform* ankle = nullptr;
    Leg() {
        Scene& s = engine.activeScene();
        hip = &s.CreateObject("Hip")->transform();
        hip->SetPosition({0, 1, 0});
        knee = &s.CreateObject("Knee", hip)->transform();
        knee->SetLocalPosition({0, -0.45f, 0});
        ankle = &s.CreateObject("Ankle", knee)->transform();
        ankle->SetLocalPosition({0, -0.4f, 0});
    }
};

}  // namespace

TEST(TwoBoneIK, reaches_reachable_goals_bending_the_knee_forward) {
    // Distances from the hip are about 0.73, 0.64, 0.75, 0.59 and 0.84, all inside the 0.05 to
    // 0.85 the leg can reach, so the ankle has to land on each goal.
    const Vec3 targets[] = {
        {0, 0.3f, 0.2f}, {0.2f, 0.4f, -0.1f}, {0, 0.25f, 0}, {0.3f, 0.9f, 0.5f}, {0, 0.16f, 0}};
    for (const Vec3& t : targets) {
        Leg leg;
        SolveTwoBoneIK(*leg.hip, *leg.knee, *leg.ankle, t, 1, Vec::forward);
        EXPECT_LT(Distance(leg.ankle->position(), t), 1e-3f) << t.x << "," << t.y << "," << t.z;
        // Landing on the goal is not enough: the bones must keep their lengths, so the solver may
        // turn the joints but not slide them.
        EXPECT_NEAR(Distance(leg.hip->position(), leg.knee->position()), 0.45f, 1e-4f);
        EXPECT_NEAR(Distance(leg.knee->position(), leg.ankle->position()), 0.4f, 1e-4f);
    }
    Leg leg;
    // Hip, knee and ankle start on one line, so the pose itself gives no bending direction and the
    // pole has to supply it. With the goal 0.6 below the hip, the knee should stand about 0.3 off
    // the line, well over the 0.1 asked for.
    SolveTwoBoneIK(*leg.hip, *leg.knee, *leg.ankle, {0, 0.4f, 0}, 1, Vec::forward);
    EXPECT_GT(leg.knee->position().z, 0.1f) << "a straight leg bends toward the pole";
}

TEST(TwoBoneIK, stretches_toward_unreachable_goals_without_nans) {
    // Goals beyond reach, exactly on the hip, a hair above it, and at full stretch where the ankle
    // already is. For the huge one the squared distance is about 2e12, where a float can no longer
    // hold the squared bone lengths added to it.
    const Vec3 targets[] = {{0, -3, 0},      {2, 1, 0},        {0, 1, 0},
                            {0, 1.0001f, 0}, {1e6f, -1e6f, 3}, {0, 0.15f, 0}};
    for (const Vec3& t : targets) {
        Leg leg;
        SolveTwoBoneIK(*leg.hip, *leg.knee, *leg.ankle, t, 1, Vec::forward);
        const Vec3 a = leg.ankle->position(), k = leg.knee->position();
        ASSERT_TRUE(Finite(a) && Finite(k)) << t.x << "," << t.y << "," << t.z;
        EXPECT_NEAR(Distance(leg.hip->position(), k), 0.45f, 1e-3f);
        EXPECT_NEAR(Distance(k, a), 0.4f, 1e-3f);
        const Vec3 toTarget = t - leg.hip->position();
        // Only goals past the full reach of 0.45 + 0.4 have a known answer, a straight leg
        // pointing at them. A goal on the hip has no direction to compare with.
        if (glm::length(toTarget) > 0.85f) {
            // Fully stretched along the line to the goal.
            EXPECT_NEAR(Distance(leg.hip->position(), a), 0.85f, 2e-3f);
            EXPECT_LT(Angle(a - leg.hip->position(), toTarget), 0.5f);
        }
    }
    Leg leg;
    // One NaN component is enough to make the goal unusable; the joints have to stay finite.
    SolveTwoBoneIK(*leg.hip, *leg.knee, *leg.ankle, {NAN, 0, 0}, 1, Vec::forward);
    EXPECT_TRUE(Finite(leg.ankle->position())) << "a NaN goal is refused";
}

TEST(TwoBoneIK, weight_blends_between_the_pose_and_the_goal) {
    Leg leg;
    // The start is read before the solve moves the ankle. Halfway from (0, 0.15, 0) to (0, 0.4,
    // 0.3) is (0, 0.275, 0.15), which is in reach, so the weight can be checked as a straight mix
    // of positions.
    const Vec3 start = leg.ankle->position(), goal{0, 0.4f, 0.3f};
    SolveTwoBoneIK(*leg.hip, *leg.knee, *leg.ankle, goal, 0.5f, Vec::forward);
    EXPECT_LT(Distance(leg.ankle->position(), (start + goal) * 0.5f), 1e-3f);
}

namespace {

// Positions are relative to the parent bone, so the left foot rests at height 1 - 0.05 - 0.45 -
// 0.4 = 0.1. The "human" entry is what GetBoneTransform looks up; the bone's own name may differ,
// as "head" does.
const char* kTinyRig = R"({"name": "tiny", "bones": [
  {"name": "Hips", "human": "Hips", "position": [0, 1, 0]},
  {"name": "Spine", "parent": "Hips", "human": "Spine", "position": [0, 0.1, 0]},
  {"name": "Chest", "parent": "Spine", "human": "Chest", "position": [0, 0.2, 0]},
  {"name": "head", "parent": "Chest", "human": "Head", "position": [0, 0.4, 0]},
  {"name": "LeftUpperLeg", "parent": "Hips", "human": "LeftUpperLeg", "position": [-0.1, -0.05, 0]},
  {"name": "LeftLowerLeg", "parent": "LeftUpperLeg", "human": "LeftLowerLeg", "position": [0, -0.45, 0]},
  {"name": "LeftFoot", "parent": "LeftLowerLeg", "human": "LeftFoot", "position": [0, -0.4, 0]}]})";

/// Sets goals in the IK pass like the hero's feet placement and aim look.
class IKUser : public Component {
    NB_COMPONENT(IKUser)
  public:
    // Layer indices in call order. Nothing clears the list, so it has to be compared after the
    // first frame.
    std::vector<int> layers;
    // Cleared by the test to run a pass in which no foot goal or body shift is set.
    bool setFoot = true;
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* a = GetComponent<Animator>();
        // Layer 1 is "FeetIK" and layer 2 is "Aim" in the controller below, so reordering its
        // layers would break these checks.
        if (layer == 1 && setFoot) {
            a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
            a->SetIKPosition(AvatarIKGoal::LeftFoot, {-0.1f, 0.3f, 0.25f});
            // Shifts the body relative to what this pass reports, from 1.0 down to 0.9. The foot
            // goal is a world position and must still be met after the hips have dropped.
            a->SetBodyPosition(a->bodyPosition() - Vec3(0, 0.1f, 0));
        }
        if (layer == 2) {
            a->SetLookAtPosition(transform().position() + Vec3(10, 1.6f, 0));
            a->SetLookAtWeight(1, 0.5f, 0.7f, 0, 0.5f);
        }
    }
};

}  // namespace

TEST(AnimatorIK, ik_pass_calls_each_ik_layer_and_solves_the_goals_it_sets) {
    Engine engine;
    PutClip(engine, MakeClip("loop", 1.0f, true));
    // Layers 1 and 2 ask for the IK pass and layers 0 and 3 do not. The states of the IK layers
    // have no motion, so the callback must not depend on a clip playing there.
    auto ctl = PutController(engine, "c", R"({"layers": [
        {"name": "Base", "states": [{"name": "S", "motion": "test/loop"}]},
        {"name": "FeetIK", "ikPass": true, "weight": 1, "states": [{"name": "Empty"}]},
        {"name": "Aim", "ikPass": true, "weight": 1, "states": [{"name": "Empty"}]},
        {"name": "Plain", "states": [{"name": "Empty"}]}]})");
    GameObject* go = engine.activeScene().CreateObject("Hero");
    auto* rig = go->AddComponent<Rig>();
    rig->rig = engine.assets().Put<RigDesc>(
        "tiny", std::make_shared<RigDesc>(RigDesc::FromJson(nlohmann::json::parse(kTinyRig))));
    // The object is already active when the Rig is added, so its Awake has run without an asset.
    // The bones therefore have to be built by hand once the asset is set, and before the animator
    // is asked for them.
    rig->Build();
    auto* a = go->AddComponent<Animator>();
    a->controller = ctl;
    auto* user = go->AddComponent<IKUser>();
    engine.Frame(0.1f);
    EXPECT_EQ(user->layers, (std::vector<int>{1, 2}));
    Transform* foot = a->GetBoneTransform(HumanBone::LeftFoot);
    ASSERT_NE(foot, nullptr);
    EXPECT_LT(Distance(foot->position(), {-0.1f, 0.3f, 0.25f}), 2e-3f);
    EXPECT_NEAR(a->bodyPosition().y, 0.9f, 1e-4f);
    const Transform* head = a->GetBoneTransform(HumanBone::Head);
    // At rest the head faces along z and this x is 0; turned fully to the target it would be near
    // 1. Above 0.5 leaves room for the partial look weights.
    EXPECT_GT((head->rotation() * Vec::forward).x, 0.5f)
        << "the head turns toward a look target on the right";
    // Goals last one pass: next frame without goals, the pose is the animation's own.
    user->setFoot = false;
    // Layer 2 still sets its look target in this frame, but the foot goal and body shift are gone.
    // The foot should be back at its rest height of 0.1 and the body at 1.0, with nothing left
    // over from the last pass.
    engine.Frame(0.1f);
    EXPECT_NEAR(foot->position().y, 0.1f, 1e-4f);
    EXPECT_NEAR(a->bodyPosition().y, 1.0f, 1e-4f);
}
