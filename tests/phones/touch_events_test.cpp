// Real SDL finger events (SDL_FINGERDOWN/MOTION/UP pushed into SDL's queue, read by the
// window like a phone's) on the level's HUD: stick, camera pad and a button held together,
// finger ids that come back for a new touch, a finger sliding off the screen edge, and a
// palm of five fingers. What counts is what the hero is told: the control struct.
#include <gtest/gtest.h>

#include <vector>

#include "phone_fixture.h"
#include "player/hero_controls.h"

using namespace nb;

namespace {

class TouchEvents : public test::PhoneLevel {
  protected:
    void SetUp() override {
        PhoneLevel::SetUp();
        if (IsSkipped()) return;
        source = std::make_unique<TouchControlSource>(*run.engine, hud->movementStick(), hud->cameraPad());
    }
    /// Centre of a HUD control, as SDL's normalised coordinates (origin top left).
    Vec2 At(const char* control, Vec2 offsetPixels = {0, 0}) {
        Transform* t = hud->transform().Find(std::string("ControlsLayer/") + control);
        EXPECT_NE(t, nullptr) << control;
        if (!t) return {0.5f, 0.5f};
        const auto c = t->gameObject().GetComponent<RectTransform>()->ScreenCorners();
        const Vec2 p = (c[0] + c[2]) * 0.5f + offsetPixels;
        const auto& in = Input::Of(*run.engine);
        return {p.x / static_cast<float>(in.screenWidth()),
                1.0f - p.y / static_cast<float>(in.screenHeight())};
    }
    void Finger(Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x;
        e.tfinger.y = at.y;
        e.tfinger.pressure = 1;
        test::Push(e);
    }
    /// One frame, then what the hero's controls read in it.
    HeroControls Step() {
        run.Frame();
        HeroControls c;
        source->Fill(c, test::kPhoneDt);
        return c;
    }
    static bool AnyHeld(const HeroControls& c) {
        for (const auto& b : HeroControls::Buttons())
            if ((c.*(b.button)).held) return true;
        return false;
    }

    std::unique_ptr<TouchControlSource> source;
};

TEST_F(TouchEvents, stick_pad_and_a_button_held_together) {
    Finger(SDL_FINGERDOWN, 101, At("MoveStick"));
    Finger(SDL_FINGERDOWN, 102, At("CameraPad", {0, -40}));
    Finger(SDL_FINGERDOWN, 103, At("PunchButton"));
    Step();
    Finger(SDL_FINGERMOTION, 101, At("MoveStick", {0, 60}));  // push forward
    HeroControls c;
    float looked = 0;
    for (int i = 1; i <= 10; ++i) {
        Finger(SDL_FINGERMOTION, 102, At("CameraPad", {6.0f * static_cast<float>(i), -40}));
        c = Step();
        looked += c.look.x;
        EXPECT_TRUE(c.punch.held) << i;
        EXPECT_GT(c.move.y, 0.5f) << i;
    }
    EXPECT_GT(looked, 0) << "the pad turned the camera while the stick and the button were held";
    EXPECT_LT(std::abs(c.move.x), 0.2f);

    // Lifting the button leaves the stick and pad to their fingers.
    Finger(SDL_FINGERUP, 103, At("PunchButton"));
    c = Step();
    EXPECT_FALSE(c.punch.held);
    EXPECT_GT(c.move.y, 0.5f);
    Finger(SDL_FINGERUP, 101, At("MoveStick", {0, 60}));
    Finger(SDL_FINGERUP, 102, At("CameraPad"));
    c = Step();
    EXPECT_EQ(c.move, Vec2(0, 0));
    EXPECT_FALSE(AnyHeld(c));
}

TEST_F(TouchEvents, a_finger_id_that_comes_back_is_a_new_touch) {
    Finger(SDL_FINGERDOWN, 7, At("MoveStick"));
    Finger(SDL_FINGERMOTION, 7, At("MoveStick", {60, 0}));
    EXPECT_GT(Step().move.x, 0.5f);
    Finger(SDL_FINGERUP, 7, At("MoveStick", {60, 0}));
    Step();
    // The same id, now on a button: the stick is let go and the button goes down once.
    Finger(SDL_FINGERDOWN, 7, At("PunchButton"));
    HeroControls c = Step();
    EXPECT_TRUE(c.punch.down);
    EXPECT_EQ(c.move, Vec2(0, 0));
    c = Step();
    EXPECT_FALSE(c.punch.down);
    EXPECT_TRUE(c.punch.held);
    // Lifted and put down elsewhere within one frame (a fast thumb): the button is let go
    // in that frame and the stick takes the new touch in the next.
    Finger(SDL_FINGERUP, 7, At("PunchButton"));
    Finger(SDL_FINGERDOWN, 7, At("MoveStick", {-60, 0}));
    c = Step();
    EXPECT_FALSE(c.punch.held) << "the lift was lost: the button would stay held";
    c = Step();
    EXPECT_FALSE(c.punch.held);
    EXPECT_LT(c.move.x, -0.3f);
}

TEST_F(TouchEvents, a_finger_sliding_off_the_screen_edge_lets_go_cleanly) {
    // The stick's finger slides off the left edge, the button's off the bottom; SDL clamps
    // them to the edge and ends them there.
    Finger(SDL_FINGERDOWN, 1, At("MoveStick"));
    Finger(SDL_FINGERDOWN, 2, At("JumpButton"));
    Step();
    const Vec2 stick = At("MoveStick"), jump = At("JumpButton");
    for (float t : {0.5f, 0.2f, 0.0f}) {
        Finger(SDL_FINGERMOTION, 1, {stick.x * t, stick.y});
        Finger(SDL_FINGERMOTION, 2, {jump.x, jump.y + (1.0f - jump.y) * (1.0f - t)});
        EXPECT_LT(Step().move.x, 0.0f);
    }
    Finger(SDL_FINGERUP, 1, {0.0f, stick.y});
    Finger(SDL_FINGERUP, 2, {jump.x, 1.0f});
    HeroControls c = Step();
    EXPECT_EQ(c.move, Vec2(0, 0));
    EXPECT_FALSE(AnyHeld(c));
    // Nothing is stuck: the next tap on the button works.
    Finger(SDL_FINGERDOWN, 3, At("JumpButton"));
    EXPECT_TRUE(Step().jump.down);
    Finger(SDL_FINGERUP, 3, At("JumpButton"));
    EXPECT_FALSE(Step().jump.held);
}

TEST_F(TouchEvents, a_palm_of_five_fingers_steers_only_by_the_first_and_leaves_nothing_held) {
    // The first finger on the stick steers; the rest of the hand lands around and on it.
    Finger(SDL_FINGERDOWN, 20, At("MoveStick", {0, 40}));
    const std::vector<Vec2> palm = {At("MoveStick", {-50, -30}), At("MoveStick", {50, -30}),
                                    At("MoveStick", {-20, -70}), At("MoveStick", {90, 80})};
    for (std::size_t i = 0; i < palm.size(); ++i)
        Finger(SDL_FINGERDOWN, 21 + static_cast<SDL_FingerID>(i), palm[i]);
    HeroControls c = Step();
    EXPECT_GT(c.move.y, 0.2f) << "the first finger's push forward";
    EXPECT_LT(std::abs(c.move.x), 0.2f);
    for (std::size_t i = 0; i < palm.size(); ++i)
        Finger(SDL_FINGERMOTION, 21 + static_cast<SDL_FingerID>(i), palm[i] + Vec2(0.05f, 0));
    c = Step();
    EXPECT_LT(std::abs(c.move.x), 0.2f) << "the other fingers do not steer";
    // The hand lifts in any order.
    Finger(SDL_FINGERUP, 23, palm[2]);
    Finger(SDL_FINGERUP, 20, At("MoveStick", {0, 40}));
    Finger(SDL_FINGERUP, 21, palm[0]);
    Finger(SDL_FINGERUP, 24, palm[3]);
    Finger(SDL_FINGERUP, 22, palm[1]);
    c = Step();
    EXPECT_EQ(c.move, Vec2(0, 0));
    EXPECT_FALSE(AnyHeld(c));
    Step();  // lifted touches are listed (as ended) for the frame they end in
    EXPECT_TRUE(Input::Of(*run.engine).touches().empty());
}

}  // namespace
