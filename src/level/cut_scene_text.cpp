#include "level/cut_scene_text.h"

#include <filesystem>

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "level/cut_scene_hold.h"
#include "level/cut_scene_waves.h"
#include "level/hud.h"
#include "level/level_loader.h"
#include "level/play_time.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"

namespace {

using PlayState = GameConstants::GameState;

// Positions among the HUD object's children, not names: reordering those children in the scene
// means changing these numbers too.
constexpr int kHudControlsChild = 0;
constexpr int kHudMessageChild = 2;
/// Seconds the fly-through may run past its clip's end before the scene ends itself.
constexpr float kFlyThroughOverrunGrace = 0.5f;

// Depth first, starting with the object itself; the first match in child order wins, so a second
// object with the same tag is ignored.
nb::GameObject* FindTaggedBelow(nb::Transform& t, std::string_view tag) {
    if (t.gameObject().CompareTag(tag)) return &t.gameObject();
    for (int i = 0; i < t.childCount(); ++i)
        if (nb::GameObject* g = FindTaggedBelow(*t.GetChild(i), tag)) return g;
    return nullptr;
}

}  // namespace

void CutSceneText::Describe(nb::TypeBuilder<CutSceneText>& t) {
    t.Field("mHUD", &CutSceneText::mHUD)
        .Method("showText", &CutSceneText::showText)
        .Method("BackToPlay", &CutSceneText::BackToPlay);
}

// Expects the level to be spawned already and returns quietly when there is none. Parts the
// template brings itself, an animator or a CutSceneText, are kept; only what is missing is added.
void CutSceneText::PrepareLevelCamera(nb::Engine& engine) {
    nb::GameObject* loaderObject = engine.Find("LevelLoader");
    LevelLoader* loader = loaderObject ? loaderObject->GetComponent<LevelLoader>() : nullptr;
    nb::GameObject* level = loader ? loader->spawnedLevel.Get() : nullptr;
    if (!level) return;
    // The dungeon challenges are played in level 0 and fly its clip.
    const int index = GameConstants::isDungeonModeActivated ? 0 : loader->spawnedIndex;
    const std::string path = fmt::format("controllers/flythrough_L{}.json", index);
    const std::filesystem::path file = engine.assets().Resolve(path);
    const bool hasFlyThrough = !file.empty() && std::filesystem::exists(file);
    // In these levels BackToPlay also starts the waves, so something has to reach BackToPlay even
    // when there is no camera to fly.
    const bool startsWaves = GameConstants::isDungeonModeActivated || index == 9;
    nb::GameObject* camera = FindTaggedBelow(level->transform(), "CutSceneCamera");
    if (!camera) {
        if (!hasFlyThrough && !startsWaves) return;
        nb::Log::Warning(fmt::format(
            "{}: no object tagged CutSceneCamera; the level starts without its cut scene", level->Path()));
        if (!startsWaves) return;
        // The waves still need their start when the objective closes: a bare stand-in under
        // the wave root ends at once and turns them loose.
        nb::Transform* waves = level->transform().Find("WaveRoot");
        nb::GameObject* standIn =
            engine.activeScene().CreateObject("CutSceneStandIn", waves ? waves : &level->transform());
        // Begin finds no animator on this object and goes straight to BackToPlay; the flag keeps
        // it from warning about that. The parent chosen above matters, because BackToPlay hands it
        // to the waves as their owner.
        standIn->AddComponent<CutSceneText>()->standIn = true;
        return;
    }
    if (!camera->GetComponent<nb::Animator>() && hasFlyThrough) {
        auto controller = engine.assets().Load<nb::AnimatorController>(path);
        if (controller) {
            nb::Animator* animator = camera->AddComponent<nb::Animator>();
            // Switched off before it gets its controller, so that the clip does not move until
            // Begin enables it.
            animator->SetEnabled(false);
            animator->SetRuntimeAnimatorController(controller);
        }
    }
    if (!camera->GetComponent<CutSceneText>()) camera->AddComponent<CutSceneText>();
    // The camera waits, switched on, for the objective to close; it draws only while it flies.
    if (nb::Camera* view = camera->GetComponent<nb::Camera>()) view->SetEnabled(false);
    camera->SetActive(true);
}

// A HUD set in the template is kept. The search by tag serves components added by
// PrepareLevelCamera, which leaves mHUD empty.
void CutSceneText::Start() {
    if (!mHUD)
        if (nb::GameObject* h = engine().FindWithTag("HUD")) mHUD = h->GetComponent<HUD>();
    if (!mHUD)
        nb::Log::Warning(fmt::format("{}: no HUD; the camera cut scene will not run", gameObject().Path()));
    StartRoutine("HoldWhilePaused", HoldWhilePaused());
}

nb::Routine CutSceneText::HoldWhilePaused() {
    // A routine, so that it sees a pause made by any update of the frame before the clip moves.
    for (;;) {
        flightHold_.Apply(GetComponent<nb::Animator>());
        // Outside the flight the layer counts as null, so the skip button is left alone then. The
        // button is expected as child 1 of the layer, here and in showText.
        nb::GameObject* layer = isAnimationStarted && !ended_ ? MessageLayer() : nullptr;
        nb::Transform* skip = layer ? layer->transform().GetChild(1) : nullptr;
        skipHidden_.Apply(skip ? &skip->gameObject() : nullptr);
        co_await nb::NextFrame();
    }
}

// Covers a switch-off from outside in mid-flight. BackToPlay clears the flag before it switches
// the object off, so the hero is not released twice.
void CutSceneText::OnDisable() {
    if (holdingHero_) cut_scene_hold::Release(mHUD.Get());
    holdingHero_ = false;
}

nb::GameObject* CutSceneText::HudLayer(int index) const {
    HUD* hud = mHUD.Get();
    nb::Transform* t = hud ? hud->transform().GetChild(index) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// Follows the caption label to its parent, so the layer is found wherever the label sits in the
// HUD; the fixed child position is the fallback for a missing label.
nb::GameObject* CutSceneText::MessageLayer() const {
    HUD* hud = mHUD.Get();
    nb::Text* label = hud ? hud->cutSceneTxt.Get() : nullptr;
    nb::Transform* parent = label ? label->transform().parent() : nullptr;
    return parent ? &parent->gameObject() : HudLayer(kHudMessageChild);
}

void CutSceneText::Update() {
    HUD* hud = mHUD.Get();
    if (!hud || ended_) return;
    if (!isAnimationStarted) {
        // Only the closing of the first objective starts the fly-through: closing the pause
        // dialog before the objective was ever shown must not start it under the intro.
        if (GameConstants::currentGameState == PlayState::LevelObjective) objectiveSeen_ = true;
        if (objectiveSeen_ && hud->currentMeue == HUD::GP_Menus::GamePlayHUD &&
            GameConstants::currentGameState == PlayState::GamePlay)
            Begin();
        return;
    }
    // A pause closed mid-flight shows the controls again: the fly-through keeps them hidden.
    if (GameConstants::currentGameState == PlayState::GamePlay)
        if (nb::GameObject* controls = HudLayer(kHudControlsChild); controls && controls->activeSelf())
            controls->SetActive(false);
    // A clip whose end event is missing or misnamed must not keep the player waiting.
    playedFor_ += play_time::Delta(Time());
    const nb::Animator* animator = GetComponent<nb::Animator>();
    const nb::AnimatorStateInfo s =
        animator ? animator->GetCurrentAnimatorStateInfo(0) : nb::AnimatorStateInfo{};
    // With a valid state the excess over 1 is turned into seconds: on a 12 s clip 1.05 is 0.6 s
    // over and ends the flight, 1.04 is 0.48 s and waits. Without one, the play time since Begin
    // is measured against the same grace.
    const bool overrun = s.valid() ? (s.normalizedTime - 1) * s.length > kFlyThroughOverrunGrace
                                   : playedFor_ > kFlyThroughOverrunGrace;
    if (overrun) {
        nb::Log::Warning(fmt::format("{}: the fly-through ended without handing back control; ending it",
                                     gameObject().Path()));
        BackToPlay();
    }
}

void CutSceneText::Begin() {
    isAnimationStarted = true;
    playedFor_ = 0;
    nb::Animator* animator = GetComponent<nb::Animator>();
    // A camera whose controller failed to load ends up here too: play starts without the flight
    // instead of waiting for a clip that cannot run.
    if (!animator || !animator->runtimeAnimatorController()) {
        if (!standIn)
            nb::Log::Warning(fmt::format("{}: no fly-through animator; play goes on", gameObject().Path()));
        BackToPlay();
        return;
    }
    animator->SetEnabled(true);
    if (nb::Camera* view = GetComponent<nb::Camera>()) view->SetEnabled(true);
    if (nb::GameObject* controls = HudLayer(kHudControlsChild)) controls->SetActive(false);
    // The intro controller gave up its own hold when it opened the objective, so the hero has to
    // be held anew. If the call returns false, somebody else holds him and BackToPlay leaves him
    // to them.
    holdingHero_ = cut_scene_hold::Hold(mHUD.Get());
}

void CutSceneText::showText(int id) {
    HUD* hud = mHUD.Get();
    if (!hud || ended_) return;
    const bool dungeon = GameConstants::isDungeonModeActivated;
    const int level = GameConstants::currentLevel;
    const auto& story = GameConstants::cutSceneTexts;
    const auto& dungeonTexts = GameConstants::cutSceneDungeonTexts;
    // Dungeon captions are looked up by id alone, story captions by level and id. The level is
    // tested before the id, so story[0], whose length stands for every row, is not read for a
    // level outside the table.
    const bool known = dungeon ? id >= 0 && id < static_cast<int>(dungeonTexts.size())
                               : level >= 0 && level < static_cast<int>(story.size()) && id >= 0 &&
                                     id < static_cast<int>(story[0].size());
    if (!known) {
        nb::Log::Warning(fmt::format(
            "{}: camera caption {} of {} {} is not in the table; ending the cut scene", gameObject().Path(),
            id, dungeon ? "dungeon" : "level", dungeon ? GameConstants::currentDungeonLevel : level));
        BackToPlay();
        return;
    }
    if (nb::GameObject* layer = MessageLayer()) {
        // An active layer under an inactive parent would still not show, so the parent is switched
        // on as well.
        if (nb::Transform* up = layer->transform().parent()) up->gameObject().SetActive(true);
        layer->SetActive(true);
        // The skip button shares the layer with the warnings, which hide it.
        if (nb::Transform* skip = layer->transform().GetChild(1)) skip->gameObject().SetActive(true);
    }
    const std::string caption = dungeon
                                    ? dungeonTexts[static_cast<std::size_t>(id)]
                                    : story[static_cast<std::size_t>(level)][static_cast<std::size_t>(id)];
    StartRoutine("StartTextAnimation", StartTextAnimation(caption));
}

void CutSceneText::BackToPlay() {
    if (ended_) return;
    // Set before anything else, so that a second call, a late caption or the next Update finds the
    // scene already over.
    ended_ = true;
    if (nb::GameObject* layer = HudLayer(kHudMessageChild)) layer->SetActive(false);
    if (nb::GameObject* controls = HudLayer(kHudControlsChild)) controls->SetActive(true);
    if (holdingHero_) cut_scene_hold::Release(mHUD.Get());
    holdingHero_ = false;
    // The waves belong to the object directly above the camera, so a cut-scene camera in these
    // levels must sit right under the wave owner.
    if (GameConstants::currentLevel == 9 || GameConstants::isDungeonModeActivated) {
        if (nb::Transform* parent = transform().parent())
            CutSceneWaves::Start(engine(), parent->gameObject());
        else
            nb::Log::Warning(
                fmt::format("{}: no wave owner above the cut-scene camera", gameObject().Path()));
    }
    if (GameConstants::isDungeonModeActivated)
        nb::Log::Info(fmt::format("CutSceneCompleted:E1:Dungeon:{}", GameConstants::currentDungeonLevel));
    else
        nb::Log::Info(fmt::format("CutSceneCompleted:E1:Lvl:{}", GameConstants::currentLevel));
    // Comes last, when the controls are back, the hero is released and the waves have been told to
    // start.
    gameObject().SetActive(false);
}

// One caption takes 1 s of lead, 0.1 s per letter and 2.5 s to read: 40 letters need about 7.5 s.
// The clip must leave at least that much between two showText calls for each caption to be read in
// full.
nb::Routine CutSceneText::StartTextAnimation(std::string str) {
    // A caption cut short earlier (by a skip) must not run into this one.
    if (HUD* hud = mHUD.Get())
        if (nb::Text* label = hud->cutSceneTxt.Get()) label->text.clear();
    co_await play_time::Wait(Time(), 1.0f);
    for (char ch : str) {
        // Fetched again for each letter, because the HUD can disappear during a wait; the routine
        // then just ends.
        HUD* hud = mHUD.Get();
        if (!hud) co_return;
        if (SoundManager* sound = hud->getSoundManager()) sound->PlaySound(16);
        if (nb::Text* label = hud->cutSceneTxt.Get()) label->text.push_back(ch);
        co_await play_time::Wait(Time(), 0.1f);
    }
    co_await play_time::Wait(Time(), 2.5f);
    if (HUD* hud = mHUD.Get()) {
        // The skip button is a child of this layer and disappears with it until the next showText
        // switches both on again.
        if (nb::GameObject* layer = MessageLayer()) layer->SetActive(false);
        if (nb::Text* label = hud->cutSceneTxt.Get()) label->text.clear();
    }
}
