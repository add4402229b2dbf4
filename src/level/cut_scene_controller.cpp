/*
 * Runs the opening of a level: the hero is held, and after two seconds either the intro clip plays
 * or the objective opens at once. During the clip, its calls to showNextCutSceneText start one
 * routine that types the caption and another that closes the box, while Update watches for a clip
 * that has run past its end. The skip button, the clip's end, an overrun and a caption outside the
 * table all lead to SkipCutScene. That starts a last HideCutSceneDialog, which sees
 * isCutSceneSkiped, opens the objective and switches this object off.
 */
#include "level/cut_scene_controller.h"

#include <fmt/format.h>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "level/cut_scene_hold.h"
#include "level/cut_scene_text.h"
#include "level/hud.h"
#include "level/play_time.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

// clang-format off
const std::array<std::array<std::string, 4>, 10> CutSceneController::cutSceneTexts{
    std::array<std::string, 4>{"Now you back into your city to save your people from King and take revenge!", "These are the castle guards, you should kill them all and reach inside the ring!", "Warning! He is the captain guard. Hint: Stay away from his sight.", ""},
    std::array<std::string, 4>{"Warning! These are the captain guards, Use bow to kill them. Hint: Stay away from their sights!", "Collects the treasure key and kill all the protecting guards!", "", ""},
    std::array<std::string, 4>{"Kill the Captain guards because they protects the king!", "", "", ""},
    std::array<std::string, 4>{"The Royal guard which has the keys of Royal presioner, kill and got the key!", "Go inside the building and collects the Magna Carta!", "", ""},
    std::array<std::string, 4>{"Takeout all the guards and help to escape the Royal presioner!", "They are surrounding around the building.", "", ""},
    std::array<std::string, 4>{"Finally you escape the Royal presioner. Now, your next mission is to collect the Royal treasure key from head guard!", "Takeout all the guards and go inside the Royal area.", "", ""},
    std::array<std::string, 4>{"Kill all the guards and collect the treasure!", "He has the keys of Royal presioners, kill and got the key!", "Priest is waiting for your help!", ""},
    std::array<std::string, 4>{"The Royal guard which has the keys of Royal presioner, kill and got the key!", "This is secret room of castle!", "", ""},
    std::array<std::string, 4>{"Finally you escape the Royal presioner. Now, your next mission is to collect the Royal documents from Royal area!", "He is the Royal Captain guard, kill him to get access of King!", "", ""},
    std::array<std::string, 4>{"Its time to say - Do or Die! Kill the King!", "", "", ""},
};
// clang-format on

namespace {

/// Seconds the intro clip may run past its end before the controller ends the intro itself.
constexpr float kIntroOverrunGrace = 0.5f;

// The global manager stands in only when there is no HUD at all; with a HUD its own answer is
// used, even a null one, so callers test the result.
SoundManager* IntroSounds(HUD* hud) {
    return hud ? hud->getSoundManager() : SoundManager::soundInitializer;
}

}  // namespace

void CutSceneController::Describe(nb::TypeBuilder<CutSceneController>& t) {
    t.Field("mHUD", &CutSceneController::mHUD)
        .Field("cutScenes", &CutSceneController::cutScenes)
        .Field("otherControls", &CutSceneController::otherControls)
        .Field("cutSceneDialog", &CutSceneController::cutSceneDialog)
        .Field("skipBtn", &CutSceneController::skipBtn)
        .Field("cutSceneTxt", &CutSceneController::cutSceneTxt)
        .Field("letterDelay", &CutSceneController::letterDelay)
        .Field("captionBoxSize", &CutSceneController::captionBoxSize)
        .Method("showNextCutSceneText", &CutSceneController::showNextCutSceneText)
        .Method("ShowCutSceneDialog", &CutSceneController::ShowCutSceneDialog)
        .Method("HideCutSceneDialog", &CutSceneController::HideCutSceneDialog)
        .Method("SkipCutScene", &CutSceneController::SkipCutScene)
        .Method("HideAndShowOtherControls", &CutSceneController::HideAndShowOtherControls);
}

void CutSceneController::Start() {
    currentTextID = 0;
    // Hold returns true just for the call that took the hold, so holdingHero_ records whether this
    // object owes a Release. A hero somebody else already holds is left to them.
    holdingHero_ = cut_scene_hold::Hold(mHUD.Get());
    // The camera is looked up in the level that LevelLoader has spawned, so the level must exist
    // by now; without one the call returns and no fly-through is prepared.
    CutSceneText::PrepareLevelCamera(engine());
    StartRoutine("StartCutScene", StartCutScene());
    StartRoutine("HoldWhilePaused", HoldWhilePaused());
}

// When Start could not take the hold, this tries again each frame until it succeeds, the objective
// opens or the intro is ended.
void CutSceneController::Update() {
    // From the first frame until the objective opens the hero stands: the state is already
    // GamePlay, but neither the intro nor the objective has been shown.
    if (!objectiveOpened_ && !holdingHero_ && !isCutSceneSkiped)
        holdingHero_ = cut_scene_hold::Hold(mHUD.Get());
    if (introPlaying_) {
        introElapsed_ += play_time::Delta(Time());
        // A pause closed mid-intro shows the controls again: the intro keeps them hidden.
        if (!isCutSceneSkiped && GameConstants::currentGameState == GameConstants::GameState::GamePlay)
            HideAndShowOtherControls(false);
    }
    if (introPlaying_ && !isCutSceneSkiped && IntroOverrun()) {
        nb::Log::Warning(
            fmt::format("{}: the intro of level {} ended without ending the cut scene; ending it",
                        gameObject().Path(), GameConstants::currentLevel));
        // This clears introPlaying_, so the overrun is reported and handled once.
        SkipCutScene();
    }
}

// On the normal way out OpenObjective has already released the hero and cleared the flag, so the
// switch-off that follows finds nothing to give back here.
void CutSceneController::OnDisable() {
    if (holdingHero_) cut_scene_hold::Release(mHUD.Get());
    holdingHero_ = false;
}

nb::Routine CutSceneController::HoldWhilePaused() {
    // A routine, so that it sees a pause made by any update of the frame before the clips move.
    for (;;) {
        introHold_.Apply(GetComponent<nb::Animator>());
        nb::GameObject* box = cutSceneDialog.Get();
        captionHold_.Apply(box ? box->GetComponent<nb::Animator>() : nullptr);
        // The button is handed over just while the intro runs. Before and after that the hold gets
        // null, as the button is then meant to stay off.
        skipHidden_.Apply(introPlaying_ && !isCutSceneSkiped ? skipBtn.Get() : nullptr);
        co_await nb::NextFrame();
    }
}

// A level number outside the list counts as a level without an intro, like an empty entry: with
// three entries, level 3 gives false.
bool CutSceneController::HasIntro() const {
    const int level = GameConstants::currentLevel;
    return level >= 0 && level < static_cast<int>(cutScenes.size()) &&
           cutScenes[static_cast<std::size_t>(level)].Get() != nullptr;
}

// Without an animator nothing could end the intro, so that counts as an overrun at once.
// introElapsed_ matters just for the idle case, where there is no clip position to measure.
bool CutSceneController::IntroOverrun() const {
    const nb::Animator* animator = GetComponent<nb::Animator>();
    if (!animator) return true;
    const nb::AnimatorStateInfo s = animator->GetCurrentAnimatorStateInfo(0);
    // Still idle: the controller has no intro state for this level.
    if (!s.valid() || s.IsName("Idle")) return introElapsed_ > kIntroOverrunGrace;
    // normalizedTime is 1 at the clip's end, so the excess times the length gives seconds. At 1.1
    // a 10 s clip is 1 s over and gets ended; a 4 s clip is 0.4 s over and still within the grace.
    return (s.normalizedTime - 1) * s.length > kIntroOverrunGrace;
}

nb::Routine CutSceneController::StartCutScene() {
    co_await play_time::Wait(Time(), 2.0f);
    // A level that has already ended (a direct request, a test) gets neither intro nor objective.
    if (const HUD* hud = mHUD.Get(); hud && (hud->isLevelFailed || hud->isLevelCompleted)) co_return;
    if (HasIntro()) {
        if (SoundManager* sound = IntroSounds(mHUD.Get())) sound->PlayMusic(5);
        if (nb::GameObject* skip = skipBtn.Get()) skip->SetActive(true);
        HideAndShowOtherControls(false);
        nb::Animator* animator = GetComponent<nb::Animator>();
        if (!animator) {
            nb::Log::Warning(
                fmt::format("{}: no animator for the intro; opening the objective", gameObject().Path()));
            // introPlaying_ is still false here, but SkipCutScene does not depend on it: it closes
            // the box and opens the objective all the same.
            SkipCutScene();
            co_return;
        }
        animator->SetEnabled(true);
        // The controller needs one bool parameter per intro level, named after its number: level 3
        // sets isLevel3. With no matching state the animator stays idle, and Update ends the intro
        // after the grace time.
        animator->SetBool("isLevel" + std::to_string(GameConstants::currentLevel), true);
        // From here on Update watches the clip. The flag is set last, on the one path where an
        // animator was found and started.
        introPlaying_ = true;
    } else {
        // This path does not go through SkipCutScene, so isCutSceneSkiped stays false and the
        // object stays active after the objective has opened.
        HideAndShowOtherControls(true);
        OpenObjective();
    }
}

// objectiveOpened_ is what keeps Update from taking the hero again after the release, above all
// for a level without an intro, where isCutSceneSkiped is still false.
void CutSceneController::OpenObjective() {
    objectiveOpened_ = true;
    if (holdingHero_) cut_scene_hold::Release(mHUD.Get());
    holdingHero_ = false;
    if (HUD* hud = mHUD.Get())
        hud->LevelObjective();
    else
        nb::Log::Warning(fmt::format("{}: no HUD to open the objective", gameObject().Path()));
}

// Each call uses up one column of the level's row, 0 to 3, so a fifth call ends the intro instead
// of reading past the row. An empty entry is still a valid caption: it opens the box with no text.
void CutSceneController::showNextCutSceneText(float hideDelay) {
    const int level = GameConstants::currentLevel;
    std::string caption;
    if (level < 0 || level >= static_cast<int>(cutSceneTexts.size()) || currentTextID < 0 ||
        currentTextID >= static_cast<int>(cutSceneTexts[0].size())) {
        nb::Log::Warning(fmt::format("{}: intro caption {} of level {} is not in the table; ending the intro",
                                     gameObject().Path(), currentTextID, level));
        SkipCutScene();
        return;
    }
    caption = cutSceneTexts[static_cast<std::size_t>(level)][static_cast<std::size_t>(currentTextID)];
    StartRoutine("StartTextAnimation", StartTextAnimation(caption));
    ShowCutSceneDialog(hideDelay);
    currentTextID += 1;
}

void CutSceneController::ShowCutSceneDialog(float hideDelay) {
    nb::GameObject* box = cutSceneDialog.Get();
    if (!box) {
        nb::Log::Warning(fmt::format("{}: no caption box", gameObject().Path()));
        return;
    }
    // Every close shrinks the box to nothing: give it its size back, or later captions would
    // open an empty box when its pop-up animation does not run.
    if (nb::RectTransform* rect = box->GetComponent<nb::RectTransform>()) rect->sizeDelta = captionBoxSize;
    if (nb::Animator* pop = box->GetComponent<nb::Animator>()) pop->SetEnabled(true);
    box->SetActive(true);
    // The delay counts from the opening of the box, not from the last letter. Typing starts after
    // 1 s and takes letterDelay per letter, so at 0.05 s an 80-letter caption needs about 5 s; a
    // shorter hideDelay closes the box before the text is complete.
    StartRoutine("HideCutSceneDialog", HideCutSceneDialog(hideDelay));
}

// Serves both as the normal close after a caption and as the last step of the intro. Which one it
// is depends on isCutSceneSkiped after the waits, not at the start.
nb::Routine CutSceneController::HideCutSceneDialog(float delay) {
    co_await play_time::Wait(Time(), delay);
    nb::GameObject* box = cutSceneDialog.Get();
    if (box) {
        if (nb::Animator* pop = box->GetComponent<nb::Animator>()) pop->SetEnabled(false);
        box->SetActive(false);
        if (nb::RectTransform* rect = box->GetComponent<nb::RectTransform>()) rect->sizeDelta = {0, 0};
    }
    co_await play_time::Wait(Time(), 0.1f);
    // The reference is read again because the box may have been destroyed during the wait.
    if ((box = cutSceneDialog.Get())) box->SetActive(false);
    // SkipCutScene passes 0.1 s, so with the second wait the objective opens about 0.2 s after the
    // skip. It must open before the switch-off, which is the last thing this object does.
    if (isCutSceneSkiped) {
        OpenObjective();
        gameObject().SetActive(false);
    }
}

// Several callers can ask for the end of the same intro; the guard lets the first one through, so
// the sound plays and the objective opens once.
void CutSceneController::SkipCutScene() {
    if (isCutSceneSkiped) return;
    // Set before the closing routine starts, since that routine reads it to decide whether to open
    // the objective.
    isCutSceneSkiped = true;
    introPlaying_ = false;
    if (nb::GameObject* skip = skipBtn.Get()) skip->SetActive(false);
    if (SoundManager* sound = IntroSounds(mHUD.Get())) sound->PlaySound(0);
    // The intro stops where it is: no further captions, no typing ticks under the objective.
    StopRoutine("StartTextAnimation");
    if (nb::Animator* animator = GetComponent<nb::Animator>()) animator->SetEnabled(false);
    if (nb::GameObject* box = cutSceneDialog.Get())
        if (nb::Animator* pop = box->GetComponent<nb::Animator>()) pop->SetEnabled(false);
    // Needed even when no caption was ever shown, because the end of this routine is what opens
    // the objective.
    StartRoutine("HideCutSceneDialog", HideCutSceneDialog(0.1f));
}

void CutSceneController::HideAndShowOtherControls(bool isHiding) {
    for (const auto& control : otherControls)
        if (nb::GameObject* go = control.Get()) go->SetActive(isHiding);
}

// The text is taken by value so that the routine owns it across its waits; a reference to the
// caller's local string would dangle after the first one.
nb::Routine CutSceneController::StartTextAnimation(std::string str) {
    if (nb::Text* label = cutSceneTxt.Get()) label->text.clear();
    co_await play_time::Wait(Time(), 1.0f);
    // Steps through bytes, which are whole letters for the plain ASCII captions of the table. A
    // multi-byte UTF-8 letter would be typed in pieces, with a tick for each.
    for (char ch : str) {
        if (SoundManager* sound = IntroSounds(mHUD.Get())) sound->PlaySound(16);
        if (nb::Text* label = cutSceneTxt.Get()) label->text.push_back(ch);
        co_await play_time::Wait(Time(), letterDelay);
    }
}
