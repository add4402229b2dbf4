#pragma once
// Waiting for the input a player wants on a button (the remapping screen): the first key,
// mouse button or gamepad button pressed this frame becomes the new binding, so game code
// rebinds without ever naming a key.
#include <optional>
#include <string>

#include "platform/input/input.h"
#include "platform/kits/touch/touch_controls.h"

namespace nb {

/// What one frame of input says to a waiting rebind.
struct BindingCapture {
    /// The new binding, when something was pressed this frame.
    std::optional<DesktopButton> input;
    /// Escape: the player gave up; the binding stays as it was.
    bool cancelled = false;
};

/// Reads this frame's presses: a key (Escape cancels), a mouse button other than the left
/// one (which clicks the screen itself), or a gamepad button.
BindingCapture CaptureBinding(const Input& input);

/// "Space / pad A"-style text of a binding for the settings screen; "-" when unbound.
std::string DescribeBinding(const DesktopButton& b);

}  // namespace nb
