#pragma once
// The touch-controls kit's shared state (engine service): virtual buttons by name, the
// sticks and pads on screen, and the desktop bindings that drive the same names from the
// keyboard, mouse and gamepad (assets/controls.json, built-in defaults when absent).
//
// Per frame, after the UI has delivered this frame's presses (input order 10): a button is
// held while any finger or bound key holds it, and "down" for exactly the frame it was
// pressed (a press and release inside one frame still counts once); pads publish the drag
// gathered this frame.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace nb {

class TouchStick;
class TouchPad;

struct DesktopButton {
    std::vector<KeyCode> keys;
    std::vector<int> mouseButtons;
    std::vector<GamepadButton> padButtons;
};

struct DesktopAxis {
    std::vector<KeyCode> positive;
    std::vector<KeyCode> negative;
    GamepadAxis padAxis = GamepadAxis::Count;
};

struct ControlBindings {
    std::map<std::string, DesktopButton> buttons;
    /// Stick axes by name ("Horizontal", "Vertical").
    std::map<std::string, DesktopAxis> stickAxes;
    /// Camera pad: canvas units of drag per pixel of mouse movement, and per second at full
    /// right-stick deflection.
    float mouseSensitivity = 0.15f;
    float padSensitivity = 400;
    /// "always", "cursorHidden" (default: mouse look while the game hides the pointer) or
    /// "rightButton" (while the right button is held).
    std::string mouseLook = "cursorHidden";
    /// The player's choice to pitch the camera the other way (a look drag up looks down).
    bool invertLook = false;

    /// WASD/arrows and the left stick for the stick; space, 1, 2, C, E, G, V, X, F1-F3, left
    /// Shift, Escape and pad buttons for Jump, Punch, Kick, SelectWeapon, Climb, Throw,
    /// CamControl, Walk, FirstPerson, Orbit, ThirdPerson, LookLock and Back. No key, mouse or
    /// pad button has two jobs.
    static ControlBindings Defaults();
    /// Reads a controls file; unknown key names fail with `error` naming them.
    static std::optional<ControlBindings> FromJson(const nlohmann::json& j, std::string& error);
    /// The same format FromJson reads (controls.json, the "controls" of the user's settings).
    nlohmann::json ToJson() const;
    /// Binds `button` to `input`, taking each of its keys, mouse and pad buttons away from any
    /// other button first, so that no input ever has two jobs.
    void Rebind(const std::string& button, const DesktopButton& input);
    /// "key 1: Punch and FirstPerson"-style lines for every input bound to several buttons.
    std::vector<std::string> Conflicts() const;
};

/// One virtual button this frame.
struct TouchButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
};

class TouchControls : public EngineService, public InputListener {
  public:
    FramePhase phase() const override { return FramePhase::Touch; }
    explicit TouchControls(Engine& engine);
    /// The kit of this engine, created on first use (bindings from <assets>/controls.json).
    static TouchControls& Of(Engine& engine);

    int InputOrder() const override { return 10; }
    void OnInputFrame(Input& input) override;

    /// Virtual button went down this frame (touch or desktop binding).
    bool GetButtonDown(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    /// A button's state, kept up to date every frame at the same address for the kit's life:
    /// whoever polls every frame keeps it instead of looking the name up each time.
    const TouchButtonState& ButtonState(const std::string& name) { return buttons_[name].now; }
    /// A stick axis by name from every stick on screen plus the desktop bindings, -1..1.
    float GetAxis(const std::string& name) const;
    /// The desktop (keyboard / gamepad) share of a stick axis.
    float DesktopAxisValue(const std::string& name) const;
    /// This frame's mouse-look and right-stick share of the camera pad, in canvas units.
    Vec2 DesktopLook() const { return desktopLook_; }

    const ControlBindings& bindings() const { return bindings_; }
    void SetBindings(ControlBindings b) { bindings_ = std::move(b); }
    /// Loads bindings from a file; a missing or broken file keeps the current ones (logged).
    bool LoadBindings(const std::filesystem::path& file);

    /// Changes one button's desktop binding now (see ControlBindings::Rebind).
    void Rebind(const std::string& button, const DesktopButton& input) { bindings_.Rebind(button, input); }
    /// The user's settings file (where changed bindings persist, under "controls").
    static std::filesystem::path UserSettingsFile();
    /// Lays the "controls" of a user settings file over the current bindings (buttons and stick
    /// axes it names, look values it sets). A missing file or section changes nothing; a broken
    /// one is logged and changes nothing.
    bool LoadUserBindings(const std::filesystem::path& settingsFile);
    /// Writes the current bindings as "controls" into a user settings file, keeping its other
    /// settings. A file that is not valid JSON is left untouched (logged), never overwritten.
    bool SaveUserBindings(const std::filesystem::path& settingsFile) const;

    // Called by the widgets.
    void Press(const std::string& name);
    void Release(const std::string& name);
    void Register(TouchStick* s);
    void Unregister(TouchStick* s);
    void Register(TouchPad* p);
    void Unregister(TouchPad* p);

  private:
    struct State {
        int holders = 0;
        int presses = 0;
        TouchButtonState now;
    };
    Engine& engine_;
    ControlBindings bindings_;
    // A map: its entries never move, so ButtonState's references stay valid.
    std::map<std::string, State> buttons_;
    std::vector<TouchStick*> sticks_;
    std::vector<TouchPad*> pads_;
    std::map<std::string, float> desktopAxes_;
    Vec2 desktopLook_{0, 0};
};

}  // namespace nb
