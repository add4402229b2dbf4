/*
 * Turns one frame of input into at most one new binding, and a binding into text for people.
 * CaptureBinding keeps no state, so a waiting screen can call it every frame until it reports an
 * input or a cancel.
 */
#include "platform/kits/touch/binding_capture.h"

#include <cctype>
#include <iterator>

namespace nb {

// Keys are tried before mouse buttons, and those before the gamepad. The first hit returns, so
// presses in the same frame never combine into one binding.
BindingCapture CaptureBinding(const Input& input) {
    BindingCapture out;
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (!input.GetKeyDown(key)) continue;
        if (key == KeyCode::Escape) {
            out.cancelled = true;
            return out;
        }
        out.input = DesktopButton{{key}, {}, {}};
        return out;
    }
    for (int m = 1; m < 3; ++m) {
        if (input.GetMouseButtonDown(m)) {
            out.input = DesktopButton{{}, {m}, {}};
            return out;
        }
    }
    for (int p = 0; p < static_cast<int>(GamepadButton::Count); ++p) {
        const auto pad = static_cast<GamepadButton>(p);
        if (input.GetPadButtonDown(pad)) {
            out.input = DesktopButton{{}, {}, {pad}};
            return out;
        }
    }
    return out;
}

std::string DescribeBinding(const DesktopButton& b) {
    std::string text;
    auto add = [&](std::string part) {
        if (!part.empty()) part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
        text += (text.empty() ? "" : " / ") + part;
    };
    for (KeyCode k : b.keys) add(std::string(KeyName(k)));
    static const char* const kMouse[] = {"Left click", "Right click", "Middle click"};
    // A button outside the three named ones shows its number, so 4 reads "Mouse 4".
    for (int m : b.mouseButtons) add(m >= 0 && m < 3 ? kMouse[m] : "Mouse " + std::to_string(m));
    // Pad buttons by the short names printed on pads.
    static const char* const kPad[] = {"A",  "B",  "X",  "Y",  "Back", "Guide", "Start", "LS",
                                       "RS", "LB", "RB", "Up", "Down", "Left",  "Right"};
    // A GamepadButton is used as an index into the table, so adding one without a name stops the
    // build.
    static_assert(std::size(kPad) == static_cast<std::size_t>(GamepadButton::Count));
    for (GamepadButton p : b.padButtons) add(std::string("Pad ") + kPad[static_cast<int>(p)]);
    return text.empty() ? "-" : text;
}

}  // namespace nb
