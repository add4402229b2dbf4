#pragma once
// The intro cut scene of the game-play scene, which serves every level. Two seconds after the
// level starts it either plays the level's intro on its own animator (the clip calls
// showNextCutSceneText for each caption and SkipCutScene at its end) or, for a level without
// an intro, opens the objective dialog at once. Captions are typed letter by letter into its
// own caption box. At start it also readies the level template's cut-scene camera, so that a
// template needs only a tagged camera for its fly-through (see CutSceneText).
#include <array>
#include <string>
#include <vector>

#include "level/play_time.h"
#include "platform/core/core.h"

class HUD;

namespace nb {
class Text;
}

class CutSceneController : public nb::Component {
    NB_COMPONENT(CutSceneController)

    nb::Ref<HUD> mHUD;
    /// Entry i is set when level i has an intro; only whether it is empty matters.
    std::vector<nb::Ref<nb::GameObject>> cutScenes;
    /// Shown again when the intro ends; hidden while it plays.
    std::vector<nb::Ref<nb::GameObject>> otherControls;
    /// The caption box (its own pop-up animator and layout box).
    nb::Ref<nb::GameObject> cutSceneDialog;
    nb::Ref<nb::GameObject> skipBtn;
    /// The caption box's label.
    nb::Ref<nb::Text> cutSceneTxt;
    /// Column of this level's next caption.
    int currentTextID = 0;
    /// Pause between two typed letters.
    float letterDelay = 0.05f;
    /// The intro has ended (skip button or the clip's last frame).
    bool isCutSceneSkiped = false;
    /// Layout size the caption box shows its captions at; it is given back each time the box
    /// opens, since every close shrinks it to nothing.
    nb::Vec2 captionBoxSize{900, 160};

    /// Intro captions: row = level index, column = caption number.
    static const std::array<std::array<std::string, 4>, 10> cutSceneTexts;

    void Start() override;
    void Update() override;
    /// A controller switched off mid-intro gives the hero back.
    void OnDisable() override;

    /// Waits 2 s, then plays this level's intro or opens the objective dialog.
    nb::Routine StartCutScene();
    /// Called by the intro clip: types the next caption and shows the box for `hideDelay` s.
    void showNextCutSceneText(float hideDelay);
    void ShowCutSceneDialog(float hideDelay);
    nb::Routine HideCutSceneDialog(float delay);
    /// Ends the intro (skip button, or the intro clip's last frame).
    void SkipCutScene();
    /// Sets every entry of otherControls active when `isHiding` is true, inactive otherwise.
    void HideAndShowOtherControls(bool isHiding);
    nb::Routine StartTextAnimation(std::string str);

    static void Describe(nb::TypeBuilder<CutSceneController>& t);

  private:
    bool HasIntro() const;
    void OpenObjective();
    /// Holds the intro clip and the caption box's pop-up while the level is paused, and keeps
    /// the skip button off the pause dialog.
    nb::Routine HoldWhilePaused();
    /// The intro clip's state has played to its end without ending the intro.
    bool IntroOverrun() const;
    bool holdingHero_ = false;
    bool introPlaying_ = false;
    bool objectiveOpened_ = false;
    float introElapsed_ = 0;
    play_time::AnimatorHold introHold_;
    play_time::AnimatorHold captionHold_;
    play_time::HiddenWhilePaused skipHidden_;
};
