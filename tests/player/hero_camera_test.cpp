/*
 * Builds a hero with a camera rig, a main camera and usually the HUD prefab in a bare engine,
 * feeds raw input events, and checks where the camera lands and how the hero turns. Each fixture
 * test calls Build once, which ends with a first frame, then sends its events through Frame, which
 * queues them before stepping the engine. The stick decides the mode: held, the rig is in third or
 * first person; released, it falls back to orbit. Most position checks compare the camera with
 * Expected, the follow formula written out independently of the rig.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/game_constants.h"
#include "level/hud.h"
#include "level/level_types.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/input/input.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_types.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"
#include "player/hero_camera.h"
#include "player/hero_ctrl.h"

using namespace nb;

namespace {

using T = InputEvent::Type;
using CS = HeroCamera::CameraState;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kHeroLayer = 8;

// Where the HUD prefab puts the controls on a 1280 x 720 screen.
constexpr Vec2 kStick{190, 180};
constexpr Vec2 kPadSpot{800, 400};
constexpr Vec2 kCamButton{990, 645};
// Separate ids let the stick stay held while another finger drags the pad or taps the button, so
// the hero keeps moving and the rig stays out of orbit.
constexpr int kStickFinger = 1;
constexpr int kPadFinger = 2;
constexpr int kButtonFinger = 3;

// The hero (controller, body, capsule, head bone, camera rig), the main camera and the HUD
// prefab, driven only through touches on the HUD.
struct HeroCameraTest : ::testing::Test {
    // Declared first because the input reference below is initialised from it.
    Engine engine;
    Input& input = Input::Of(engine);
    HUD* hud = nullptr;
    GameObject* hero = nullptr;
    GameObject* head = nullptr;
    HeroCtrl* ctrl = nullptr;
    HeroCamera* rig = nullptr;
    Camera* camera = nullptr;

    // The game state is a global that outlives an engine, so it is set here instead of trusting
    // what an earlier test left. The type modules are registered before Build asks the prefab
    // library for the HUD.
    HeroCameraTest() {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        RegisterRenderTypes(engine.types());
        RegisterUiTypes(engine.types());
        RegisterTouchTypes(engine.types());
        RegisterMiniMapTypes(engine.types());
        RegisterLevelTypes(engine.types());
    }

    /// Builds the scene; `withHud` false leaves the HUD out entirely.
    void Build(bool withHud = true, Quat cameraStart = kIdentity) {
        Scene& s = engine.activeScene();
        if (withHud) {
            GameObject* prefab = PrefabLibrary::Of(engine).Get("prefabs/HUD");
            ASSERT_NE(prefab, nullptr);
            hud = Instantiate(*prefab)->GetComponent<HUD>();
        }
        GameObject* camObject = s.CreateObject("Main Camera");
        camObject->SetTag("MainCamera");
        // Must be set before the first frame, because the rig takes its starting angles from the
        // camera's rotation.
        camObject->transform().SetRotation(cameraStart);
        camera = camObject->AddComponent<Camera>();

        hero = s.CreateObject("Hero");
        hero->SetTag("Player");
        hero->SetLayer(kHeroLayer);
        auto* body = hero->AddComponent<Rigidbody>();
        // Kinematic, so gravity and contacts do not move him and he stays exactly where a test
        // puts him.
        body->SetIsKinematic(true);
        hero->AddComponent<CapsuleCollider>();
        // Nothing here hands the head to the rig. It sits two levels down, under the hips, and the
        // first test checks that the rig finds it by itself.
        GameObject* hips = s.CreateObject("hips", &hero->transform());
        head = s.CreateObject("head", &hips->transform());
        head->transform().SetLocalPosition({0, 1.7f, 0.1f});
        ctrl = hero->AddComponent<HeroCtrl>();
        rig = hero->AddComponent<HeroCamera>();
        // Every layer but the hero's own, so that his capsule does not count as an obstacle
        // between him and the camera.
        rig->collisionLayers = LayerMask{~(1u << kHeroLayer)};
        Frame();
    }

    // All events of one call reach the same frame. A press and a move that must be seen one after
    // the other therefore need two calls.
    void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const auto& e : events) input.Feed(e);
        engine.Frame(kDt);
    }
    void Run(float seconds) {
        // The small margin absorbs rounding in the summed time: 0.5 s gives 30 frames, where a
        // bare comparison could slip in one more.
        for (float t = 0; t < seconds - 1e-4f; t += kDt) Frame();
    }
    /// Thumb on the stick, pushed fully forward (the hero "moves"), held until released.
    void HoldStickForward() {
        // The finger lands on the stick's centre and is pushed up a frame later, because the
        // deflection comes from the move and not from the touch itself.
        Frame({InputEvent::Touch(T::TouchDown, kStickFinger, kStick)});
        Frame({InputEvent::Touch(T::TouchMove, kStickFinger, kStick + Vec2(0, 130))});
    }
    void ReleaseStick() { Frame({InputEvent::Touch(T::TouchUp, kStickFinger, kStick + Vec2(0, 130))}); }
    // Takes two frames, press and lift, so checks after it see the rig once the whole tap is over.
    void TapCameraButton() {
        Frame({InputEvent::Touch(T::TouchDown, kButtonFinger, kCamButton)});
        Frame({InputEvent::Touch(T::TouchUp, kButtonFinger, kCamButton)});
    }
    /// A finger drag across the camera pad, `step` pixels per frame for `frames` frames.
    void DragPad(Vec2 step, int frames) {
        // Uses frames + 2 frames in all. The touch and the lift add no movement, so the drag
        // totals step * frames: ten steps of 10 make 100 pixels.
        Vec2 at = kPadSpot;
        Frame({InputEvent::Touch(T::TouchDown, kPadFinger, at)});
        for (int i = 0; i < frames; ++i) {
            at += step;
            Frame({InputEvent::Touch(T::TouchMove, kPadFinger, at)});
        }
        Frame({InputEvent::Touch(T::TouchUp, kPadFinger, at)});
    }

    Transform& cam() { return camera->transform(); }
    float Yaw(const Transform& t) { return EulerAngles(t.rotation()).y; }
    /// Where the rig puts the camera for a hero position, rotation and distance.
    Vec3 Expected(const Vec3& heroPos, const Quat& r, float dist) {
        // The inner minus turns into a lift: with the hero at the origin, no rotation, height 2
        // and distance 5 this gives (0, 1.667, -5).
        return heroPos - (r * Vec::forward * dist + Vec3(0, -rig->heroHeight / 1.2f, 0));
    }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Takes the shorter way round, so 359 and 1 are 2 degrees apart. Yaws need this because equal
// directions can read as numbers a full turn apart.
float AngleDiff(float a, float b) {
    return std::fabs(DeltaAngle(a, b));
}

TEST(HeroCameraClamp, clamp_angle_wraps_once_then_clamps) {
    struct Case {
        float angle, min, max, want;
    };
    // One turn at most is added or taken away, and only beyond 360 either way. So -370 becomes
    // -10, -360 is left alone and clamps to -50, and -725 becomes -365, which the wide limits let
    // through instead of wrapping again to -5.
    const Case cases[] = {{-370, -50, 60, -10},   {400, -50, 60, 40}, {100, -50, 60, 60},
                          {-80, -50, 60, -50},    {20, -50, 60, 20},  {-360, -50, 60, -50},
                          {-725, -400, 400, -365}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HeroCamera::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(HeroCameraTest, follows_the_hero_from_behind_and_turns_him_to_its_yaw) {
    // The camera's starting angles seed the rig crosswise: its pitch becomes the yaw and its
    // yaw the pitch.
    Build(true, Euler(10, 30, 0));
    EXPECT_FLOAT_EQ(rig->xAngl, 10);
    EXPECT_FLOAT_EQ(rig->yAngl, 30);
    EXPECT_FALSE(input.cursorVisible()) << "the rig hides the pointer";
    EXPECT_EQ(rig->headBone.Get(), head);

    HoldStickForward();
    ASSERT_GT(ctrl->v, 0.9f);
    // Pitch 30 and yaw 10, the crossed angles from above.
    const Quat r = Euler(30, 10, 0);
    for (const Vec3& p : {Vec3(0, 0, 0), Vec3(12, 0.5f, -3), Vec3(-4, 2, 40)}) {
        hero->transform().SetPosition(p);
        // A single frame after each jump in position must be enough: the follow has no lag when
        // nothing is in the way.
        Frame();
        SCOPED_TRACE(p.x);
        EXPECT_EQ(rig->camState, CS::ThirdPerson);
        ExpectNear(cam().position(), Expected(p, r, rig->heroDistance));
        EXPECT_LT(Angle(cam().rotation(), r), 0.01f);
        EXPECT_LT(AngleDiff(Yaw(hero->transform()), 10), 0.01f) << "the hero faces the camera's way";
    }
}

TEST_F(HeroCameraTest, a_wall_pulls_the_camera_in_at_once_and_it_eases_back_out) {
    Build();
    HoldStickForward();
    ExpectNear(cam().position(), Vec3(0, 2 / 1.2f, -5));

    // A wall between the hero and the camera's place (front face at z = -2.4). The obstacle
    // line runs from the look point (0, 2, 0) to 1 below and 1 forward of the wanted place.
    GameObject* wall = engine.activeScene().CreateObject("Wall");
    wall->transform().SetPosition({0, 0, -2.5f});
    wall->AddComponent<BoxCollider>()->SetSize({20, 20, 0.2f});
    Frame();
    const Vec3 look(0, 2, 0), end(0, 2 / 1.2f - 1, -4);
    // The line runs from z 0 to z -4 and meets the face at -2.4, which is 0.6 of the way, at (0,
    // 1.2, -2.4). That is about 2.53 from the look point, and the rig stops offsetFromWall short
    // of it.
    const Vec3 hit = look + (end - look) * (2.4f / 4.0f);
    const float pulled = Distance(look, hit) - rig->offsetFromWall;
    EXPECT_NEAR(rig->curDist, pulled, 1e-3f) << "pulled in within one frame";
    ExpectNear(cam().position(), Expected({0, 0, 0}, kIdentity, pulled));
    Run(0.5f);
    EXPECT_NEAR(rig->curDist, pulled, 1e-3f) << "held in while the wall stands";

    wall->SetActive(false);
    float last = rig->curDist;
    Frame();
    EXPECT_NEAR(rig->curDist, Lerp(last, 5, kDt * rig->zoomDampening), 1e-4f) << "eases out at zoomDampening";
    // The distance must grow on each of these frames and still be short of 4.7 after them, which
    // rules out both a stall and a jump back to 5.
    for (int i = 0; i < 20; ++i) {
        last = rig->curDist;
        Frame();
        EXPECT_GT(rig->curDist, last);
    }
    EXPECT_LT(rig->curDist, 4.7f) << "not a snap";
    Run(1.5f);
    EXPECT_NEAR(rig->curDist, 5, 0.01f);

    // Walls on layers outside collisionLayers do not push it.
    wall->SetLayer(kHeroLayer);
    // Switched on only after the layer has changed, so no frame sees the wall on a layer that
    // counts.
    wall->SetActive(true);
    Frame();
    EXPECT_NEAR(rig->curDist, 5, 0.01f);
}

TEST_F(HeroCameraTest, camera_button_toggles_third_and_first_person_and_does_nothing_in_orbit) {
    Build();
    HoldStickForward();
    ASSERT_EQ(rig->camState, CS::ThirdPerson);

    TapCameraButton();
    EXPECT_EQ(rig->camState, CS::FirstPerson);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
    // At the head: 0.15 in front of it and heroHeight / 4 above, looking the rig's way.
    ExpectNear(cam().position(), head->transform().position() + Vec3(0, 0.5f, 0.15f), 1e-3f);

    TapCameraButton();
    EXPECT_EQ(rig->camState, CS::ThirdPerson);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
    // Back behind the hero at the third-person distance it had before first person.
    EXPECT_FLOAT_EQ(rig->desDist, rig->heroDistance);
    // Uses the current distance, since it may still be easing out right after the switch. The
    // check after two more seconds asks for the full one.
    ExpectNear(cam().position(), Expected({0, 0, 0}, kIdentity, rig->curDist));
    Run(2.0f);
    EXPECT_NEAR(rig->curDist, rig->heroDistance, 0.01f) << "the follow distance comes back for good";
    ExpectNear(cam().position(), Expected({0, 0, 0}, kIdentity, rig->heroDistance), 0.01f);

    // Standing still drops into orbit, even from first person; the button is ignored there.
    TapCameraButton();
    ASSERT_EQ(rig->camState, CS::FirstPerson);
    ReleaseStick();
    Frame();
    EXPECT_EQ(rig->camState, CS::Orbit);
    EXPECT_FALSE(ctrl->canRotate);
    // A known value, so that a wrong switch to first person would show up as 80.
    camera->fieldOfView = 70;
    TapCameraButton();
    EXPECT_EQ(rig->camState, CS::Orbit);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);

    // Moving again returns to third person (not first), and the hero may turn again.
    HoldStickForward();
    EXPECT_EQ(rig->camState, CS::ThirdPerson);
    EXPECT_TRUE(ctrl->canRotate);
}

TEST_F(HeroCameraTest, mode_keys_switch_modes_and_the_attack_keys_leave_the_camera_alone) {
    Build();
    HoldStickForward();
    // The rows run in order on one rig, so an attack key must keep the mode set by the row before
    // it: Alpha1 stays in the first person that F1 chose.
    struct Case {
        KeyCode key;
        CS state;
        float fov;
    };
    // 1 and 2 punch and kick; they must not also jump the camera about.
    for (const Case& c : {Case{KeyCode::F1, CS::FirstPerson, 80}, Case{KeyCode::Alpha1, CS::FirstPerson, 60},
                          Case{KeyCode::F3, CS::ThirdPerson, 70}, Case{KeyCode::Alpha2, CS::ThirdPerson, 60},
                          Case{KeyCode::F2, CS::Orbit, 70}}) {
        SCOPED_TRACE(KeyName(c.key));
        // No mode uses 60, so a key that leaves the camera alone is recognised by finding it
        // unchanged.
        camera->fieldOfView = 60;
        Frame({InputEvent::Key(c.key, true)});
        EXPECT_EQ(rig->camState, c.state);
        EXPECT_FLOAT_EQ(camera->fieldOfView, c.fov);
        Frame({InputEvent::Key(c.key, false)});
    }
    // Values outside the modes do nothing.
    rig->ChangeGameControls(static_cast<CS>(7));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
}

TEST_F(HeroCameraTest, dragging_the_pad_turns_the_camera_and_the_moving_hero) {
    Build();
    HoldStickForward();
    const float perPixel = hud->touchPad->sensitivity * rig->xSpeed * 0.02f;  // degrees per pixel of drag

    DragPad({10, 0}, 10);
    EXPECT_NEAR(rig->xAngl, 100 * perPixel, 1e-3f);
    EXPECT_LT(AngleDiff(Yaw(cam()), 100 * perPixel), 0.01f);
    EXPECT_LT(AngleDiff(Yaw(hero->transform()), 100 * perPixel), 0.01f);
    ExpectNear(cam().position(), Expected({0, 0, 0}, Euler(0, 100 * perPixel, 0), 5));

    // Dragging up raises the view (pitch goes negative), clamped at minAngleY.
    DragPad({0, 5}, 6);
    Frame();
    EXPECT_NEAR(rig->yAngl, -30 * perPixel, 1e-3f);
    // Euler angles read back in the range 0 to 360, so a pitch of -p appears as 360 - p.
    EXPECT_NEAR(EulerAngles(cam().rotation()).x, 360 - 30 * perPixel, 0.01f);
    // 400 pixels, meant to ask for far more than the limit allows.
    DragPad({0, 40}, 10);
    Frame();
    EXPECT_NEAR(EulerAngles(cam().rotation()).x, 360 + static_cast<float>(rig->minAngleY), 0.01f);
    // The pitch sits at its lower limit now, so the same upward drag can only move it away from
    // there if the direction is really reversed.
    rig->invertMouseY = true;
    DragPad({0, 5}, 6);
    Frame();
    EXPECT_GT(rig->yAngl, static_cast<float>(rig->minAngleY)) << "inverted: dragging up lowers the view";
}

TEST_F(HeroCameraTest, in_orbit_the_pad_turns_only_the_camera_until_the_hero_moves) {
    Build();
    Frame();
    ASSERT_EQ(rig->camState, CS::Orbit);
    const float before = Yaw(hero->transform());
    DragPad({10, 0}, 9);
    const float camYaw = Yaw(cam());
    EXPECT_GT(AngleDiff(camYaw, before), 10);
    EXPECT_LT(AngleDiff(Yaw(hero->transform()), before), 0.01f) << "the player looks around the hero";

    HoldStickForward();
    EXPECT_EQ(rig->camState, CS::ThirdPerson);
    EXPECT_LT(AngleDiff(Yaw(hero->transform()), camYaw), 0.01f) << "he swings round to the camera's way";
}

// The orbit pitch reads the same look drag as third person: a finger on the pad, or the mouse
// while the game hides the pointer.
TEST_F(HeroCameraTest, in_orbit_a_pad_drag_or_mouse_motion_pitches_the_camera) {
    // The fixture is passed in as an argument, so the lambdas in the table need no capture to
    // drive it.
    struct Case {
        const char* name;
        std::function<void(HeroCameraTest&)> dragUp;
    };
    const Case cases[] = {
        {"finger on the pad",
         [](HeroCameraTest& t) {
             t.DragPad({0, 5}, 6);
         }},
        {"mouse, pointer hidden",
         [](HeroCameraTest& t) {
             Vec2 at{640, 360};
             // Gives the pointer a known place first; the six moves after it add up to 120 pixels
             // upward.
             t.Frame({InputEvent::Mouse(T::MouseMove, 0, at)});
             for (int i = 0; i < 6; ++i) {
                 at += Vec2(0, 20);
                 t.Frame({InputEvent::Mouse(T::MouseMove, 0, at)});
             }
         }},
    };
    Build();
    Frame();
    ASSERT_EQ(rig->camState, CS::Orbit);
    // Both ways run on the same rig, the second starting from the pitch the first one left, so the
    // start values are read anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = rig->yAngl;
        // Brings the pitch into a signed range: 350 becomes -10, so smaller means higher even
        // across zero.
        const float pitchBefore = DeltaAngle(0, EulerAngles(cam().rotation()).x);
        c.dragUp(*this);
        Frame();
        EXPECT_EQ(rig->camState, CS::Orbit);
        EXPECT_LT(rig->yAngl, before - 1) << "dragging up raises the view";
        EXPECT_LT(DeltaAngle(0, EulerAngles(cam().rotation()).x), pitchBefore - 1) << "the camera pitched";
    }
}

TEST_F(HeroCameraTest, a_guard_locked_on_turns_the_hero_toward_him) {
    Build();
    HoldStickForward();
    GameObject* guard = engine.activeScene().CreateObject("Guard");
    guard->transform().SetPosition({5, 0, 0});
    ctrl->ememyForTarget = guard;
    // The drag turns the camera while the guard, at +x, lies at yaw 90. The hero must hold 90 and
    // ignore the camera until the lock is cleared.
    DragPad({10, 0}, 5);
    EXPECT_LT(AngleDiff(Yaw(hero->transform()), 90), 0.01f);
    ctrl->ememyForTarget = nullptr;
    Frame();
    EXPECT_LT(AngleDiff(Yaw(hero->transform()), rig->xAngl), 0.01f);
}

TEST_F(HeroCameraTest, without_a_hud_the_camera_still_follows) {
    // Opened before Build, so lines logged during set-up count too.
    LogCapture cap;
    Build(false);
    Run(0.2f);
    EXPECT_EQ(rig->camState, CS::Orbit) << "no stick: the hero stands still";
    hero->transform().SetPosition({3, 0, 7});
    Frame();
    ExpectNear(cam().position(), Expected({3, 0, 7}, kIdentity, 5));
    EXPECT_FALSE(cap.Contains("HeroCamera")) << "nothing of the rig's own was abandoned";
}

TEST_F(HeroCameraTest, a_removed_drag_pad_reads_as_no_look_input) {
    Build();
    HoldStickForward();
    LogCapture cap;
    engine.Destroy(&hud->touchPad->gameObject());
    // One frame passes between the removal and the drag, so the rig meets the drag without its
    // pad.
    Frame();
    DragPad({10, 0}, 5);
    EXPECT_FLOAT_EQ(rig->xAngl, 0);
    hero->transform().SetPosition({-2, 0, 1});
    Frame();
    ExpectNear(cam().position(), Expected({-2, 0, 1}, kIdentity, 5));
    EXPECT_FALSE(cap.Contains("HeroCamera"));
}

TEST_F(HeroCameraTest, a_hero_without_a_camera_object_is_logged_once_and_keeps_running) {
    LogCapture cap;
    Build();
    engine.Destroy(&camera->gameObject());
    // Twelve frames without a camera, yet a single log line: the rig must not report it again each
    // frame.
    Run(0.2f);
    EXPECT_EQ(cap.Count("HeroCamera"), 1);
    hero->transform().SetPosition({1, 0, 1});
    EXPECT_NO_THROW(Run(0.1f));
}

}  // namespace
