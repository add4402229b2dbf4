#pragma once
// The training yard with its combat range, headless at a fixed 1/60 s step, the hero driven
// by a scripted control track (the same struct the touch controls fill).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.h"
#include "game_setup.h"
#include "level/hud.h"
#include "platform/app/app.h"
#include "player/hero_controls.h"
#include "player/hero_ctrl.h"
#include "player/target_dummy.h"
#include "player/training_yard.h"

namespace combat {

constexpr float kDt = 1.0f / 60.0f;

class Yard : public ::testing::Test {
  protected:
    yard_test::YardStores stores;
    std::unique_ptr<nb::Engine> engine;
    HeroCtrl* hero = nullptr;
    HUD* hud = nullptr;
    /// Real seconds played since the last Restart.
    float time = 0;

    void SetUp() override { Restart(); }
    void TearDown() override { Shut(); }

    void Restart() {
        Shut();
        time = 0;
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::currentSword = sword;
        GameConstants::EnemyDiedByArrowCounter = 0;
        GameConstants::EnemyDiedBySurrikenCounter = 0;
        GameConstants::boostFactore = 0;
        engine = yard_test::OpenTrainingYard(stores.Next());
        ASSERT_TRUE(engine);
        hero = engine->FindWithTag("Player")->GetComponent<HeroCtrl>();
        hud = engine->FindWithTag("HUD")->GetComponent<HUD>();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hud, nullptr);
        // The hero takes his place on the range's mat, facing down the range.
        hero->transform().SetPositionAndRotation({-24, 0, 0}, nb::kIdentity);
        engine->Frame(kDt);
        Run(0.3f);
    }
    void Shut() {
        GameConstants::currentGameState = GameConstants::GameState::GamePlay;
        GameConstants::currentSword = 0;
        GameConstants::boostFactore = 0;
        engine.reset();
        hero = nullptr;
        hud = nullptr;
    }

    /// Plays frames for `seconds` of real time; `each` runs after every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int f = 0; f < frames; ++f) {
            engine->Frame(kDt);
            time += kDt;
            if (each) each();
        }
    }
    /// Hands the hero a scripted track (times from now) and plays it for `seconds`.
    void Drive(std::vector<ScriptedControls::Span> spans, float seconds,
               const std::function<void()>& each = {}) {
        hero->SetControlSource(std::make_unique<ScriptedControls>(std::move(spans)));
        Run(seconds, each);
    }
    /// One tap of a control: held for two frames from `at`.
    static ScriptedControls::Span Tap(float at, std::string_view control) {
        return {.from = at, .to = at + 2 * kDt, .hold = {control}};
    }
    static ScriptedControls::Span Hold(float from, float to, std::string_view control) {
        return {.from = from, .to = to, .hold = {control}};
    }

    TargetDummy& Dummy(const char* name) const {
        nb::GameObject* go = engine->activeScene().Find(name);
        if (!go) throw std::runtime_error(std::string("no ") + name);
        return *go->GetComponent<TargetDummy>();
    }
    bool Param(const char* name) const { return hero->a->GetBool(name); }
    float TimeScale() const { return engine->clock().timeScale; }

    /// Skin chosen in the menu for the next Restart.
    int sword = 0;
};

}  // namespace combat
