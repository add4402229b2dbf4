/*
 * Builds a ready-made table that ties axis and button names to keys, mouse inputs and gamepad
 * controls. The result is returned by value, so a caller can change its copy without touching
 * shared state. Fields an entry leaves out take the defaults declared in the structs, so editing
 * those defaults also changes entries here.
 */
#include "platform/input/input_bindings.h"

namespace nb {

InputBindings InputBindings::Defaults() {
    using K = KeyCode;
    InputBindings b;
    // Sets no rates, so the struct defaults apply: sensitivity 3, gravity 3, dead zone 0.19, snap
    // on.
    b.axes.push_back({.name = "Horizontal",
                      .positive = {K::D, K::RightArrow},
                      .negative = {K::A, K::LeftArrow},
                      .padAxis = GamepadAxis::LeftX});
    b.axes.push_back({.name = "Vertical",
                      .positive = {K::W, K::UpArrow},
                      .negative = {K::S, K::DownArrow},
                      .padAxis = GamepadAxis::LeftY});
    // Mouse axes: 0.1 per pixel; the right stick turns at about 6 units per second.
    b.axes.push_back({.name = "Mouse X",
                      .padAxis = GamepadAxis::RightX,
                      .mouseAxis = 1,
                      .sensitivity = 0.1f,
                      .gravity = 0,
                      .snap = false,
                      .padScale = 0.1f});
    b.axes.push_back({.name = "Mouse Y",
                      .padAxis = GamepadAxis::RightY,
                      .mouseAxis = 2,
                      .sensitivity = 0.1f,
                      .gravity = 0,
                      .snap = false,
                      .padScale = 0.1f});
    b.axes.push_back(
        {.name = "Mouse ScrollWheel", .mouseAxis = 3, .sensitivity = 0.1f, .gravity = 0, .snap = false});
    // Inputs need not be unique: Space and pad A also appear under Submit below, so one press
    // matches both names.
    b.buttons.push_back({.name = "Jump", .keys = {K::Space}, .padButtons = {GamepadButton::A}});
    // Mouse button numbers follow InputEvent: 0 left, 1 right, 2 middle.
    b.buttons.push_back(
        {.name = "Fire1", .keys = {K::LeftControl}, .mouseButtons = {0}, .padButtons = {GamepadButton::X}});
    b.buttons.push_back(
        {.name = "Fire2", .keys = {K::LeftAlt}, .mouseButtons = {1}, .padButtons = {GamepadButton::B}});
    b.buttons.push_back(
        {.name = "Fire3", .keys = {K::LeftShift}, .mouseButtons = {2}, .padButtons = {GamepadButton::Y}});
    b.buttons.push_back({.name = "Submit", .keys = {K::Return, K::Space}, .padButtons = {GamepadButton::A}});
    b.buttons.push_back({.name = "Cancel", .keys = {K::Escape}, .padButtons = {GamepadButton::B}});
    return b;
}

}  // namespace nb
