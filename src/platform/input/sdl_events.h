#pragma once
// SDL's events turned into ours, and the game controllers SDL opens. Used by the window back
// end; SDL types stay out of every other header.
#include <optional>
#include <vector>

#include "platform/input/input_event.h"

union SDL_Event;
struct _SDL_GameController;

namespace nb {

/// Window size in SDL's coordinates and in pixels (they differ on high-DPI screens).
struct SdlViewport {
    int windowWidth = 1;
    int windowHeight = 1;
    int pixelWidth = 1;
    int pixelHeight = 1;
};

/// The matching input event, or nullopt for events input does not take (window events,
/// touch-emulated mouse events, key repeats).
std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e, const SdlViewport& view);

/// Opens game controllers as they are plugged in (SDL's controller mapping) and closes them.
class SdlGamepads {
  public:
    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;
    /// Handles device added/removed events; returns true if the event was one of those.
    bool Handle(const SDL_Event& e);
    int count() const { return static_cast<int>(pads_.size()); }

  private:
    std::vector<_SDL_GameController*> pads_;
};

}  // namespace nb
