// Clip events: once per crossing whatever the speed and frame length, across loops, with
// arguments, and only to takers when optional.
#include "anim_fixture.h"

using namespace nb;
using namespace animtest;

namespace {

// Stage names its clip "clip" and PutClip makes it available under "test/", which is the path this
// state refers to. Changing either name leaves the state without its motion.
const char* kOneState = R"({"layers": [{"states": [{"name": "S", "motion": "test/clip"}]}]})";

// One animated object playing one clip in its own engine, with a sink on the same object that
// records which events arrive. The pointers refer to objects in the engine's scene.
struct Stage {
    Engine engine;
    Animator* anim = nullptr;
    EventSink* sink = nullptr;
    explicit Stage(std::shared_ptr<AnimationClip> clip) {
        // Overwrites whatever name the clip came with, since the controller text has a fixed path.
        // It must happen before the clip is put into the assets.
        clip->name = "clip";
        PutClip(engine, clip);
        anim = MakeAnimated(engine, PutController(engine, "c", kOneState));
        sink = anim->gameObject().AddComponent<EventSink>();
    }
};

}  // namespace

TEST(AnimationEvents, fire_once_per_crossing_at_any_speed_and_frame_length) {
    struct Case {
        // Speed times seconds is 2.7 in every row. At speed 3 with frames of 0.3 s, each frame
        // covers 0.9 of the clip: the second goes from 0.9 to 1.8 and has to fire End, Start and
        // Mid in one step.
        float speed, frame, seconds;
    };
    // Each plays 2.7 loops of a 1 s clip: Start fires at 0, 1, 2; Mid at 0.5, 1.5, 2.5; End at 1, 2.
    const Case cases[] = {{1, 1 / 60.0f, 2.7f}, {3, 1 / 60.0f, 0.9f}, {0.1f, 1 / 60.0f, 27},
                          {3, 0.3f, 0.9f},      {1, 0.3f, 2.7f},      {0.1f, 0.3f, 27}};
    for (const Case& c : cases) {
        Stage r(MakeClip("clip", 1.0f, true, {Event(0, "Start"), Event(0.5f, "Mid"), Event(1, "End")}));
        r.anim->speed = c.speed;
        RunFor(r.engine, c.seconds, c.frame);
        const std::string what = "speed " + std::to_string(c.speed) + " frame " + std::to_string(c.frame);
        // Normalized time keeps counting across loops, so 2.7 means two full loops and 0.7 of a
        // third. Checking it first shows that the counts below belong to the intended stretch of
        // play.
        EXPECT_NEAR(r.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.7f, 1e-3f) << what;
        EXPECT_EQ(r.sink->Count("Start"), 3) << what;
        EXPECT_EQ(r.sink->Count("Mid"), 3) << what;
        EXPECT_EQ(r.sink->Count("End"), 2) << what;
        // In play order.
        const std::vector<std::string> order{"Start", "Mid", "End", "Start", "Mid", "End", "Start", "Mid"};
        // End at 1 and Start at 0 fall on the same instant when the loop wraps; the old loop's End
        // has to come first.
        EXPECT_EQ(r.sink->got, order) << what;
    }
}

TEST(AnimationEvents, one_shot_fires_its_last_frame_event_once_and_then_nothing) {
    Stage r(MakeClip("clip", 0.5f, false, {Event(0.25f, "Mid"), Event(0.5f, "End")}));
    // Three frames reach 0.3 s, past Mid at 0.25 but short of End.
    RunFor(r.engine, 0.3f, 0.1f);
    EXPECT_EQ(r.sink->got, (std::vector<std::string>{"Mid"}));
    // Two more frames land on 0.5 s, exactly the clip's length, where a test for strictly passing
    // the event would miss it.
    RunFor(r.engine, 0.2f, 0.1f);
    EXPECT_EQ(r.sink->Count("End"), 1) << "an event on the last frame fires when play reaches it";
    // Two seconds beyond the end, the total is still one Mid and one End.
    RunFor(r.engine, 2.0f, 0.1f);
    EXPECT_EQ(r.sink->got.size(), 2u);
}

TEST(AnimationEvents, carry_their_argument_to_the_named_method) {
    Stage r(MakeClip("clip", 1.0f, false,
                     {Event(0.1f, "TakeInt", 2), Event(0.2f, "TakeFloat", 8.5f),
                      Event(0.3f, "TakeString", std::string("x"))}));
    RunFor(r.engine, 0.5f, 0.1f);
    // Comparing the whole list checks the value and also that the method was called exactly once.
    EXPECT_EQ(r.sink->ints, std::vector<int>{2});
    EXPECT_EQ(r.sink->floats, std::vector<float>{8.5f});
    EXPECT_EQ(r.sink->strings, std::vector<std::string>{"x"});
}

TEST(AnimationEvents, optional_events_go_unreported_when_nobody_takes_them) {
    auto clip = MakeClip("clip", 1.0f, true, {Event(0.2f, "OnFootstep", 0), Event(0.4f, "Missing")});
    // Set before the Stage is built, so that the clip is complete when it goes into the assets.
    // Index 0 is OnFootstep; Missing stays required.
    clip->events[0].optional = true;
    Stage r(clip);
    LogCapture cap;
    // In 2.5 loops Missing is crossed at 0.4, 1.4 and 2.4 s, so a single report means that repeats
    // are held back.
    RunFor(r.engine, 2.5f, 0.1f);
    EXPECT_FALSE(cap.Contains("OnFootstep"));
    EXPECT_EQ(cap.Count("no component takes the message 'Missing'"), 1)
        << "a required event nobody takes is reported once";
}

TEST(AnimationEvents, events_of_both_states_fire_during_a_cross_fade) {
    Engine engine;
    PutClip(engine, MakeClip("a", 1.0f, true, {Event(0.15f, "Mid")}));
    PutClip(engine, MakeClip("b", 1.0f, true, {Event(0.05f, "End")}));
    Animator* anim = MakeAnimated(engine, PutController(engine, "c", R"({"layers": [{"states": [
        {"name": "A", "motion": "test/a"}, {"name": "B", "motion": "test/b"}]}]})"));
    auto* sink = anim->gameObject().AddComponent<EventSink>();
    // Brings A to 0.1 s, still short of its event at 0.15.
    engine.Frame(0.1f);
    anim->CrossFadeInFixedTime("B", 0.5f);
    // Only 0.1 s into a fade of 0.5 s, so both states are playing: A goes from 0.1 to 0.2 past
    // Mid, and B from 0 to 0.1 past End.
    engine.Frame(0.1f);
    EXPECT_EQ(sink->Count("Mid"), 1);
    EXPECT_EQ(sink->Count("End"), 1);
}

TEST(AnimationEvents, clip_player_fires_events_too) {
    Engine engine;
    GameObject* go = engine.activeScene().CreateObject("Guard");
    auto* sink = go->AddComponent<EventSink>();
    auto* player = go->AddComponent<ClipPlayer>();
    // The player knows a clip by the clip's own name: Play asks for "punch01", not for the "c" it
    // is stored under in the assets.
    player->AddClip(
        engine.assets().Put<AnimationClip>("c", MakeClip("punch01", 0.8f, false, {Event(0.35f, "Mid")})));
    player->AddClip(
        engine.assets().Put<AnimationClip>("l", MakeClip("idle", 1.0f, true, {Event(0.5f, "End")})));
    player->Play("punch01");
    RunFor(engine, 1.0f, 0.1f);
    player->Play("idle");
    // Two seconds of a one-second loop cross 0.5 and 1.5, hence two End events. The punch has
    // finished by then and adds no second Mid.
    RunFor(engine, 2.0f, 0.1f);
    EXPECT_EQ(sink->Count("Mid"), 1);
    EXPECT_EQ(sink->Count("End"), 2);
}

namespace {

/// A component with animatable fields, like a UI layout's size.
class Sized : public Component {
    NB_COMPONENT(Sized)
  public:
    Vec2 sizeDelta{0, 0};
    float alpha = 0;
    // Publishes the fields under the names that property tracks use to find them; a field left out
    // here could not be animated.
    static void Describe(TypeBuilder<Sized>& t) {
        t.Field("sizeDelta", &Sized::sizeDelta).Field("alpha", &Sized::alpha);
    }
};

}  // namespace

TEST(ClipTracks, activation_and_property_tracks_drive_objects_and_fields) {
    Engine engine;
    auto clip = MakeClip("clip", 1.0f, false);
    // A track lists key times and then a value for each: on from 0, off from 0.5 s.
    clip->activeTracks.push_back({"Camera", {0, 0.5f}, {true, false}});
    // Each key holds one number per component of the field, two for a size. A quarter of the way
    // along, 900 and 160 give 225 and 40.
    clip->propertyTracks.push_back({"", "Sized", "sizeDelta", {0, 1}, {{0, 0}, {900, 160}}});
    clip->propertyTracks.push_back({"Camera", "Sized", "alpha", {0, 1}, {{0}, {1}}});
    // No object here has a component of this name. The track must not disturb the others, and is
    // reported once although it is met on every frame.
    clip->propertyTracks.push_back({"", "Missing", "size", {0, 1}, {{0}, {1}}});
    PutClip(engine, clip);
    Animator* a = MakeAnimated(engine, PutController(engine, "c", kOneState));
    auto* own = a->gameObject().AddComponent<Sized>();
    // Parented to the animated object, because the track path "Camera" is looked up below it.
    GameObject* cam = engine.activeScene().CreateObject("Camera", &a->transform());
    cam->SetActive(false);
    auto* camSized = cam->AddComponent<Sized>();
    LogCapture cap;
    RunFor(engine, 0.25f, 0.05f);
    EXPECT_TRUE(cam->activeSelf()) << "switched on from the first frame (inactive targets are found too)";
    EXPECT_NEAR(own->sizeDelta.x, 225, 0.5f);
    EXPECT_NEAR(own->sizeDelta.y, 40, 0.5f);
    EXPECT_NEAR(camSized->alpha, 0.25f, 1e-3f);
    // Moves on to 0.75 s, past the camera's off key at 0.5.
    RunFor(engine, 0.5f, 0.05f);
    EXPECT_FALSE(cam->activeSelf());
    // Ends at 1.25 s, beyond the clip's length; a clip that does not loop holds its last values.
    RunFor(engine, 0.5f, 0.05f);
    EXPECT_NEAR(own->sizeDelta.x, 900, 1e-3f);
    EXPECT_EQ(cap.Count("'Missing.size'"), 1) << "a field that is not there is reported once";
}
