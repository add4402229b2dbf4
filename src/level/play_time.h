#pragma once
// Time as the level counts it. Pausing keeps the clock and the time scale running: actors stand
// still because they act only in GamePlay. The level's own timed sequences (the intro and
// camera cut scenes, their typing, the rings' and waves' delays, the HUD's timed hints) must
// stand still as well, so they wait with play_time::Wait instead of nb::Wait, and a scene
// driven by a clip holds its animator with play_time::AnimatorHold while the pause dialog is
// open. Menus and ads that run on pause keep their own real or scaled time.
#include "platform/core/clock.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace nb {
class Animator;
class GameObject;
}  // namespace nb

namespace play_time {

/// The pause dialog is open.
bool Paused();

/// This frame's scaled seconds as the level counts them: none while paused.
float Delta(const nb::Clock& clock);

/// Waits `seconds` of scaled game time, leaving out every frame spent paused. Unpaused, it ends
/// on the same frame as nb::Wait(seconds).
nb::WaitUntil Wait(const nb::Clock& clock, float seconds);

/// Holds one animator at speed 0 while the level is paused and gives it back its own speed on
/// resume, so a clip (camera path, activation tracks, its events) carries on from where it was.
class AnimatorHold {
  public:
    /// Call once a frame after the updates and before the animation pass (from a routine).
    void Apply(nb::Animator* animator);

  private:
    nb::Ref<nb::Animator> held_;
    float speed_ = 1;
};

/// Takes a cut scene's skip button off the screen while the level is paused and brings it back
/// on resume: it sits above the pause dialog and would otherwise end the scene from under it.
class HiddenWhilePaused {
  public:
    /// Call once a frame with the button while the scene plays (nullptr once it is over).
    void Apply(nb::GameObject* button);

  private:
    nb::Ref<nb::GameObject> hidden_;
};

}  // namespace play_time
