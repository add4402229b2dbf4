/*
 * Translates key, gamepad button and gamepad axis codes to lower-case names and back. Each table
 * is indexed by enum value, so going to a name is a bounds-checked array read and going back is a
 * linear search that ignores ASCII case. Keys also accept a few aliases on reading.
 */
#include "platform/input/key_code.h"

#include <array>
#include <string>

namespace nb {
namespace {

// Order must match KeyCode exactly: index 37 is "space" because KeyCode::Space is 37. An extra
// name fails to compile, but a missing one only leaves an empty text at the end, so add names
// together with codes.
constexpr std::array<std::string_view, static_cast<int>(KeyCode::Count)> kKeyNames = {
    "none",      "a",    "b",          "c",           "d",         "e",          "f",        "g",
    "h",         "i",    "j",          "k",           "l",         "m",          "n",        "o",
    "p",         "q",    "r",          "s",           "t",         "u",          "v",        "w",
    "x",         "y",    "z",          "0",           "1",         "2",          "3",        "4",
    "5",         "6",    "7",          "8",           "9",         "space",      "return",   "escape",
    "backspace", "tab",  "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "up",        "down", "left",       "right",       "f1",        "f2",         "f3",       "f4",
    "f5",        "f6",   "f7",         "f8",          "f9",        "f10",        "f11",      "f12"};

constexpr std::array<std::string_view, static_cast<int>(GamepadButton::Count)> kButtonNames = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "left stick",
    "right stick",
    "left shoulder",
    "right shoulder",
    "dpad up",
    "dpad down",
    "dpad left",
    "dpad right"};

constexpr std::array<std::string_view, static_cast<int>(GamepadAxis::Count)> kAxisNames = {
    "left x", "left y", "right x", "right y", "left trigger", "right trigger"};

// Changes only A to Z, independent of the locale; other bytes pass through.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

template <typename E, std::size_t N>
std::optional<E> Lookup(const std::array<std::string_view, N>& names, std::string_view name) {
    // Only the searched name is lowered, so table entries must be lower-case to be found.
    const std::string n = Lower(name);
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == n) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view KeyName(KeyCode key) {
    // A negative code turns into a huge unsigned index, so the single comparison below rejects
    // both ends.
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "none";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    const std::string n = Lower(name);
    // Aliases work for reading only; KeyName gives "return", "escape", "left ctrl" and "right
    // ctrl".
    if (n == "enter") return KeyCode::Return;
    if (n == "esc") return KeyCode::Escape;
    if (n == "left control") return KeyCode::LeftControl;
    if (n == "right control") return KeyCode::RightControl;
    auto k = Lookup<KeyCode>(kKeyNames, n);
    // "none" is in the table so KeyName can print it, but it is not accepted as a key.
    if (k && *k == KeyCode::None) return std::nullopt;
    return k;
}

std::string_view GamepadButtonName(GamepadButton b) {
    const auto i = static_cast<std::size_t>(b);
    // The empty fallback matches no table entry, so it does not read back as a button.
    return i < kButtonNames.size() ? kButtonNames[i] : "";
}
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return Lookup<GamepadButton>(kButtonNames, name);
}
std::string_view GamepadAxisName(GamepadAxis a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kAxisNames.size() ? kAxisNames[i] : "";
}
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return Lookup<GamepadAxis>(kAxisNames, name);
}

}  // namespace nb
