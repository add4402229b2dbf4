#include "level/play_time.h"

#include <cstdint>

#include "core/game_constants.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"

namespace play_time {

bool Paused() {
    return GameConstants::currentGameState == GameConstants::GameState::LevelPaused;
}

float Delta(const nb::Clock& clock) {
    return Paused() ? 0.0f : clock.deltaTime;
}

nb::WaitUntil Wait(const nb::Clock& clock, float seconds) {
    // The scheduler may ask on the frame the wait began and asks once a frame after that; the
    // frame count keeps each frame's time counted once and the starting frame's not at all,
    // as nb::Wait does.
    const std::int64_t started = clock.frameCount;
    return nb::WaitUntil([&clock, started, counted = started, left = static_cast<double>(seconds)]() mutable {
        if (clock.frameCount != counted) {
            counted = clock.frameCount;
            if (!Paused()) left -= static_cast<double>(clock.deltaTime);
        }
        return clock.frameCount != started && left <= 1e-9;
    });
}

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
