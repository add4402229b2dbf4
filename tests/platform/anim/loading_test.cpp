// Controller and clip files: round trips, and broken files giving one clear line per fault
// and a safe stand-in.
#include <filesystem>
#include <fstream>

#include "anim_fixture.h"

using namespace nb;
using namespace animtest;

namespace {

// Gives each test a temporary folder of its own, holding one good clip, and an engine whose asset
// root is that folder. Paths given to Write and to Load are therefore both relative to dir. A test
// writes its broken files first, then loads them and reads the log.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture do not see or
        // delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("nb_anim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates dir along with clips. An ofstream does not make folders, so a Write before this
        // line would produce no file.
        std::filesystem::create_directories(dir / "clips");
        engine.assets().SetRoot(dir);
        // The clip is written by its own ToJson, so loading it back checks writer and reader
        // against each other. It is also the motion that the Idle state of the broken controller
        // plays.
        Write("clips/walk.json",
              MakeClip("walk", 1.0f, true, {Event(0.5f, "TakeInt", 3)}, 1.4f)->ToJson().dump());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next Load. A failed write is not reported here.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    std::filesystem::path dir;
    Engine engine;
};

}  // namespace

TEST_F(Files, clip_round_trips_through_its_file_format) {
    Asset<AnimationClip> c = engine.assets().Load<AnimationClip>("clips/walk.json");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "walk");
    EXPECT_TRUE(c->loop);
    EXPECT_NEAR(c->RootMotionPerCycle().position.z, 1.4f, 1e-4f);
    ASSERT_EQ(c->events.size(), 1u);
    // std::get throws if the argument came back as another type, so this also checks that an
    // integer stays an integer and does not turn into a float or a string.
    EXPECT_EQ(std::get<int>(c->events[0].arg), 3);
    // Samples in the middle of the 1 s clip, so the keys and their timing must both survive the
    // trip.
    EXPECT_LT(Angle(c->Sample(c->curves[0].rotation, 0.5f), Euler(45, 0, 0)), 0.1f);
}

TEST_F(Files, broken_controller_items_are_reported_with_file_state_and_field_and_skipped) {
    // One fault per item: an unknown parameter type, four bad transitions ahead of a good one, a
    // speed that is text, and a blend driven by a trigger. Reports count transitions as they stand
    // in the file, so the fourth is still transitions[3] after the three before it were dropped.
    Write("bad.json", R"({
      "parameters": [{"name": "Go", "type": "trigger"}, {"name": "X", "type": "float"}, {"name": "Odd", "type": "vector"}],
      "layers": [{"name": "Base", "states": [
        {"name": "Idle", "motion": "clips/walk.json", "transitions": [
           {"to": "Nowhere", "conditions": [["Go", "If"]]},
           {"to": "Run", "conditions": [["Missing", "If"]]},
           {"to": "Run", "conditions": [["X", "If"]]},
           {"to": "Run"},
           {"to": "Run", "conditions": [["Go", "If"]]}]},
        {"name": "Run", "motion": "clips/none.json", "speed": "fast"},
        {"name": "Jog", "motion": {"blend": "1D", "parameter": "Go", "children": []}}]}]})");
    // The capture has to exist before Load, since the faults are logged during loading.
    LogCapture cap;
    Asset<AnimatorController> c = engine.assets().Load<AnimatorController>("bad.json");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isFallback) << "a file with bad items still gives the usable rest";
    const std::string file = (dir / "bad.json").string();
    // Puts the common prefix in front, so every check also demands the full path of the file.
    auto has = [&](const std::string& text) { return cap.Contains("load: " + file + ": " + text); };
    EXPECT_TRUE(has("parameter 'Odd': field 'type': unknown type 'vector'"));
    EXPECT_TRUE(
        has("layer 'Base': state 'Idle': transitions[0]: field 'to': no state or machine named 'Nowhere'"));
    EXPECT_TRUE(
        has("layer 'Base': state 'Idle': transitions[1]: conditions[0]: no parameter named 'Missing'"));
    EXPECT_TRUE(has(
        "layer 'Base': state 'Idle': transitions[2]: conditions[0]: mode 'If' does not fit parameter 'X'"));
    EXPECT_TRUE(has("layer 'Base': state 'Idle': transitions[3]: needs conditions or an exitTime"));
    EXPECT_TRUE(has("layer 'Base': state 'Run': field 'speed': expected a number"));
    EXPECT_TRUE(
        has("layer 'Base': state 'Jog': field 'motion': field 'parameter': parameter 'Go' is not a float"));
    // Five transitions were listed and four refused.
    EXPECT_EQ(c->layers[0].states[0].transitions.size(), 1u) << "only the good transition is kept";

    // The usable part runs.
    GameObject* go = engine.activeScene().CreateObject("A");
    auto* a = go->AddComponent<Animator>();
    a->controller = c;
    // The surviving transition needs only this trigger and has no exit time, so one frame is
    // enough to leave Idle. The wrong speed of Run must not stop it from being a target.
    a->SetTrigger("Go");
    engine.Frame(0.5f);
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(Files, unusable_controller_falls_back_to_an_empty_one_with_a_clear_error) {
    // A file's text and a piece of the error it must cause.
    struct Case {
        const char* json;
        const char* message;
    };
    // Cut-off JSON, no layers field, an empty layers list, and a top level that is not an object.
    // None of them leaves a layer that could run.
    const Case cases[] = {{R"({"layers": [)", "not valid JSON"},
                          {R"({"parameters": []})", "missing field 'layers'"},
                          {R"({"layers": []})", "field 'layers': a controller needs at least one layer"},
                          {R"([1, 2])", "expected an object"}};
    int i = 0;
    for (const Case& c : cases) {
        // A new name per case, so the file name found in the log can only belong to this case.
        const std::string name = "broken" + std::to_string(i++) + ".json";
        Write(name, c.json);
        // Made anew in each round, so a message from an earlier case cannot satisfy this one.
        LogCapture cap;
        Asset<AnimatorController> ctl = engine.assets().Load<AnimatorController>(name);
        ASSERT_TRUE(ctl) << name;
        EXPECT_TRUE(ctl->isFallback);
        EXPECT_TRUE(cap.Contains(name)) << "the line names the file";
        EXPECT_TRUE(cap.Contains(c.message)) << c.json;
        // An animator on the stand-in is quiet and harmless.
        GameObject* go = engine.activeScene().CreateObject("A");
        auto* a = go->AddComponent<Animator>();
        a->controller = ctl;
        a->SetBool("Grounded", true);
        engine.Frame(0.1f);
        EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Empty"));
    }
    LogCapture cap;
    EXPECT_FALSE(engine.assets().Load<AnimatorController>("missing.json"));
    EXPECT_TRUE(cap.Contains("missing.json"));
}

TEST_F(Files, broken_clip_file_names_the_curve_and_field) {
    // The second rotation key has two numbers where a quaternion needs four. Indices in messages
    // start at 0, so it is reported as [1].
    Write("clips/bad.json",
          R"({"length": 1, "curves": [{"path": "LeftUpperLeg", "rot": [[0, 0, 0, 1], [1, 2]]}]})");
    Write(
        "clips/bad2.json",
        R"({"length": 1, "curves": [{"path": "Hips", "pos": {"t": [0, 0.5, 2], "v": [[0,0,0],[0,1,0],[0,0,0]]}}]})");
    LogCapture cap;
    EXPECT_FALSE(engine.assets().Load<AnimationClip>("clips/bad.json"));
    EXPECT_TRUE(cap.Contains("curve 'LeftUpperLeg': field 'rot'[1]: expected a quaternion"));
    EXPECT_FALSE(engine.assets().Load<AnimationClip>("clips/bad2.json"));
    // The third key lies at 2 s in a clip whose length is 1 s.
    EXPECT_TRUE(cap.Contains("curve 'Hips': field 'pos': key time 2 outside the clip"));
}
