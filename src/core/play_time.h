#pragma once
// Time as the level counts it. Pausing keeps the clock and the time scale running: actors stand
// still because they act only in GamePlay, but a wait begun before the pause would run out
// behind the pause dialog. Timed sequences that belong to play (the level's cut scenes and
// delays, the characters' recoveries and steps, delayed sounds) wait with play_time::Wait
// instead of nb::Wait. Menus and ads that run on pause keep their own real or scaled time.
#include "platform/core/clock.h"
#include "platform/core/routine.h"

namespace play_time {

/// The pause dialog is open.
bool Paused();

/// This frame's scaled seconds as the level counts them: none while paused.
float Delta(const nb::Clock& clock);

/// Waits `seconds` of scaled game time, leaving out every frame spent paused. Unpaused, it ends
/// on the same frame as nb::Wait(seconds).
nb::WaitUntil Wait(const nb::Clock& clock, float seconds);

}  // namespace play_time
