/*
 * Drives the input service with made-up events and checks what game code would read from it, frame
 * by frame. Events are fed first and take effect in the next engine frame, so each Step is one
 * poll. Later tests read input scripts from text and files, and record a short session with a
 * walking object. That recording is saved, loaded and played into a new engine, and the hashes of
 * both worlds must agree, which ties together input timing, the random seed and the frame count.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"

namespace nb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct InputFixture : ::testing::Test {
    Engine engine;
    // Bound to the service inside engine, so engine must be declared first.
    Input& in = Input::Of(engine);
    // Feeds before the frame, so what a test reads after Step is the state of that very frame.
    // With no events it simply lets one frame pass.
    void Step(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) in.Feed(e);
        engine.Frame(kDt);
    }
};

TEST_F(InputFixture, key_edges_last_one_frame_and_a_tap_inside_one_frame_is_not_lost) {
    Step({InputEvent::Key(KeyCode::Space, true)});
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));
    // Keys can be asked for by name as well as by code, and "1" below stands for Alpha1.
    EXPECT_TRUE(in.GetKey("space"));
    Step();
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(in.GetKey(KeyCode::Space));
    Step({InputEvent::Key(KeyCode::Space, false)});
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(in.GetKey(KeyCode::Space));

    // Down and up between two polls: pressed this frame, released the next.
    Step({InputEvent::Key(KeyCode::Alpha1, true), InputEvent::Key(KeyCode::Alpha1, false)});
    EXPECT_TRUE(in.GetKeyDown("1"));
    EXPECT_TRUE(in.GetButtonDown("Jump") == false);
    Step();
    // The release was held back one frame. Had both edges been applied at once, game code would
    // have missed the press or seen it together with the release.
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Alpha1));
    EXPECT_FALSE(in.GetKey(KeyCode::Alpha1));
}

TEST_F(InputFixture, axes_ease_toward_keys_snap_on_reversal_and_fall_back_to_rest) {
    Step({InputEvent::Key(KeyCode::D, true)});
    const float first = in.GetAxis("Horizontal");
    EXPECT_GT(first, 0);
    // One frame of easing gets only part of the way, while the raw axis is already at 1.
    EXPECT_LT(first, 0.2f);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1);
    // Thirty frames are half a second, enough for the axis to reach its end exactly.
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1);
    // Both events fall in one frame, so the axis goes straight from full right to the left side.
    Step({InputEvent::Key(KeyCode::D, false), InputEvent::Key(KeyCode::A, true)});
    EXPECT_LT(in.GetAxis("Horizontal"), 0);  // snapped through zero, not sliding back
    Step({InputEvent::Key(KeyCode::A, false)});
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0);

    // The pad's stick wins over idle keys; small deflections are dead.
    Step({InputEvent::PadStick(GamepadAxis::LeftY, 0.1f)});
    // Exactly 0, since 0.1 lies inside the dead zone; a full deflection still reaches 1.
    EXPECT_EQ(in.GetAxis("Vertical"), 0);
    Step({InputEvent::PadStick(GamepadAxis::LeftY, 1.0f)});
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1);

    // Mouse axes follow this frame's movement only.
    Step({InputEvent::Mouse(InputEvent::Type::MouseMove, 0, {100, 100})});
    Step({InputEvent::Mouse(InputEvent::Type::MouseMove, 0, {120, 90})});
    // The pointer moved 20 pixels right and 10 down in y, read as 2 and -1: a tenth of the
    // distance in pixels.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1);
    Step();
    EXPECT_EQ(in.GetAxis("Mouse X"), 0);
}

TEST_F(InputFixture, touches_go_through_began_moved_stationary_ended) {
    using T = InputEvent::Type;
    // 3 and 4 are finger ids. GetTouch takes a position in the list instead, so finger 3 is touch
    // 0 here.
    Step({InputEvent::Touch(T::TouchDown, 3, {10, 20}), InputEvent::Touch(T::TouchDown, 4, {500, 20})});
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    Step({InputEvent::Touch(T::TouchMove, 3, {15, 25})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(5, 5));
    // Finger 4 sent no event this frame and so turns from Began to Stationary by itself.
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Stationary);
    Step({InputEvent::Touch(T::TouchUp, 3, {15, 25})});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays readable for one frame and is then removed, which moves finger 4 down
    // to position 0.
    Step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 4);
    // Losing focus cancels what is held.
    Step({{.type = T::Focus, .value = 0}});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
    LogCapture cap;
    // A bad position gives an empty touch and a log line instead of failing.
    EXPECT_EQ(in.GetTouch(7).fingerId, 0);
    EXPECT_TRUE(cap.Contains("out of range"));
}

TEST_F(InputFixture, unknown_names_read_zero_with_one_log_line) {
    LogCapture cap;
    EXPECT_FALSE(in.GetKey("hyperspace"));
    // Asked a second time on purpose: a game polls every frame, and an unknown name must not fill
    // the log.
    EXPECT_FALSE(in.GetKey("hyperspace"));
    EXPECT_EQ(in.GetAxis("Sideways"), 0);
    EXPECT_FALSE(in.GetButtonDown("Fly"));
    EXPECT_EQ(cap.Count("hyperspace"), 1);
    EXPECT_EQ(cap.Count("Sideways"), 1);
    EXPECT_EQ(cap.Count("Fly"), 1);
}

TEST(InputScriptFile, broken_scripts_name_their_fault) {
    // Each broken script is paired with a piece of text its error has to contain. A "frames" value
    // of the wrong type is reported just like a missing one.
    const std::pair<const char*, const char*> cases[] = {
        {"[1,2]", "not a JSON object"},
        {R"({"frames": 3})", "no \"frames\""},
        {R"({"frames": [{"frame": -1, "events": []}]})", "\"frame\" number in 0.."},
        {R"({"frames": [{"frame": 2, "events": [{"type": "warp"}]}]})", "frame 2: unknown event type"},
        {R"({"frames": [{"frame": 0, "events": [{"type": "keyDown", "key": "hyper"}]}]})", "unknown key"},
        {R"({"screen": [1], "frames": []})", "screen"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::FromJsonText(text, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    LogCapture cap;
    // Loading from a path reports through the log, whereas parsing text fills the error string.
    EXPECT_FALSE(InputScript::Load("/nonexistent/replay.json"));
    EXPECT_TRUE(cap.Contains("load: /nonexistent/replay.json: no such file"));
}

// A tiny game: the object walks with the stick axes, jumps on "Jump", and spends random
// numbers every frame, so the world hash depends on exactly which input came when.
class Walker : public Component {
    NB_COMPONENT(Walker)
  public:
    void Update() override {
        Input& in = Input::Of(engine());
        Vec3 p = transform().position();
        p.x += in.GetAxis("Horizontal") * Time().deltaTime * 3;
        p.z += in.GetAxis("Vertical") * Time().deltaTime * 3;
        // The draw happens only on a jump, so one jump more or less also shifts each later number
        // from the engine's random source.
        if (in.GetButtonDown("Jump")) p.y += 1 + Random().Range(0.0f, 1.0f);
        // Adds the touch's x every frame it is held, so both its place and its length in frames
        // change the result: x = 300 moves the object 0.3 each frame.
        if (in.touchCount() > 0) p.x += in.GetTouch(0).position.x * 0.001f;
        // Height shrinks by 2% each frame, so the final y depends on when a jump came and not just
        // on how many there were.
        p.y *= 0.98f;
        transform().SetPosition(p);
    }
};

// Rebuilds the recorded setup in a new engine and returns its hash. The seed, the object with its
// component and the frame time must match the recording, or the worlds differ even with equal
// input.
std::uint64_t PlayBack(const InputScript& script) {
    Engine engine(EngineDesc{.seed = script.seed});
    engine.activeScene().CreateObject("Hero")->AddComponent<Walker>();
    Input& in = Input::Of(engine);
    // Has to come before the first frame, so that script frame 0 meets engine frame 0.
    in.Play(script);
    while (!in.playbackFinished()) engine.Frame(script.frameTime);
    return engine.WorldHash();
}

TEST(Replay, recorded_session_saved_and_played_back_gives_the_same_world_hash) {
    using T = InputEvent::Type;
    std::uint64_t live = 0;
    InputScript recorded;
    {
        Engine engine(EngineDesc{.seed = 42});
        engine.activeScene().CreateObject("Hero")->AddComponent<Walker>();
        Input& in = Input::Of(engine);
        // The same seed as the engine above: it is stored in the script, and PlayBack seeds its
        // engine from there.
        in.StartRecording(42);
        for (int f = 0; f < 120; ++f) {
            // Events are fed ahead of frame f, so D is held from frame 3 through 39. The releases
            // are as much part of the session as the presses.
            if (f == 3) in.Feed(InputEvent::Key(KeyCode::D, true));
            if (f == 40) in.Feed(InputEvent::Key(KeyCode::D, false));
            if (f == 20 || f == 70) in.Feed(InputEvent::Key(KeyCode::Space, true));
            if (f == 22 || f == 71) in.Feed(InputEvent::Key(KeyCode::Space, false));
            // Never released, so the object keeps walking along z until the last frame.
            if (f == 50) in.Feed(InputEvent::PadStick(GamepadAxis::LeftY, 0.8f));
            if (f == 90) in.Feed(InputEvent::Touch(T::TouchDown, 1, {300, 200}));
            if (f == 95) in.Feed(InputEvent::Touch(T::TouchUp, 1, {310, 200}));
            engine.Frame(1.0f / 60.0f);
        }
        // Taken before the engine goes out of scope and after all 120 frames.
        live = engine.WorldHash();
        recorded = in.StopRecording();
    }
    // The length counts frames to the end, not just to the last event at frame 95. The stick is
    // still pushed then, so a shorter playback would stop the walk early.
    EXPECT_EQ(recorded.length, 120);
    const auto file = std::filesystem::path(::testing::TempDir()) / "nb_replay.json";
    ASSERT_TRUE(recorded.Save(file));
    auto loaded = InputScript::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->seed, 42u);
    EXPECT_EQ(PlayBack(*loaded), live);

    // A different input gives a different world, so the check above means something.
    InputScript other = *loaded;
    // The first input fed was the D press at frame 3; without it the walk to the right is missing.
    other.frames.erase(other.frames.begin());
    EXPECT_NE(PlayBack(other), live);
}

}  // namespace
}  // namespace nb
