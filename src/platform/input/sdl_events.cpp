/*
 * Turns SDL events into the engine's InputEvent and keeps game controllers open while they are
 * connected. TranslateSdlEvent keeps no state: it maps SDL codes to engine codes and coordinates
 * to pixels counted from the bottom-left, and returns nullopt for events that carry no input for
 * the engine. SdlGamepads handles the connect and disconnect events that the translation ignores.
 * SDL sends button and axis events only for opened controllers, so connect events must reach
 * Handle before a pad can deliver input.
 */
#include "platform/input/sdl_events.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace nb {
namespace {

// Scancodes name physical key positions, not printed letters, so W, A, S and D stay in the same
// place on other keyboard layouts.
KeyCode FromScancode(SDL_Scancode s) {
    // Relies on the letters being consecutive in both enums: SDL_SCANCODE_C is 2 past A, and
    // KeyCode::A + 2 is KeyCode::C. The digit and function key ranges below work the same way.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // Handled apart from 1 to 9 because SDL places 0 after 9, while KeyCode places Alpha0
        // before Alpha1.
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        // Keypad Enter shares a code with Return, so the two cannot be told apart later.
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // the device back key
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return KeyCode::None;
    }
}

// SDL counts left 1, middle 2, right 3, while InputEvent uses 0 left, 1 right, 2 middle, so
// subtracting one would swap right and middle. Buttons past X1 share the number 4.
int FromMouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return 4;
    }
}

// A button with no engine code gives nullopt, and its event is then dropped.
std::optional<GamepadButton> FromPadButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& e, const SdlViewport& v) {
    using T = InputEvent::Type;
    // Mouse positions arrive in window units, which differ from pixels on high-density displays: a
    // window 1280 wide with 2560 pixels gives a scale of 2. The lower bound of 1 prevents division
    // by zero when the window size is 0.
    const float sx = static_cast<float>(v.pixelWidth) / static_cast<float>(std::max(1, v.windowWidth));
    const float sy = static_cast<float>(v.pixelHeight) / static_cast<float>(std::max(1, v.windowHeight));
    // SDL counts y downward from the top; ours counts upward from the bottom.
    const auto point = [&](int x, int y) {
        // With a window height of 720 and 1440 pixels, y = 0 maps to 1440 and y = 700 maps to 1440
        // - 1400 = 40.
        return Vec2(static_cast<float>(x) * sx,
                    static_cast<float>(v.pixelHeight) - static_cast<float>(y) * sy);
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key produces one KeyDown until it is released.
            if (e.key.repeat) return std::nullopt;
            const KeyCode k = FromScancode(e.key.keysym.scancode);
            if (k == KeyCode::None) return std::nullopt;
            return InputEvent::Key(k, e.type == SDL_KEYDOWN);
        }
        case SDL_MOUSEMOTION: {
            // SDL can also report a touch as a made-up mouse event. The finger events below
            // already cover it, so letting it through would count the touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            InputEvent ev = InputEvent::Mouse(T::MouseMove, 0, point(e.motion.x, e.motion.y));
            // A movement needs the scale and the y flip but not the height offset that a position
            // gets: 3 units down at scale 2 is -6.
            ev.delta = {static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy};
            return ev;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            return InputEvent::Mouse(e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp,
                                     FromMouseButton(e.button.button), point(e.button.x, e.button.y));
        case SDL_MOUSEWHEEL: {
            InputEvent ev{.type = T::MouseWheel};
            // The precise values keep fractions of a notch, as smooth wheels and touchpads send
            // them.
            ev.delta = {e.wheel.preciseX, e.wheel.preciseY};
            return ev;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const T t = e.type == SDL_FINGERDOWN ? T::TouchDown
                        : e.type == SDL_FINGERUP ? T::TouchUp
                                                 : T::TouchMove;
            // Finger coordinates are fractions of the window from 0 to 1, so they scale by the
            // pixel size directly and skip the window-to-pixel factor. The point (0.25, 0.25) on
            // 1000 x 800 pixels becomes (250, 600).
            const Vec2 p(e.tfinger.x * static_cast<float>(v.pixelWidth),
                         (1.0f - e.tfinger.y) * static_cast<float>(v.pixelHeight));
            // SDL finger ids are 64-bit. Keeping the low 31 bits gives a non-negative int, and the
            // same finger gets the same id from down to up.
            return InputEvent::Touch(t, static_cast<int>(e.tfinger.fingerId & 0x7fffffff), p);
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = FromPadButton(e.cbutton.button))
                return InputEvent::Pad(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return std::nullopt;
        case SDL_CONTROLLERAXISMOTION: {
            // Maps the signed 16-bit reading so that 32767 becomes 1. No dead zone is applied
            // here; the raw value is passed on.
            const float raw = static_cast<float>(e.caxis.value) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    return InputEvent::PadStick(GamepadAxis::LeftX, raw);
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL reports a stick pushed down as positive, while GamepadAxis has +y up,
                    // hence the sign change on both vertical axes.
                    return InputEvent::PadStick(GamepadAxis::LeftY, -raw);
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    return InputEvent::PadStick(GamepadAxis::RightX, raw);
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    return InputEvent::PadStick(GamepadAxis::RightY, -raw);
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    return InputEvent::PadStick(GamepadAxis::LeftTrigger, raw);
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    return InputEvent::PadStick(GamepadAxis::RightTrigger, raw);
                default:
                    return std::nullopt;
            }
        }
        default:
            return std::nullopt;
    }
}

// A failure is only logged, so the object still exists and the program runs on without pads.
SdlGamepads::SdlGamepads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Input: no game controller support: ") + SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
    // Controllers must be closed before the subsystem shuts down, since the pointers are not valid
    // after that.
    for (auto* p : pads_) SDL_GameControllerClose(p);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Returns true for connect and disconnect events, even if opening the pad failed or no open pad
// matched, and false for anything else.
bool SdlGamepads::Handle(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // In a connect event "which" is a device index, the form SDL_GameControllerOpen expects.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_.push_back(c);
            Log::Info(std::string("Input: gamepad connected: ") +
                      (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (std::size_t i = 0; i < pads_.size(); ++i) {
            // In a disconnect event "which" is an instance id instead, so the pad is found by
            // asking each open controller for its id.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == e.cdevice.which) {
                SDL_GameControllerClose(pads_[i]);
                // Erasing shifts the later entries down, so the loop must stop here; an instance
                // id belongs to one pad, so nothing is left to find.
                pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(i));
                Log::Info("Input: gamepad disconnected");
                break;
            }
        }
        return true;
    }
    return false;
}

}  // namespace nb
