#pragma once
// Named axes and buttons of the engine's own input ("Horizontal", "Mouse X", "Jump", ...).
#include <string>
#include <vector>

#include "platform/input/key_code.h"

namespace nb {

struct AxisBinding {
    std::string name;
    std::vector<KeyCode> positive;
    std::vector<KeyCode> negative;
    /// Gamepad stick axis added to the keys (GamepadAxis::Count for none).
    GamepadAxis padAxis = GamepadAxis::Count;
    /// 0 none, 1 mouse x, 2 mouse y, 3 wheel: the mouse's movement this frame, in pixels.
    int mouseAxis = 0;
    /// Keys: units per second toward the pressed direction; mouse: multiplier of pixels.
    float sensitivity = 3;
    /// Units per second back to rest when no key is held.
    float gravity = 3;
    /// Pad values below this magnitude read as zero.
    float dead = 0.19f;
    /// Pressing the opposite direction jumps to zero first instead of sliding through it.
    bool snap = true;
    bool invert = false;
    /// Stick-style axes (0..1 per second for the pad's right stick).
    float padScale = 1;
};

struct ButtonBinding {
    std::string name;
    std::vector<KeyCode> keys;
    std::vector<int> mouseButtons;
    std::vector<GamepadButton> padButtons;
};

struct InputBindings {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;
    /// Horizontal/Vertical on WASD, arrows and the left stick; Mouse X/Y on the mouse and the
    /// right stick; Mouse ScrollWheel; buttons Jump, Fire1, Fire2, Fire3, Submit, Cancel.
    static InputBindings Defaults();
};

}  // namespace nb
