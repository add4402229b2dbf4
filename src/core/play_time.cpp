#include "core/play_time.h"

#include <cstdint>

#include "core/game_constants.h"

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

}  // namespace play_time
