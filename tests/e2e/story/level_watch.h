#pragma once
// What a player saw of one story level while the bot played it to its win, and the checks that
// read it, so that each level is played once per build (by the story flow) for all of them:
// - levels 0-4: the intro's captions, the objective and the camera cut scene's captions, each
//   typed whole, once and in order, as the level texts give them (level_texts.h), the camera on
//   the guard a caption speaks of while it is up; the bot fought on the way and every cell the
//   level can open was opened (level 4 has three);
// - levels 5 and 7: both intro captions, then the objective, before anything else; level 5's
//   nine guards down, level 7's personal guards to arrows and the climb up the watch house;
// - four pictures from the hero's camera (the start, a fight, a view or the climb, the ring) of
//   every level, written to NB_SCREENSHOT_DIR when it is set (docs/levels comes from them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bot/bot_run.h"
#include "core/game_constants.h"
#include "e2e/bot/level_texts.h"
#include "level/cut_scene_controller.h"
#include "level/cut_scene_text.h"
#include "level/door.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl_fixture.h"
#include "platform/render/graphics.h"
#include "platform/ui/text.h"
#include "player/hero_ctrl.h"

namespace level_watch {

inline nb::GameObject* SpawnedLevel(nb::Engine& engine) {
    nb::GameObject* loader = engine.Find("LevelLoader");
    LevelLoader* l = loader ? loader->GetComponent<LevelLoader>() : nullptr;
    return l ? l->spawnedLevel.Get() : nullptr;
}

inline nb::GameObject* Tagged(nb::Transform& t, std::string_view tag) {
    if (t.gameObject().CompareTag(tag)) return &t.gameObject();
    for (nb::Transform* c : t.children())
        if (nb::GameObject* g = Tagged(*c, tag)) return g;
    return nullptr;
}

/// The active rings of the spawned level, each with the way from `at` to it.
inline std::vector<std::pair<nb::GameObject*, nb::Vec3>> Rings(nb::Engine& engine, const nb::Vec3& at) {
    std::vector<std::pair<nb::GameObject*, nb::Vec3>> out;
    nb::GameObject* level = SpawnedLevel(engine);
    if (!level) return out;
    for (nb::Transform* g : level->transform().children()) {
        if (g->gameObject().name() != "Rings") continue;
        for (nb::Transform* r : g->children())
            if (r->gameObject().activeInHierarchy()) out.emplace_back(&r->gameObject(), at - r->position());
    }
    return out;
}

class LevelWatch {
  public:
    /// `renderer` null: no pictures (no offscreen GL context).
    LevelWatch(nb::Engine& engine, BotRun& run, int level, nb::Renderer* renderer)
        : engine_(engine), run_(run), level_(level), renderer_(renderer) {
        hero_ = engine.FindWithTag("Player")->GetComponent<HeroCtrl>();
        hud_ = engine.FindWithTag("HUD")->GetComponent<HUD>();
        intro_ = engine.Find("CutSceneController")->GetComponent<CutSceneController>();
        start_ = hero_->transform().position();
        if (nb::GameObject* l = SpawnedLevel(engine)) camera_ = Tagged(l->transform(), "CutSceneCamera");
    }

    /// Reads the frame just played.
    void Sample() {
        const HeroCtrl& hero = *hero_;
        if (objective_.empty() &&
            GameConstants::currentGameState == GameConstants::GameState::LevelObjective &&
            hud_->objectiveTxt.Get())
            objective_ = hud_->objectiveTxt->text;
        SampleOpening();
        if (level_ < kTextLevels) SampleTexts();
        const nb::Vec3 at = hero.transform().position();
        if (!renderer_ || !run_.bot()) return;
        if (run_.seconds() > 1.5f) Shoot(1, "start");
        if (nb::GameObject* foe = run_.bot()->foe()) {
            const nb::Vec3 to = foe->transform().position() - at;
            const float ahead = glm::dot(glm::normalize(nb::Vec3(to.x, 0, to.z) + nb::Vec3(0, 0, 1e-4f)),
                                         hero.transform().forward());
            const bool far = glm::length(to) < 14.0f || hero.isArrowReleased;
            const bool near = glm::length(to) < 9.0f;
            bool fight = false;
            switch (level_) {
                case 5:
                    fight = near;
                    break;  // close enough to see the guard
                case 6:
                    fight = near && to.y > -1.0f && at.y > start_.y + 2.5f;
                    break;  // a tower top
                case 7:
                    fight = far && at.y > 6;
                    break;  // the one on the roofs
                case 8:
                    fight = near;
                    break;
                default:
                    fight = far;
                    break;
            }
            if (fight && ahead > 0.9f) Shoot(2, "fight");
        }
        // The view: a climb where the level has one, else a look far inside or across.
        const bool climbing = hero.baseState == HeroCtrl::BaseState::Climb;
        const float across = std::hypot(at.x - start_.x, at.z - start_.z);
        switch (level_) {
            case 5:
                if (std::abs(at.z + 4) < 1.5f) Shoot(4, "view");  // the canal from a bridge
                break;
            case 6:
            case 7:
                if (climbing && at.y > start_.y + 4.0f) Shoot(4, "view");
                break;
            case 8:
                if (across > 40.0f) Shoot(4, "view");
                break;
            default:
                if (climbing && at.y > start_.y + 2.5f) Shoot(4, "view");
                if (level_ != 2 && across > 32.0f) Shoot(4, "view");
                break;
        }
        for (const auto& [ring, d] : Rings(engine_, at)) {
            const float flat = std::hypot(d.x, d.z);
            if (std::abs(d.y) >= 1.5f) continue;
            // Levels 5 and 7: far enough that the hero does not stand in front of what it holds.
            if ((level_ == 5 || level_ == 7) && flat < 6.0f) Shoot(8, "ring");
            if ((level_ == 6 || level_ == 8) && flat < 3.5f && ring->transform().childCount() > 0 &&
                (level_ != 8 || ring->name() == "Ring_TreasureChest"))
                Shoot(8, "ring");
            if (level_ < 5 && flat < 3.5f) Shoot(8, "ring");
        }
    }

    /// The checks of a won run; call before the run is removed.
    void ExpectWon() {
        SCOPED_TRACE(fmt::format("level {} as played", level_));
        ASSERT_NE(run_.bot(), nullptr);
        if (renderer_) {
            EXPECT_EQ(pictures_.size(), 4u) << "start, fight, view and ring were all seen";
        }
        if (level_ < kTextLevels) ExpectTexts();
        if (level_ == 5 || level_ == 7) {
            const std::vector<std::string> opening{
                "caption 0", "caption 1",
                "objective: " + GameConstants::objectiveTexts[static_cast<std::size_t>(level_)]};
            ASSERT_GE(shown_.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(shown_.begin(), shown_.begin() + 3), opening);
        }
        if (level_ == 5) {
            EXPECT_GE(GameConstants::EnemyDiedCounter, 9);
        }
        if (level_ == 7) {
            EXPECT_GE(GameConstants::EnemyDiedByArrowCounter, 4) << "the personal guards fell to arrows";
            EXPECT_GE(run_.bot()->climbs(), 1) << "up the watch house";
        }
        if (level_ < 8) {
            EXPECT_GT(GameConstants::unlockedLevel, level_) << "the next level is unlocked";
        }
    }

  private:
    /// Levels whose texts level_texts.h holds.
    static constexpr int kTextLevels = 5;

    void Shoot(int bit, const char* name) {
        if (shots_ & bit) return;
        shots_ |= bit;
        pictures_.emplace_back(name);
        if (!nb::test::CaptureFrame(*renderer_, fmt::format("level{}_{}", level_, name),
                                    [&] { engine_.Frame(1.0f / 60.0f); }))
            ADD_FAILURE() << "no picture " << name << " of level " << level_;
    }

    /// Intro captions ("caption N") and objective dialogs ("objective: text"), as shown.
    void SampleOpening() {
        const auto& captions = CutSceneController::cutSceneTexts[static_cast<std::size_t>(level_)];
        const std::string& caption = intro_->cutSceneTxt.Get() ? intro_->cutSceneTxt->text : std::string();
        for (std::size_t c = 0; c < captions.size(); ++c) {
            const std::string seen = "caption " + std::to_string(c);
            if (!captions[c].empty() && caption == captions[c] && (shown_.empty() || shown_.back() != seen))
                shown_.push_back(seen);
        }
        const bool open = GameConstants::currentGameState == GameConstants::GameState::LevelObjective;
        if (open && !objectiveOpen_ && hud_->objectiveTxt.Get())
            shown_.push_back("objective: " + hud_->objectiveTxt->text);
        objectiveOpen_ = open;
    }

    void SampleTexts() {
        if (flown_ || !camera_) return;
        const LevelTexts& texts = StoryLevelTexts()[static_cast<std::size_t>(level_)];
        const auto shown = [](const nb::Ref<nb::Text>& t) {
            return t.Get() && t->gameObject().activeInHierarchy() ? t->text : std::string();
        };
        introRuns_.Sample(shown(intro_->cutSceneTxt));
        const std::string up = shown(hud_->cutSceneTxt);
        cameraRuns_.Sample(up);
        for (const CameraCaption& c : texts.camera)
            if (!c.guard.empty() && up == c.text && lookedRuns_ < cameraRuns_.runs().size()) {
                looked_.push_back(LooksAt(c.guard));
                lookedRuns_ = cameraRuns_.runs().size();
            }
        if (!flyThrough_) flyThrough_ = camera_->GetComponent<CutSceneText>();  // added as the level starts
        flown_ = flyThrough_ && flyThrough_->isAnimationStarted && !camera_->activeInHierarchy();
    }

    /// A caption about a guard is up while the camera has him in the middle of its view, with
    /// nothing solid in between.
    std::string LooksAt(const std::string& name) {
        nb::GameObject* guard = engine_.Find(name);
        if (!guard) return name + ": no such guard";
        const nb::Vec3 eye = camera_->transform().position();
        const nb::Vec3 chest = guard->transform().position() + nb::Vec3(0, 1.2f, 0);
        const float off = glm::degrees(std::acos(
            std::clamp(glm::dot(glm::normalize(chest - eye), camera_->transform().forward()), -1.0f, 1.0f)));
        if (off > 25.0f) return fmt::format("{}: {:.0f} degrees off the camera's view", name, off);
        if (nb::PhysicsWorld::Of(engine_.activeScene()).Linecast(eye, chest, nb::LayerMask::Only(0)))
            return name + ": hidden from the camera";
        return "ok";
    }

    void ExpectTexts() {
        const LevelTexts& texts = StoryLevelTexts()[static_cast<std::size_t>(level_)];
        ASSERT_NE(camera_, nullptr) << "the level has its cut-scene camera";
        EXPECT_EQ(objective_, texts.objective) << "the level opens with its objective";
        EXPECT_TRUE(flown_) << "the camera cut scene ran to its end";
        EXPECT_EQ(introRuns_.texts(), texts.intro) << "the intro's captions, each once and whole, in order";
        std::vector<std::string> cameraTexts;
        for (const CameraCaption& c : texts.camera) cameraTexts.push_back(c.text);
        EXPECT_EQ(cameraRuns_.texts(), cameraTexts) << "the camera's captions, each once and whole, in order";
        for (const auto* runs : {&introRuns_, &cameraRuns_})
            for (const TypedRuns::Run& r : runs->runs())
                EXPECT_GE(r.steps + 2, static_cast<int>(r.text.size()))
                    << "typed letter by letter: " << r.text;
        const auto named = std::count_if(texts.camera.begin(), texts.camera.end(),
                                         [](const CameraCaption& c) { return !c.guard.empty(); });
        EXPECT_EQ(static_cast<long>(looked_.size()), named) << "every caption about a guard was seen";
        for (const std::string& l : looked_)
            EXPECT_EQ(l, "ok") << "the camera shows the guard its caption names";
        EXPECT_GE(run_.objectives(), 1) << "the bot read and closed it";
        EXPECT_GT(run_.bot()->strikes() + run_.bot()->shots(), 0) << "it fought on the way";
        // Every cell the level can open was opened on the way (the prisoners set free).
        nb::GameObject* levelRoot = SpawnedLevel(engine_);
        ASSERT_NE(levelRoot, nullptr);
        int cells = 0, opened = 0;
        for (Door* door : levelRoot->GetComponentsInChildren<Door>(true)) {
            if (!door->isKeyExist) continue;
            ++cells;
            opened += door->isGateOpen ? 1 : 0;
        }
        EXPECT_EQ(opened, cells) << "cells opened";
        if (level_ == 4) {
            EXPECT_EQ(cells, 3);
        }
    }

    nb::Engine& engine_;
    BotRun& run_;
    int level_;
    nb::Renderer* renderer_;
    HeroCtrl* hero_ = nullptr;
    HUD* hud_ = nullptr;
    CutSceneController* intro_ = nullptr;
    nb::GameObject* camera_ = nullptr;
    CutSceneText* flyThrough_ = nullptr;
    nb::Vec3 start_{0};
    std::string objective_;
    std::vector<std::string> shown_;
    bool objectiveOpen_ = false;
    TypedRuns introRuns_, cameraRuns_;
    bool flown_ = false;
    std::vector<std::string> looked_;
    std::size_t lookedRuns_ = 0;
    int shots_ = 0;
    std::vector<std::string> pictures_;
};

}  // namespace level_watch
