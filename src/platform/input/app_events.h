#pragma once
// What the operating system tells a running app about its own life: a phone sends the app
// to the background (home button, a call), brings it back, runs short of memory or ends it.
// Desktop windows map minimise and restore onto the same two events.
#include <optional>
#include <string_view>

union SDL_Event;

namespace nb {

enum class AppEvent {
    /// About to lose the screen; the app may be killed without another word after this.
    EnterBackground,
    /// Back on screen.
    EnterForeground,
    /// The system wants memory back.
    LowMemory,
    /// The system is ending the app now.
    Terminating,
};

/// "background", "foreground", "low memory", "terminating" (for log lines and tests).
std::string_view AppEventName(AppEvent e);

/// The app event an SDL event stands for, or nullopt. Only the "will enter background" and
/// "did enter foreground" halves count, so each switch is one event.
std::optional<AppEvent> TranslateSdlAppEvent(const SDL_Event& e);

}  // namespace nb
