/*
 * Maps SDL's mobile lifecycle events and desktop window changes onto one small set of app events,
 * and names those events as text; both functions are stateless switches.
 */
#include "platform/input/app_events.h"

#include <SDL.h>

namespace nb {

std::string_view AppEventName(AppEvent e) {
    switch (e) {
        case AppEvent::EnterBackground:
            return "background";
        case AppEvent::EnterForeground:
            return "foreground";
        case AppEvent::LowMemory:
            return "low memory";
        case AppEvent::Terminating:
            return "terminating";
    }
    // Reached only by a value outside the enum. Leaving out a default label lets compilers warn
    // when a new enumerator has no case.
    return "?";
}

std::optional<AppEvent> TranslateSdlAppEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            return AppEvent::EnterBackground;
        case SDL_APP_DIDENTERFOREGROUND:
            return AppEvent::EnterForeground;
        case SDL_APP_LOWMEMORY:
            return AppEvent::LowMemory;
        case SDL_APP_TERMINATING:
            return AppEvent::Terminating;
        // Other window changes, such as moves and resizes, yield nullopt.
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) return AppEvent::EnterBackground;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) return AppEvent::EnterForeground;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace nb
