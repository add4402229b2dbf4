#pragma once
// Pointer events delivered by the UI system to components under a touch or the mouse.
#include "platform/core/math.h"

namespace nb {

struct PointerEvent {
    /// Touch finger id, or -1 for the mouse.
    int pointerId = -1;
    /// Screen pixels from the bottom-left.
    Vec2 position{0, 0};
    /// Movement since the last event of this pointer.
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
};

/// Implemented by widgets that take presses (Button, Slider, touch controls). The UI system
/// sends a press to the handlers of the first object, from the topmost hit graphic upward, that
/// has any; drags and the release go to that same object; a click follows a release over it.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    /// False makes the UI skip this handler (e.g. a non-interactable button).
    virtual bool AcceptsPointer() const { return true; }
};

}  // namespace nb
