#pragma once
// The level's side of play time (see core/play_time.h): a scene driven by a clip holds its
// animator with AnimatorHold while the pause dialog is open, and its skip button leaves the
// screen.
#include "core/play_time.h"
#include "platform/core/handle.h"

namespace nb {
class Animator;
class GameObject;
}  // namespace nb

namespace play_time {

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
