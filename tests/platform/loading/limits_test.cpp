// Loaders given documents that are valid JSON but absurd: nesting far past any real file,
// numbers past float range, frames at the end of the integer range. Each is refused with a
// clear error instead of overflowing the stack or the arithmetic.
#include <gtest/gtest.h>

#include <limits>

#include "bench_access.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/scene_file.h"
#include "platform/core/json_file.h"
#include "platform/input/input_script.h"

using namespace nb;
using nlohmann::json;

// Hands oversized or out-of-range documents to the loaders directly, mostly as JSON already
// parsed, so that each loader's own guard has to act and not the file reader's. The tests check
// both sides of a limit where they can: the document past it is refused or trimmed with an error
// naming the place, and one just inside it still loads. Scenes are built into staging scenes on
// the engine shared by the test program, while controllers, clips and replays need no engine here.
TEST(LoadLimits, scene_objects_nested_past_the_limit_are_refused_by_the_builder) {
    // Parsed without the file reader's depth limit: the builder guards itself.
    const std::string text = "{\"objects\":[" + test::Repeat("{\"name\":\"a\",\"children\":[", 10000) +
                             test::Repeat("]}", 10000) + "]}";
    const json doc = json::parse(text);
    Engine& engine = test::SharedBench().engine();
    Scene staging(engine, "deep", Scene::Kind::Staging);
    // Caught by hand and not with EXPECT_THROW, because the error's fields are checked too. FAIL()
    // returns from the test when nothing was thrown.
    try {
        BuildFromJson(doc, staging, "scenes/Deep.json");
        FAIL() << "a 10000-deep scene was built";
    } catch (const LoadFailure& e) {
        EXPECT_EQ(e.error().file, "scenes/Deep.json");
        EXPECT_NE(e.error().message.find("objects nested deeper than 64 levels"), std::string::npos)
            << e.what();
        // The object is named by its path from the root, and every object here is called "a",
        // hence the repeated start.
        EXPECT_EQ(e.error().object.rfind("object 'a/a/a", 0), 0u) << e.error().object;
    }
    // 64 levels is allowed.
    const json ok = json::parse("{\"objects\":[" + test::Repeat("{\"name\":\"a\",\"children\":[", 63) +
                                "{\"name\":\"leaf\"}" + test::Repeat("]}", 63) + "]}");
    // 63 nested objects plus the leaf make exactly 64. A second scene keeps anything left from the
    // refused build out of this one.
    Scene staging2(engine, "deep-enough", Scene::Kind::Staging);
    EXPECT_NO_THROW(BuildFromJson(ok, staging2, "scenes/Deep.json"));
}

TEST(LoadLimits, controller_nesting_past_the_limit_is_reported_and_the_rest_kept) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Both documents put a state "T" outside the deep part: after the state with the blend trees,
    // or beside the nested machines. Finding it later shows that only the deep branch was dropped.
    const Case cases[] = {
        {"blend trees",
         R"({"parameters":[{"name":"X","type":"float"}],"layers":[{"name":"Base","states":[{"name":"S","motion":)" +
             test::Repeat(R"({"blend":"1D","parameter":"X","children":[{"threshold":0,"motion":)", 10000) +
             "null" + test::Repeat("}]}", 10000) + "}, {\"name\":\"T\"}]}]}",
         "blend trees nested deeper than 32 levels"},
        {"machines",
         R"({"layers":[{"name":"Base","states":[{"name":"S"},{"name":"T"}],"machines":[)" +
             test::Repeat(R"({"name":"m","machines":[)", 10000) + test::Repeat("]}", 10000) + "]}]}",
         "machines nested deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        const json doc = json::parse(c.text);
        // The clip loader is left empty, which works because no motion in these documents names a
        // clip.
        auto ctl = AnimatorController::FromJson(doc, "controllers/deep.json", {});
        // Must be an ASSERT: front() on an empty list is undefined.
        ASSERT_FALSE(ctl->errors.empty()) << c.what;
        EXPECT_NE(ctl->errors.front().Text().find(c.expected), std::string::npos)
            << ctl->errors.front().Text();
        EXPECT_EQ(ctl->errors.front().file, "controllers/deep.json");
        EXPECT_GE(ctl->FindState(0, "T"), 0) << c.what << ": the rest of the layer is kept";
    }
}

TEST(LoadLimits, many_states_and_transitions_resolve_by_name) {
    // Wide files: every transition finds its target through the name index.
    json states = json::array();
    const int n = 5000;
    // The states form a ring: s0 leads to s1, and s4999 wraps round to s0. All but the last name a
    // state further down the list, so targets cannot be resolved while reading in a single pass.
    for (int i = 0; i < n; ++i)
        states.push_back({{"name", "s" + std::to_string(i)},
                          {"transitions", {{{"to", "s" + std::to_string((i + 1) % n)}, {"exitTime", 1}}}}});
    const json doc = {{"layers", {{{"name", "Base"}, {"states", states}}}}};
    auto ctl = AnimatorController::FromJson(doc, "controllers/wide.json", {});
    EXPECT_TRUE(ctl->errors.empty());
    ASSERT_EQ(ctl->layers[0].states.size(), static_cast<std::size_t>(n));
    // Targets are indices into the layer's states: (4999 + 1) % 5000 = 0 for the last one.
    EXPECT_EQ(ctl->layers[0].states[n - 1].transitions[0].target, 0);
    EXPECT_EQ(ctl->layers[0].states[17].transitions[0].target, 18);
}

TEST(LoadLimits, numbers_past_float_range_are_refused_before_narrowing) {
    // A scene field, a controller value and a clip time, all read through the two number readers.
    Engine& engine = test::SharedBench().engine();
    Scene staging(engine, "float", Scene::Kind::Staging);
    // All three fit a double, so json::parse accepts them and the refusal must come from the
    // loader. The scene builder and the clip reader throw different types for it.
    for (const char* value : {"1e39", "-1e39", "1.0e300"}) {
        const json doc =
            json::parse(std::string(R"({"objects":[{"name":"A","scale":[1,)") + value + ",1]}]}");
        EXPECT_THROW(BuildFromJson(doc, staging, "scenes/F.json"), LoadFailure) << value;
        const json clip = json::parse(std::string(R"({"length":)") + value + "}");
        EXPECT_THROW(AnimationClip::FromJson(clip), AnimDataError) << value;
    }
    // The largest float itself is fine.
    const json edge = json::parse(R"({"objects":[{"name":"A","position":[3.4028234e38,0,0]}]})");
    EXPECT_NO_THROW(BuildFromJson(edge, staging, "scenes/F.json"));
}

TEST(LoadLimits, replay_frames_at_the_end_of_the_integer_range_stay_in_range) {
    InputScript s;
    s.Add(std::numeric_limits<std::int64_t>::max(), InputEvent::Key(KeyCode::Space, true));
    // Frame max - 1 with a count of 5 runs past what 64 bits hold, so the frame has to be limited
    // before anything is added to it.
    s.Tap(std::numeric_limits<std::int64_t>::max() - 1, KeyCode::Space, 5);
    s.Add(-5, InputEvent::Key(KeyCode::Space, false));
    // Frames count from 0, so the length is one more than the last frame. Frames added in code are
    // clamped at both ends: the largest integer becomes kMaxFrame, and -5 becomes 0.
    EXPECT_EQ(s.length, InputScript::kMaxFrame + 1);
    EXPECT_EQ(s.LastFrame(), InputScript::kMaxFrame);
    EXPECT_EQ(s.frames.begin()->first, 0);
    std::string error;
    // A length read from a file is refused, not clamped, and the error names the field.
    EXPECT_FALSE(InputScript::FromJsonText(R"({"frames":[],"length":9223372036854775807})", error));
    EXPECT_NE(error.find("\"length\""), std::string::npos) << error;
}

TEST(LoadLimits, the_json_reader_allows_nesting_up_to_its_limit_and_reads_long_lists_of_objects) {
    JsonReadOptions o;
    // The top value counts as depth 0, so a limit of 3 admits four brackets. The text below has
    // five.
    o.maxDepth = 3;
    EXPECT_TRUE(ParseJsonText("[[[{}]]]", "deep.json", o)) << "four levels: the top one and three below it";
    const auto deep = ParseJsonText("[[[[{}]]]]", "deep.json", o);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.errors.front().message, "nested deeper than 3 levels");
    // A parse error still names its cause.
    const auto broken = ParseJsonText("[[", "broken.json", o);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.errors.front().message.find("not valid JSON"), std::string::npos);
    // Many objects in one list (house ad cards, level objects) read whole and in order.
    std::string list = "[";
    // 20000 objects are opened, but never more than two brackets at once: depth must fall again as
    // each object closes, or a long flat list would be refused as deep.
    for (int i = 0; i < 20000; ++i) list += (i ? ",{\"i\":" : "{\"i\":") + std::to_string(i) + "}";
    const auto many = ParseJsonText(list + "]", "many.json");
    ASSERT_TRUE(many);
    ASSERT_EQ(many.value->size(), 20000u);
    // Each object holds its own index, so the last one being 19999 shows that none was lost or
    // moved before it.
    EXPECT_EQ((*many.value)[19999]["i"], 19999);
}
