#pragma once
// One raw input happening: what the window back end, a test table or a replay file feeds into
// Input. Positions are pixels from the bottom-left corner of the screen.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.h"
#include "platform/input/key_code.h"

namespace nb {

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        MouseMove,  // position; delta is derived unless given
        MouseDown,  // button 0 left, 1 right, 2 middle
        MouseUp,
        MouseWheel,  // delta.y: notches, up positive
        TouchDown,   // id, position
        TouchMove,
        TouchUp,
        TouchCancel,
        PadButtonDown,
        PadButtonUp,
        PadAxis,  // axis, value
        Focus,    // value 1 gained, 0 lost (releases everything held)
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    /// Mouse button, touch finger id or gamepad control (GamepadButton / GamepadAxis value).
    int id = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    float value = 0;

    static InputEvent Key(KeyCode k, bool down) {
        return {.type = down ? Type::KeyDown : Type::KeyUp, .key = k};
    }
    static InputEvent Touch(Type t, int finger, Vec2 pos) {
        return {.type = t, .id = finger, .position = pos};
    }
    static InputEvent Mouse(Type t, int button, Vec2 pos) {
        return {.type = t, .id = button, .position = pos};
    }
    static InputEvent Pad(GamepadButton b, bool down) {
        return {.type = down ? Type::PadButtonDown : Type::PadButtonUp, .id = static_cast<int>(b)};
    }
    static InputEvent PadStick(GamepadAxis a, float v) {
        return {.type = Type::PadAxis, .id = static_cast<int>(a), .value = v};
    }

    bool operator==(const InputEvent&) const = default;
};

/// {"type": "keyDown", "key": "space"}, {"type": "touchDown", "id": 1, "x": 100, "y": 80}, ...
nlohmann::json ToJson(const InputEvent& e);
/// Parses one event; on a malformed one returns nullopt and sets `error`.
std::optional<InputEvent> InputEventFromJson(const nlohmann::json& j, std::string& error);

}  // namespace nb
