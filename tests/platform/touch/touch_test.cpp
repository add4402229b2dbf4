/*
 * Drives an on-screen stick, a look pad and named buttons with synthetic input events, and reads
 * back what game code would see. The fixture builds the layout, and its Frame() queues events on
 * Input and then steps the engine once, so state is checked between steps and a press or release
 * edge lasts for one of them. TouchControls answers queries by control name whichever device
 * caused them, while the stick and pad are also read directly. The last test needs no layout and
 * checks how bindings are loaded from JSON files.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/kits/touch/touch_button.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace nb {
namespace {

using T = InputEvent::Type;

// The HUD's controls layer at the reference resolution: stick bottom left (centre 200, 200,
// radius 100), pad over the right half, Jump and Punch buttons on top of the pad.
class TouchFixture : public ::testing::Test {
  protected:
    // Must stay ahead of the input and kit references, which are initialised from it.
    Engine engine;
    Input& input = Input::Of(engine);
    // Set in SetUp; the scene owns the objects that both components belong to.
    TouchStick* stick = nullptr;
    TouchPad* pad = nullptr;
    TouchControls& kit = TouchControls::Of(engine);

    void SetUp() override {
        Scene& s = engine.activeScene();
        GameObject* canvas = s.CreateObject("HUD");
        canvas->AddComponent<Canvas>();
        // With equal anchors, size is the widget's full size and pos its centre, as the pivot is
        // in the middle. With anchors apart, size is added to the span between them, so the pad's
        // zero size fills the right half exactly.
        const auto place = [&](GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
            auto* rt = go->GetComponent<RectTransform>();
            rt->anchorMin = anchorMin;
            rt->anchorMax = anchorMax;
            rt->pivot = {0.5f, 0.5f};
            rt->anchoredPosition = pos;
            rt->sizeDelta = size;
        };
        // Created before the stick and the buttons so that they are later siblings and lie on top
        // of it; a touch where they overlap then goes to the button and not to the pad.
        GameObject* padGo = s.CreateObject("TouchPad", &canvas->transform());
        pad = padGo->AddComponent<TouchPad>();
        // At a sensitivity of 1 the pad's value equals the drag distance, which lets the tests
        // compare it with raw coordinates.
        pad->sensitivity = 1;
        place(padGo, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
        GameObject* stickGo = s.CreateObject("Stick", &canvas->transform());
        stick = stickGo->AddComponent<TouchStick>();
        place(stickGo, {0, 0}, {0, 0}, {200, 200}, {200, 200});
        // At 120 wide, Jump spans x 1090 to 1210 and Punch 940 to 1060, so a touch at either
        // centre can reach only one of them.
        for (auto [name, x] : {std::pair{"Jump", 1150.0f}, std::pair{"Punch", 1000.0f}}) {
            GameObject* b = s.CreateObject(std::string(name) + "Button", &canvas->transform());
            b->AddComponent<TouchButton>()->buttonName = name;
            place(b, {0, 0}, {0, 0}, {x, 150}, {120, 120});
        }
    }
    // Events fed together are seen within the same engine frame. Calling it without events
    // advances time while fingers and keys stay as they were.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) input.Feed(e);
        engine.Frame(1.0f / 60.0f);
    }
};

TEST_F(TouchFixture, stick_reports_axes_for_a_table_of_touch_positions_and_returns_to_zero_on_release) {
    struct Case {
        Vec2 touch;
        float h, v;
    };
    const float d = 0.70710678f;
    // Offsets are divided by the radius of 100 and rescaled past a dead zone of 0.08. A touch at y
    // = 150 is 0.5 back and reads (0.5 - 0.08) / 0.92, about 0.457, while x = 203 is only 0.03 off
    // centre and reads 0. The diagonal point is 70.7 along both axes, which puts it right on the
    // rim.
    const Case cases[] = {
        {{200, 200}, 0, 0},                        // centre
        {{300, 200}, 1, 0},                        // right edge
        {{100, 200}, -1, 0},                       // left edge
        {{200, 300}, 0, 1},                        // forward
        {{200, 150}, 0, -(0.5f - 0.08f) / 0.92f},  // half back, past the dead zone
        {{270.710678f, 270.710678f}, d, d},
        {{600, 200}, 1, 0},  // dragged far out: clamped to the rim
        {{203, 200}, 0, 0},  // inside the dead zone
    };
    // The stick belongs to the finger that lands on it, so finger 5 goes down once and each row
    // only moves it, even to x = 600, far outside the stick's rectangle.
    Frame({InputEvent::Touch(T::TouchDown, 5, {200, 200})});
    for (const Case& c : cases) {
        Frame({InputEvent::Touch(T::TouchMove, 5, c.touch)});
        SCOPED_TRACE(std::to_string(c.touch.x) + "," + std::to_string(c.touch.y));
        EXPECT_NEAR(stick->GetAxis("Horizontal"), c.h, 1e-3f);
        EXPECT_NEAR(stick->GetAxis("Vertical"), c.v, 1e-3f);
        EXPECT_NEAR(kit.GetAxis("Horizontal"), c.h, 1e-3f);
    }
    // Leaves the stick well off centre, so the zeros after the release cannot be left over from
    // the last row, which was inside the dead zone.
    Frame({InputEvent::Touch(T::TouchMove, 5, {300, 300})});
    EXPECT_GT(stick->GetAxis("Vertical"), 0.5f);
    Frame({InputEvent::Touch(T::TouchUp, 5, {300, 300})});
    // Exact equality: the axis drops to zero in the release frame instead of easing back.
    EXPECT_EQ(stick->GetAxis("Horizontal"), 0);
    EXPECT_EQ(stick->GetAxis("Vertical"), 0);
    EXPECT_FALSE(stick->held());
}

TEST_F(TouchFixture, virtual_button_is_down_for_exactly_one_frame_and_held_while_pressed) {
    Frame({InputEvent::Touch(T::TouchDown, 1, {1150, 150})});
    EXPECT_TRUE(kit.GetButtonDown("Jump"));
    EXPECT_TRUE(kit.GetButton("Jump"));
    EXPECT_FALSE(kit.GetButtonDown("Punch"));
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_FALSE(kit.GetButtonDown("Jump"));
        EXPECT_TRUE(kit.GetButton("Jump"));
    }
    // The release has an edge of its own: GetButtonUp is true in this frame only, while GetButton
    // is already false.
    Frame({InputEvent::Touch(T::TouchUp, 1, {1150, 150})});
    EXPECT_FALSE(kit.GetButton("Jump"));
    EXPECT_TRUE(kit.GetButtonUp("Jump"));
    Frame();
    EXPECT_FALSE(kit.GetButtonUp("Jump"));

    // A tap shorter than a frame still reads as one press.
    Frame({InputEvent::Touch(T::TouchDown, 2, {1000, 150}), InputEvent::Touch(T::TouchUp, 2, {1000, 150})});
    // The finger is gone again by the time this is read, yet the press must be reported, or quick
    // taps would be lost at low frame rates.
    EXPECT_TRUE(kit.GetButtonDown("Punch"));
    Frame();
    EXPECT_FALSE(kit.GetButtonDown("Punch"));
    EXPECT_FALSE(kit.GetButton("Punch"));
}

TEST_F(TouchFixture, stick_pad_and_buttons_work_with_several_fingers_at_once) {
    // Three fingers land in the same frame, on the stick, on a free part of the pad and on Jump.
    // The ids tell them apart from here on.
    Frame({InputEvent::Touch(T::TouchDown, 1, {200, 200}), InputEvent::Touch(T::TouchDown, 2, {800, 400}),
           InputEvent::Touch(T::TouchDown, 3, {1150, 150})});
    // Finger 2 goes from (800, 400) to (830, 390), so the pad should read 30 across and -10 up,
    // undisturbed by the stick's finger and by the new press on Punch.
    Frame({InputEvent::Touch(T::TouchMove, 1, {200, 300}), InputEvent::Touch(T::TouchMove, 2, {830, 390}),
           InputEvent::Touch(T::TouchDown, 4, {1000, 150})});
    EXPECT_NEAR(stick->GetAxis("Vertical"), 1, 1e-4f);
    EXPECT_NEAR(pad->horizontal(), 30, 1e-3f);
    EXPECT_NEAR(pad->vertical(), -10, 1e-3f);
    EXPECT_TRUE(kit.GetButton("Jump"));
    EXPECT_TRUE(kit.GetButtonDown("Punch"));
    // A second finger landing on the stick does not take it over.
    Frame({InputEvent::Touch(T::TouchDown, 6, {120, 200})});
    EXPECT_NEAR(stick->GetAxis("Vertical"), 1, 1e-4f);
    // The pad reads this frame's drag only.
    EXPECT_EQ(pad->value(), Vec2(0, 0));
    // Only finger 3 lifts, so Jump is released while finger 4 still holds Punch.
    Frame({InputEvent::Touch(T::TouchUp, 3, {1150, 150})});
    EXPECT_FALSE(kit.GetButton("Jump"));
    EXPECT_TRUE(kit.GetButton("Punch"));
}

TEST_F(TouchFixture, keyboard_mouse_and_gamepad_drive_the_same_named_controls) {
    Frame({InputEvent::Key(KeyCode::Space, true), InputEvent::Key(KeyCode::D, true)});
    EXPECT_TRUE(kit.GetButtonDown("Jump"));
    EXPECT_EQ(stick->GetAxis("Horizontal"), 1);
    Frame();
    EXPECT_FALSE(kit.GetButtonDown("Jump"));
    EXPECT_TRUE(kit.GetButton("Jump"));
    // Keys are released and the gamepad takes over in the same frame, so a control must not stay
    // stuck on the old device. The gamepad's -0.6 comes through as it is; the touch dead zone
    // would have made it about -0.565.
    Frame({InputEvent::Key(KeyCode::Space, false), InputEvent::Key(KeyCode::D, false),
           InputEvent::Pad(GamepadButton::X, true), InputEvent::PadStick(GamepadAxis::LeftY, -0.6f)});
    EXPECT_TRUE(kit.GetButtonDown("Punch"));
    EXPECT_NEAR(stick->GetAxis("Vertical"), -0.6f, 1e-5f);
    EXPECT_EQ(stick->GetAxis("Horizontal"), 0);

    // Mouse look feeds the pad while the game hides the pointer.
    Frame({InputEvent::Mouse(T::MouseMove, 0, {600, 300})});
    // The pointer moves by 20 while it is visible, and the pad must not react.
    Frame({InputEvent::Mouse(T::MouseMove, 0, {620, 300})});
    EXPECT_EQ(pad->horizontal(), 0);
    // Once the pointer is hidden, the next move from 620 to 640 counts: 20 times the mouse
    // sensitivity.
    input.SetCursorVisible(false);
    Frame({InputEvent::Mouse(T::MouseMove, 0, {640, 300})});
    EXPECT_NEAR(pad->horizontal(), 20 * kit.bindings().mouseSensitivity, 1e-4f);

    // A mouse click on a UI widget is a press of that widget, not of the mouse binding.
    input.SetCursorVisible(true);
    // Lets go of Punch first, so that the check after the click cannot see the gamepad's press.
    Frame({InputEvent::Pad(GamepadButton::X, false)});
    Frame({InputEvent::Mouse(T::MouseDown, 0, {1150, 150})});
    EXPECT_TRUE(kit.GetButtonDown("Jump"));
    EXPECT_FALSE(kit.GetButtonDown("Punch"));
}

TEST_F(TouchFixture, button_made_non_interactable_takes_no_presses) {
    // The fixture named the object by adding "Button" to the control's name.
    GameObject* jump = engine.activeScene().Find("JumpButton");
    // The Button sits on the same object as the TouchButton, and switching off its interactable
    // flag must block the touch control as well.
    jump->AddComponent<Button>()->interactable = false;
    Frame({InputEvent::Touch(T::TouchDown, 1, {1150, 150})});
    EXPECT_FALSE(kit.GetButtonDown("Jump"));
    jump->SetActive(false);
    // The finger has to lift before it can land again, so that the inactive button is tried with a
    // fresh press.
    Frame({InputEvent::Touch(T::TouchUp, 1, {1150, 150})});
    Frame({InputEvent::Touch(T::TouchDown, 1, {1150, 150})});
    EXPECT_FALSE(kit.GetButton("Jump"));
}

TEST(TouchBindings, controls_file_is_read_and_a_broken_one_keeps_the_defaults) {
    Engine engine;
    auto& kit = TouchControls::Of(engine);
    // The shipped file names every control the game asks for.
    for (const char* name : {"Jump", "Punch", "Kick", "SelectWeapon", "Climb", "Throw", "CamControl"})
        EXPECT_TRUE(kit.bindings().buttons.contains(name)) << name;
    const auto dir = std::filesystem::path(::testing::TempDir());
    {
        // The temporary stream is closed at the end of its statement, so the file is complete on
        // disk before LoadBindings opens it.
        std::ofstream(dir / "nb_controls_ok.json") << R"({"buttons": {"Jump": {"keys": ["j"]}}})";
        std::ofstream(dir / "nb_controls_bad.json") << R"({"buttons": {"Jump": {"keys": ["hyper"]}}})";
    }
    ASSERT_TRUE(kit.LoadBindings(dir / "nb_controls_ok.json"));
    EXPECT_EQ(kit.bindings().buttons.at("Jump").keys, std::vector<KeyCode>{KeyCode::J});
    LogCapture cap;
    // "hyper" is not a known key name, so the load reports failure and logs the reason.
    EXPECT_FALSE(kit.LoadBindings(dir / "nb_controls_bad.json"));
    EXPECT_TRUE(cap.Contains("unknown key"));
    EXPECT_FALSE(kit.LoadBindings(dir / "nb_controls_missing.json"));
    // A failed load leaves the bindings in use alone. Here that is J from the earlier successful
    // load, after both a file with a bad key and a missing one.
    EXPECT_EQ(kit.bindings().buttons.at("Jump").keys, std::vector<KeyCode>{KeyCode::J});
}

}  // namespace
}  // namespace nb
