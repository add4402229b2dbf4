#pragma once
// The camera cut scene of a level, on the level template's camera tagged "CutSceneCamera".
// When the first objective dialog closes it flies the camera along its clip; the clip calls
// showText(id) at its captioned spots, typing into the HUD's message layer, and BackToPlay at
// its end, which hands control back (and in level 9 and the dungeon challenges turns the
// waves loose). The HUD's skip button ends it through BackToPlay too.
#include <string>

#include "level/play_time.h"
#include "platform/core/core.h"

class HUD;

class CutSceneText : public nb::Component {
    NB_COMPONENT(CutSceneText)

    /// The HUD (found by tag at start).
    nb::Ref<HUD> mHUD;
    /// The fly-through has started.
    bool isAnimationStarted = false;
    /// Set on the stand-in made for a level whose camera is missing: it only ends the scene.
    bool standIn = false;

    void Start() override;
    void Update() override;
    /// A camera switched off mid-flight gives the hero back.
    void OnDisable() override;

    /// Called by the camera clip: types caption `id` into the HUD's message layer.
    void showText(int id);
    /// Ends the camera cut scene: controls back, waves where the level has them, camera off.
    void BackToPlay();
    nb::Routine StartTextAnimation(std::string str);

    /// Readies the spawned level's camera tagged "CutSceneCamera" for its fly-through: adds
    /// this component and an animator with the level's fly-through when the template has
    /// none, and keeps it from drawing until the fly-through starts. A level without a
    /// fly-through keeps its camera as it is.
    static void PrepareLevelCamera(nb::Engine& engine);

    static void Describe(nb::TypeBuilder<CutSceneText>& t);

  private:
    void Begin();
    nb::GameObject* MessageLayer() const;
    nb::GameObject* HudLayer(int index) const;
    /// Holds the fly-through while the level is paused and keeps its skip button off the pause
    /// dialog.
    nb::Routine HoldWhilePaused();
    bool objectiveSeen_ = false;
    bool ended_ = false;
    bool holdingHero_ = false;
    float playedFor_ = 0;
    play_time::AnimatorHold flightHold_;
    play_time::HiddenWhilePaused skipHidden_;
};
