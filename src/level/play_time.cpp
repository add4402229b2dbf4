#include "level/play_time.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"

namespace play_time {

void AnimatorHold::Apply(nb::Animator* animator) {
    nb::Animator* held = held_.Get();
    if (held && held != animator) {
        // Another animator (or none) now: the old one gets its speed back and is let go.
        held->speed = speed_;
        held_.Reset();
        held = nullptr;
    }
    if (Paused()) {
        if (animator && !held) {
            held_ = animator;
            speed_ = animator->speed;
            animator->speed = 0;
        }
    } else if (held) {
        held->speed = speed_;
        held_.Reset();
    }
}

void HiddenWhilePaused::Apply(nb::GameObject* button) {
    if (Paused()) {
        if (button && !hidden_ && button->activeSelf()) {
            hidden_ = button;
            button->SetActive(false);
        }
    } else if (nb::GameObject* hidden = hidden_.Get()) {
        hidden_.Reset();
        // A scene that ended meanwhile keeps its button off.
        if (hidden == button) hidden->SetActive(true);
    }
}

}  // namespace play_time
