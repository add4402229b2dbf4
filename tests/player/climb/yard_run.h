#pragma once
// The training yard loaded through the real start-up path and played at a fixed 1/60 s step
// with desktop keys, which drive the same touch controls a finger would. The scenario places
// the hero once before play; from then on only keys and camera-pad drags move him.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "game_setup.h"
#include "level/hud.h"
#include "platform/anim/animator.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/rect_transform.h"
#include "player/hero_ctrl.h"
#include "player/training_yard.h"

namespace climbtest {

using nb::KeyCode;
using nb::Vec2;
using nb::Vec3;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kPadFinger = 7;

class YardRun : public ::testing::Test {
  public:
    yard_test::YardStores stores;
    std::unique_ptr<nb::Engine> engine;
    HeroCtrl* hero = nullptr;
    HUD* hud = nullptr;

    void SetUp() override {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        engine = yard_test::OpenTrainingYard(stores.Next());
        ASSERT_TRUE(engine);
        hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override { engine.reset(); }

    /// Puts the hero at his start before play; the camera settles behind him.
    void Place(Vec3 p, float yaw = 0) {
        hero->transform().SetPositionAndRotation(p, nb::Euler(0, yaw, 0));
        Run(0.3f);
    }
    void Key(KeyCode k, bool down) { nb::Input::Of(*engine).Feed(nb::InputEvent::Key(k, down)); }
    /// A key pressed for one frame.
    void Tap(KeyCode k) {
        Key(k, true);
        Frame();
        Key(k, false);
    }
    void Frame() { engine->Frame(kDt); }
    /// Runs `seconds` of frames; `each` runs after every frame and may end the run early by
    /// returning true.
    void Run(float seconds, const std::function<bool()>& each = {}) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (each && each()) return;
        }
    }
    /// A finger drag across the camera pad, `step` pixels per frame (y up) for `frames` frames.
    void DragPad(Vec2 step, int frames) {
        const auto corners = hud->touchPad->GetComponent<nb::RectTransform>()->ScreenCorners();
        Vec2 at = (corners[0] + corners[2]) * 0.5f;
        nb::Input& input = nb::Input::Of(*engine);
        using T = nb::InputEvent::Type;
        input.Feed(nb::InputEvent::Touch(T::TouchDown, kPadFinger, at));
        Frame();
        for (int i = 0; i < frames; ++i) {
            at += step;
            input.Feed(nb::InputEvent::Touch(T::TouchMove, kPadFinger, at));
            Frame();
        }
        input.Feed(nb::InputEvent::Touch(T::TouchUp, kPadFinger, at));
        Frame();
    }

    Vec3 Position() const { return hero->transform().position(); }
    float Yaw() const { return hero->transform().eulerAngles().y; }
    bool Kinematic() const { return hero->rb->isKinematic(); }
    std::string CurName() const { return hero->curT ? hero->curT->gameObject().name() : std::string(); }
};

}  // namespace climbtest
