/*
 * Tests the path from JSON text to live objects: building a scene, resolving references, reporting
 * errors, sending messages by name and copying objects or prefabs. The fixture owns one engine
 * with the test components registered. Its Build helper both registers the text as scene "S" and
 * tries it at once in a staging scene, so a test can look at the error text first and then load
 * the same content through the engine.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fixture_types.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/assets/scene_file.h"

using namespace nb;
using nlohmann::json;

namespace {

// Hero refers to Camp and Camp/Fire, which come later in the file, so references can be resolved
// only once the objects exist. The null in the list must stay as an empty entry.
const char* kGood = R"({
  "objects": [
    { "name": "Hero", "tag": "Player", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [ { "type": "Holder", "count": 3, "speed": 1.5, "flag": true, "label": "ninja",
                        "offset": [0, 1, 0], "tint": "#ff000080", "mask": [8, 9], "mood": "Angry", "pause": 1.2,
                        "target": "Camp/Fire", "anchor": "Hero/Hand", "peer": "Camp", "list": ["Camp", null, "Hero"],
                        "loadout": { "sword": "Hero/Hand", "arrows": 12 } } ],
      "children": [ { "name": "Hand", "position": [0.3, 1, 0] } ] },
    { "name": "Camp", "active": false, "components": [ { "type": "Holder", "enabled": false } ],
      "children": [ { "name": "Fire" } ] }
  ]
})";

struct SceneFileTest : ::testing::Test {
    Engine engine;
    SceneFileTest() { RegisterFixtureTypes(engine); }
    // Returns the error text, or an empty string when the text builds. The scene "S" stays
    // registered either way, so a later LoadSceneNow goes through the same success or failure.
    std::string Build(const std::string& text) {
        // The text is captured by value because the builder runs again later, when Build's
        // argument may be gone.
        engine.RegisterScene("S", [text](Scene& s) -> std::string {
            try {
                BuildFromJson(json::parse(text), s, "scenes/S.json");
                return {};
            } catch (const LoadFailure& e) {
                return e.what();
            }
        });
        // The probe scene is local and dies on return, so trying the text adds nothing to the
        // active scene.
        Scene staging(engine, "probe", Scene::Kind::Staging);
        try {
            BuildFromJson(json::parse(text), staging, "scenes/S.json");
        } catch (const LoadFailure& e) {
            return e.what();
        }
        return {};
    }
};

}  // namespace

TEST_F(SceneFileTest, every_field_kind_loads_and_references_resolve) {
    ASSERT_EQ(Build(kGood), "");
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    GameObject* hero = engine.activeScene().Find("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->tag(), "Player");
    EXPECT_EQ(hero->layer(), 9);
    EXPECT_NEAR(hero->transform().forward().x, 1, 1e-4);
    auto* h = hero->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 1.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "ninja");
    // The last two hex digits of "#ff000080" are alpha: 0x80 is 128, and 128 / 255 is about 0.5.
    EXPECT_FLOAT_EQ(h->tint.a, 128.0f / 255.0f);
    // The file's [8, 9] lists layer numbers, not a bit value.
    EXPECT_TRUE(h->mask.Contains(8) && h->mask.Contains(9) && !h->mask.Contains(0));
    EXPECT_EQ(h->mood, Mood::Angry);
    EXPECT_FLOAT_EQ(h->pause.seconds, 1.2f);
    // Camp is loaded inactive, hence the lookup that includes inactive objects; references from
    // Hero must reach it and its child all the same.
    GameObject* camp = engine.activeScene().FindIncludingInactive("Camp");
    ASSERT_NE(camp, nullptr);
    EXPECT_FALSE(camp->activeSelf());
    EXPECT_FALSE(camp->GetComponent<Holder>()->IsEnabled());
    EXPECT_EQ(h->target.Get(), engine.activeScene().FindIncludingInactive("Camp/Fire"));
    EXPECT_EQ(h->anchor.Get(), &hero->transform().GetChild(0)->gameObject().transform());
    EXPECT_EQ(h->peer.Get(), camp->GetComponent<Holder>());
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[1].Get(), nullptr);
    EXPECT_EQ(h->list[2].Get(), hero);
    EXPECT_EQ(h->loadout.arrows, 12);
    EXPECT_EQ(h->loadout.sword.Get(), &hero->transform().GetChild(0)->gameObject());
}

struct BrokenCase {
    const char* name;
    const char* text;
    const char* expected;  // part of the error text
};

class BrokenSceneFile : public SceneFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Each case runs twice: Build returns the error for a text check, then LoadSceneNow has to fail
// with the same message in the log and leave the current scene as it was.
TEST_P(BrokenSceneFile, gives_a_clear_error_and_leaves_nothing_behind) {
    const BrokenCase& c = GetParam();
    engine.activeScene().CreateObject("Before");
    const std::string error = Build(c.text);
    EXPECT_NE(error.find(c.expected), std::string::npos) << "error was: " << error;
    EXPECT_NE(error.find("scenes/S.json"), std::string::npos) << "names the file: " << error;
    // Starts after Build, so the message found below was logged by the load itself.
    LogCapture log;
    EXPECT_FALSE(engine.LoadSceneNow("S"));
    EXPECT_TRUE(log.Contains(c.expected));
    EXPECT_EQ(engine.activeScene().ObjectCount(), 1u) << "the current scene stays whole";
    EXPECT_NE(engine.Find("Before"), nullptr);
    // One object remains but two handles are live, so a plain object accounts for two; a higher
    // count would mean leftovers from the failed build.
    EXPECT_EQ(engine.handles().LiveCount(), 2u) << "no stray objects of the broken file survive";
}

// Expected texts are substrings that carry the object path, component and field, as in 'A/B' for a
// nested child or 'loadout.arrows' for a nested record. The first string of each case becomes the
// test name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSceneFile,
    ::testing::Values(
        BrokenCase{"no_objects", R"({"things": []})", "unknown top-level key 'things'"},
        BrokenCase{"unknown_type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
                   "object 'A', component 'Nope': unknown component type"},
        BrokenCase{"unknown_field",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","cuont":1}]}]})",
                   "object 'A', component 'Holder': field 'cuont': unknown field"},
        BrokenCase{
            "wrong_kind",
            R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Holder","speed":"fast"}]}]}]})",
            "object 'A/B', component 'Holder': field 'speed': expected a number"},
        BrokenCase{"bad_ref",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","target":"A/Missing"}]}]})",
                   "field 'target': no object at path 'A/Missing'"},
        BrokenCase{"ref_without_component",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","peer":"B"}]},{"name":"B"}]})",
                   "field 'peer': object 'B' has no Holder"},
        BrokenCase{"nested_record",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","loadout":{"arrows":"x"}}]}]})",
                   "field 'loadout.arrows': expected an integer"},
        BrokenCase{"bad_enum",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","mood":"Sleepy"}]}]})",
                   "unknown value 'Sleepy'"},
        BrokenCase{"bad_layer", R"({"objects":[{"name":"A","layer":40}]})", "layer outside 0..31"},
        BrokenCase{"bad_colour",
                   R"({"objects":[{"name":"A","components":[{"type":"Holder","tint":"red"}]}]})",
                   "expected a colour"},
        BrokenCase{"unnamed", R"({"objects":[{"position":[0,0,0]}]})", "object without a name"},
        BrokenCase{"missing_prefab", R"({"objects":[{"prefab":"prefabs/none"}]})", "prefab failed"}),
    [](const auto& p) { return std::string(p.param.name); });

// A path climbing out with "..", an absolute path and a missing file must all end in the same
// exception type.
TEST_F(SceneFileTest, invalid_json_and_refused_paths) {
    EXPECT_THROW(ReadJsonAsset(engine, "../etc/passwd"), LoadFailure);
    EXPECT_THROW(ReadJsonAsset(engine, "/etc/passwd"), LoadFailure);
    EXPECT_THROW(ReadJsonAsset(engine, "scenes/does-not-exist.json"), LoadFailure);
}

TEST_F(SceneFileTest, methods_are_callable_by_name_and_routines_start) {
    GameObject* go = engine.activeScene().CreateObject("A");
    auto* h = go->AddComponent<Holder>();
    EXPECT_EQ(go->SendMessage("Ping"), 1);
    EXPECT_EQ(go->SendMessage("PingWith", 7), 1);
    EXPECT_EQ(h->lastArg, 7);
    EXPECT_EQ(go->SendMessage("Later"), 1);
    // Ping and PingWith have added one each; Later counted as received but is still waiting, so
    // its own increment is not in yet.
    EXPECT_EQ(h->calls, 2);
    // Ten frames of 0.02 s make 0.2 s, well past the 0.1 s wait.
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_EQ(h->calls, 3);
    LogCapture log;
    EXPECT_EQ(go->SendMessage("Nobody"), 0);
    EXPECT_EQ(go->SendMessage("Nobody"), 0);
    // Both sends return 0, but the unknown name is logged just once.
    EXPECT_EQ(log.Count("no component takes the message 'Nobody'"), 1);
}

TEST_F(SceneFileTest, instantiate_remaps_internal_references_and_keeps_external_ones) {
    Scene& s = engine.activeScene();
    GameObject* outside = s.CreateObject("Outside");
    GameObject* tmpl = s.CreateObject("Guard");
    GameObject* hand = s.CreateObject("Hand", &tmpl->transform());
    tmpl->SetActive(false);
    auto* h = tmpl->AddComponent<Holder>();
    h->anchor = &hand->transform();
    h->target = outside;
    // A reference to itself: the copy's peer must be the copy, not the template.
    h->peer = h;
    h->loadout.sword = hand;
    // Mixes an internal and an external object, so remapping has to be decided per entry and not
    // for the list as a whole.
    h->list = {hand, outside};
    h->count = 5;
    tmpl->SetActive(true);

    GameObject* copy = Instantiate(*tmpl, Vec3{3, 0, 0}, Euler(0, 180, 0));
    ASSERT_NE(copy, tmpl);
    auto* c = copy->GetComponent<Holder>();
    // The copied child serves as the yardstick: references that pointed at the template's hand
    // must now point here.
    GameObject* copyHand = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(c->count, 5);
    EXPECT_EQ(c->anchor.Get(), &copyHand->transform());
    EXPECT_EQ(c->peer.Get(), c);
    EXPECT_EQ(c->loadout.sword.Get(), copyHand);
    EXPECT_EQ(c->list[0].Get(), copyHand);
    EXPECT_EQ(c->target.Get(), outside) << "external references are kept";
    EXPECT_NEAR(copy->transform().position().x, 3, 1e-5);
    EXPECT_EQ(h->anchor.Get(), &hand->transform()) << "the original is untouched";
}

TEST_F(SceneFileTest, prefab_copies_wake_at_once_with_their_final_pose) {
    const auto dir = std::filesystem::temp_directory_path() / ("nb-prefab-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the library reads it.
    std::ofstream(dir / "prefabs/crate.json")
        << R"({"objects":[{"name":"Crate","components":[{"type":"Waker"}],
        "children":[{"name":"Lid"}]}]})";
    // Has to come before the first Get, since prefab paths are looked up under this root.
    engine.assets().SetRoot(dir);
    GameObject* prefab = PrefabLibrary::Of(engine).Get("prefabs/crate");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->GetComponent<Waker>()->awakes, 0) << "templates never wake";
    // The name with and without ".json" must yield the same template pointer.
    EXPECT_EQ(PrefabLibrary::Of(engine).Get("prefabs/crate.json"), prefab) << "loaded once";
    GameObject* copy = Instantiate(*prefab, Vec3{0, 5, 0}, kIdentity);
    EXPECT_EQ(copy->GetComponent<Waker>()->awakes, 1);
    // Waker notes its position in Awake, so a y of 5 proves the pose was applied before waking;
    // placing the copy afterwards would fail here.
    EXPECT_FLOAT_EQ(copy->GetComponent<Waker>()->posAtAwake.y, 5);
    EXPECT_EQ(&copy->scene(), &engine.activeScene());
    LogCapture log;
    // A missing prefab gives null and a log line with the completed file name, not an exception.
    EXPECT_EQ(PrefabLibrary::Of(engine).Get("prefabs/missing"), nullptr);
    EXPECT_TRUE(log.Contains("prefabs/missing.json"));
    std::filesystem::remove_all(dir);
}
