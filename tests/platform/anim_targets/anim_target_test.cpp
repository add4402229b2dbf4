// Clip events that name a target object reach that object's components (and only them); a
// target that is not there is logged once per event and the clip plays on. A property track
// drives a real UI layout box.
#include <nlohmann/json.hpp>

#include "platform/anim/anim_fixture.h"
#include "platform/ui/rect_transform.h"

using namespace nb;
using namespace animtest;

namespace {

const char* kOneState = R"({"layers": [{"states": [{"name": "S", "motion": "test/clip"}]}]})";

AnimationEvent Targeted(float time, std::string fn, std::string target, MethodArg arg = {}) {
    AnimationEvent e = Event(time, std::move(fn), std::move(arg));
    e.target = std::move(target);
    return e;
}

TEST(ClipEventTargets, reach_the_named_object_and_a_missing_one_is_logged_and_skipped) {
    Engine engine;
    auto clip = MakeClip("clip", 1.0f, false,
                         {Targeted(0.2f, "TakeInt", "Canvas/Box", 7), Targeted(0.4f, "Mid", "Nowhere"),
                          Event(0.6f, "End"), Targeted(0.8f, "Mid", "Nowhere")});
    // The target survives a round trip through the file format.
    const AnimationClip reread = AnimationClip::FromJson(clip->ToJson());
    ASSERT_EQ(reread.events.size(), 4u);
    EXPECT_EQ(reread.events[0].target, "Canvas/Box");
    EXPECT_EQ(reread.events[2].target, "");
    PutClip(engine, clip);
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kOneState));
    auto* own = a->gameObject().AddComponent<EventSink>();
    GameObject* canvas = engine.activeScene().CreateObject("Canvas", &a->transform());
    GameObject* box = engine.activeScene().CreateObject("Box", &canvas->transform());
    auto* boxSink = box->AddComponent<EventSink>();
    LogCapture cap;
    RunFor(engine, 1.2f);
    EXPECT_EQ(boxSink->ints, std::vector<int>{7});
    EXPECT_TRUE(own->ints.empty()) << "not sent to the animated object as well";
    EXPECT_EQ(own->Count("End"), 1) << "events without a target still reach the animated object";
    EXPECT_EQ(own->Count("Mid") + boxSink->Count("Mid"), 0);
    EXPECT_EQ(cap.Count("names object 'Nowhere'"), 2) << "one line per event, and play went on";
}

TEST(ClipPropertyTracks, grow_a_ui_layout_box_from_nothing_and_hold_it) {
    Engine engine;
    auto clip = MakeClip("clip", 0.25f, false);
    clip->propertyTracks.push_back({"", "RectTransform", "sizeDelta", {0, 0.25f}, {{0, 0}, {900, 160}}});
    PutClip(engine, clip);
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kOneState), "CaptionBox");
    auto* rect = a->gameObject().AddComponent<RectTransform>();
    rect->sizeDelta = {0, 0};
    RunFor(engine, 0.125f, 0.025f);
    EXPECT_NEAR(rect->sizeDelta.x, 450, 25);
    EXPECT_NEAR(rect->sizeDelta.y, 80, 5);
    RunFor(engine, 1.0f, 0.025f);
    EXPECT_EQ(rect->sizeDelta, Vec2(900, 160)) << "held at the end of a one-shot clip";
    // Shrunk by code after the caption, it grows again when the animator plays the clip anew.
    rect->sizeDelta = {0, 0};
    a->SetEnabled(false);
    a->SetEnabled(true);
    RunFor(engine, 0.5f, 0.025f);
    EXPECT_EQ(rect->sizeDelta, Vec2(900, 160));
}

}  // namespace
