// Rigs: bone trees from JSON, built (or adopted) under a character, found by name and id.
#include "platform/anim/rig.h"
#include "anim_fixture.h"
#include "platform/anim/bone_visual.h"

using namespace nb;

namespace {

// Shared by both build tests. The hips are turned 270 degrees about z, which sends the spine's
// offset (-0.1, 0, 0) to 0.1 straight up; the spine's own 90 degrees completes the circle, so the
// bones above it stand upright again. Without the variant there are three bodies: a box on the
// hips, a sphere on the head and the nose. The priest variant recolours "cloth" and adds a staff.
const char* kRig = R"({"name": "mini", "palette": {"skin": "#ff0000", "cloth": [0, 0, 1]},
  "bones": [
    {"name": "Hips", "human": "Hips", "position": [0, 1, 0], "rotation": [0, 0, 270],
     "bodies": [{"shape": "box", "size": [0.3, 0.2, 0.2], "color": "cloth"}]},
    {"name": "Spine", "parent": "Hips", "human": "Spine", "position": [-0.1, 0, 0], "rotation": [0, 0, 90]},
    {"name": "head", "parent": "Spine", "human": "Head", "position": [0, 0.5, 0],
     "bodies": [{"shape": "sphere", "size": [0.2, 0.2, 0.2], "color": "skin"},
                {"name": "Nose", "shape": "box", "size": [0.02, 0.02, 0.05], "center": [0, 0, 0.1], "color": "#00ff00"}]},
    {"name": "RightHand", "parent": "Spine", "human": "RightHand", "position": [0.3, 0.2, 0]}],
  "attachments": [{"name": "WeaponHand_R", "bone": "RightHand", "position": [0, -0.05, 0]}],
  "variants": {"priest": {"palette": {"cloth": "#ffffff"},
                          "props": [{"name": "Staff", "attach": "WeaponHand_R", "shape": "cylinder", "size": [0.04, 1.6, 0.04]}]}}})";

// Parses the text and stores it under the fixed name "mini". FromJson throws on bad data, so a
// mistake in the JSON ends the test here.
Asset<RigDesc> PutRig(Engine& engine, const char* json) {
    return engine.assets().Put<RigDesc>(
        "mini", std::make_shared<RigDesc>(RigDesc::FromJson(nlohmann::json::parse(json))));
}

}  // namespace

TEST(Rig, builds_named_bones_bodies_and_attachments_under_the_character) {
    Engine engine;
    GameObject* hero = engine.activeScene().CreateObject("Hero");
    // On an active object AddComponent would run Awake at once, before the asset below is set, and
    // nothing would be built. Keeping the object inactive puts that off.
    hero->SetActive(false);
    auto* rig = hero->AddComponent<Rig>();
    rig->rig = PutRig(engine, kRig);
    hero->SetActive(true);  // Awake builds
    // Checks for null before taking the address, so a missing bone fails at the assert and does
    // not crash the test.
    Transform* head =
        engine.activeScene().Find("head") ? &engine.activeScene().Find("head")->transform() : nullptr;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->parent()->gameObject().name(), "Spine");
    EXPECT_EQ(rig->GetBone(HumanBone::Head), head);
    EXPECT_NEAR(head->position().y, 1.6f, 1e-5f)
        << "rest pose in world: the spine sits 0.1 up the turned hips, the head 0.5 above";
    EXPECT_EQ(rig->Find("WeaponHand_R")->parent(), rig->GetBone(HumanBone::RightHand));
    const auto* visual = head->gameObject().GetComponent<BoneVisual>();
    ASSERT_NE(visual, nullptr);
    // The head has two bodies. The one without a name is drawn by the bone itself, while "Nose"
    // becomes a child object, so the bone's visual has to be the sphere.
    EXPECT_EQ(visual->shape, PrimitiveShape::Sphere);
    // The body names the palette entry "skin", given as #ff0000; alpha comes out as 1.
    EXPECT_EQ(visual->color, Color(1, 0, 0, 1));
    EXPECT_NE(head->Find("Nose"), nullptr);
    auto* anim = hero->AddComponent<Animator>();
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::Head), head);
    // The rig has no left foot, and asking for a missing bone gives null.
    EXPECT_EQ(anim->GetBoneTransform(HumanBone::LeftFoot), nullptr);
}

TEST(Rig, adopts_bones_a_prefab_already_holds_and_dresses_variants) {
    Engine engine;
    GameObject* hero = engine.activeScene().CreateObject("Priest");
    GameObject* hips = engine.activeScene().CreateObject("Hips", &hero->transform());
    // Hangs an object named "Hand" on a RightHand that sits directly under Hips. The rig wants
    // RightHand under Spine, which does not exist yet, so building must create the spine, move the
    // hand bone and bring its child along.
    GameObject* sword = engine.activeScene().CreateObject(
        "Hand", &engine.activeScene().CreateObject("RightHand", &hips->transform())->transform());
    hero->SetActive(false);
    auto* rig = hero->AddComponent<Rig>();
    rig->rig = PutRig(engine, kRig);
    // Like the asset, the variant must be chosen before activation, because Awake builds with
    // whatever is set by then.
    rig->variant = "priest";
    hero->SetActive(true);
    EXPECT_EQ(rig->GetBone(HumanBone::Hips), &hips->transform()) << "an existing bone is adopted";
    EXPECT_EQ(rig->GetBone(HumanBone::RightHand)->parent()->gameObject().name(), "Spine")
        << "and moved under its rig parent";
    EXPECT_EQ(sword->transform().parent(), rig->GetBone(HumanBone::RightHand)) << "keeping what hangs on it";
    // The hips box uses "cloth", which is blue in the base palette and white for the priest.
    EXPECT_EQ(hips->GetComponent<BoneVisual>()->color, Color(1, 1, 1, 1)) << "the variant's palette";
    ASSERT_NE(rig->Find("Staff"), nullptr);
    EXPECT_EQ(rig->Find("Staff")->gameObject().GetComponent<BoneVisual>()->shape, PrimitiveShape::Cylinder);
    rig->Build();
    // The four are the hips box, the head sphere, the nose and the priest's staff. A second build
    // that made new objects would raise the count.
    EXPECT_EQ(hero->GetComponentsInChildren<BoneVisual>().size(), 4u) << "building again adds nothing";
}

TEST(Rig, broken_rig_files_name_the_bone_and_field) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each text is valid JSON with a single fault in the rig data. The second shows an ordering
    // rule: a parent must be listed before its children, which also rules out loops in the tree.
    const Case cases[] = {
        {R"({"bones": []})", "at least one bone"},
        {R"({"bones": [{"name": "A"}, {"name": "B", "parent": "C"}]})",
         "bone 'B': field 'parent': no earlier bone named 'C'"},
        {R"({"bones": [{"name": "A", "human": "Tail"}]})",
         "bone 'A': field 'human': unknown humanoid bone 'Tail'"},
        {R"({"bones": [{"name": "A", "bodies": [{"shape": "cone"}]}]})",
         "bone 'A': bodies[0]: field 'shape'"},
        {R"({"bones": [{"name": "A", "position": [1, 2]}]})",
         "bone 'A': field 'position': expected [x, y, z]"},
        {R"({"bones": [{"name": "A"}], "variants": {"v": {"props": [{"attach": "B"}]}}})",
         "no bone or attachment named 'B'"},
    };
    for (const Case& c : cases) {
        try {
            // FromJson stops at the first fault by throwing, unlike the controller loader, which
            // logs bad items and goes on. Getting past this call means that the fault was
            // accepted.
            RigDesc::FromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AnimDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Engine engine;
    LogCapture cap;
    // Through the asset store a failed load is not an exception: the result is null and the log
    // names the file.
    EXPECT_FALSE(engine.assets().Load<RigDesc>("rigs/no_such_rig.json"));
    EXPECT_TRUE(cap.Contains("no_such_rig.json"));
    GameObject* go = engine.activeScene().CreateObject("X");
    // The object is active, so Awake runs inside AddComponent, with no chance to set an asset
    // first.
    go->AddComponent<Rig>();
    EXPECT_TRUE(cap.Contains("no rig asset")) << "a rig without an asset is reported, not a crash";
}
