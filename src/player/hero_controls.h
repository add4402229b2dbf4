#pragma once
// Everything the hero and his camera can be told in one frame, as plain data. Exactly one
// source fills it per frame: the touch controls (which the keyboard, mouse and gamepad drive
// through the bindings of assets/controls.json), a scripted track (tests, demos), or a bot.
// The hero and the camera read nothing else, so a bot or a script takes exactly the path a
// person's fingers take.
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace nb {
class Engine;
class TouchPad;
class TouchStick;
struct TouchButtonState;
}  // namespace nb

/// One button as the hero sees it: pressed this frame, and held.
struct ControlButton {
    bool down = false;
    bool held = false;
};

struct HeroControls {
    /// Movement stick, -1..1 each: x right, y forward.
    nb::Vec2 move{0, 0};
    /// Look drag of this frame in camera-pad units: x turns right, y pitches up.
    nb::Vec2 look{0, 0};

    ControlButton jump;
    ControlButton punch;
    ControlButton kick;
    ControlButton selectWeapon;
    ControlButton climb;
    ControlButton throwStar;
    /// Walk gait toggle.
    ControlButton walk;
    /// Toggles first and third person.
    ControlButton camControl;
    /// Camera mode keys.
    ControlButton firstPerson;
    ControlButton orbit;
    ControlButton thirdPerson;
    /// Held: the look drag does not pitch the camera and does not turn the hero.
    ControlButton lookLock;
    /// Back / pause.
    ControlButton back;
    // Moves the game has animations for but no default binding: evasion taps per direction,
    // sprint and sneak toggles, flight, dances, lever and button actions.
    ControlButton evadeForward;
    ControlButton evadeBack;
    ControlButton evadeLeft;
    ControlButton evadeRight;
    ControlButton sprint;
    ControlButton sneak;
    ControlButton fly;
    ControlButton nextWeapon;
    ControlButton dance1;
    ControlButton dance2;
    ControlButton dance3;
    ControlButton pullLever;
    ControlButton pushButton;

    /// Every button with the control name it is bound to in controls.json and in scripts.
    struct Named {
        std::string_view name;
        ControlButton HeroControls::*button;
    };
    static constexpr std::size_t kButtonCount = 26;
    static const std::array<Named, kButtonCount>& Buttons();
    /// The button of a control name, or null.
    ControlButton* Find(std::string_view name);
};

/// A filler of the control struct; the hero asks his one source once per frame.
class HeroControlSource {
  public:
    virtual ~HeroControlSource() = default;
    /// Writes this frame's controls (the struct arrives cleared); `dt` is the frame's real time.
    virtual void Fill(HeroControls& out, float dt) = 0;
};

/// The touch controls kit: the stick and camera pad the hero took from his HUD, and the kit's
/// virtual buttons by name (keyboard, mouse and gamepad included through their bindings).
class TouchControlSource : public HeroControlSource {
  public:
    TouchControlSource(nb::Engine& engine, nb::TouchStick* stick, nb::TouchPad* pad);
    void Fill(HeroControls& out, float dt) override;

  private:
    nb::Engine& engine_;
    nb::Ref<nb::TouchStick> stick_;
    nb::Ref<nb::TouchPad> pad_;
    /// The kit's state of each of HeroControls::Buttons(), found once (every hero polls every frame).
    std::array<const nb::TouchButtonState*, HeroControls::kButtonCount> buttons_{};
};

/// A scripted track: spans of held buttons, stick and look values over real time from the
/// first frame the hero asks it. A button reads "down" on the first frame a span holds it;
/// past the last span everything is released.
class ScriptedControls : public HeroControlSource {
  public:
    struct Span {
        float from = 0;
        float to = 0;
        nb::Vec2 move{0, 0};
        /// Look drag per frame while the span lasts.
        nb::Vec2 look{0, 0};
        /// Control names held during the span (HeroControls::Buttons()).
        std::vector<std::string_view> hold;
    };
    explicit ScriptedControls(std::vector<Span> spans) : spans_(std::move(spans)) {}
    void Fill(HeroControls& out, float dt) override;
    /// Seconds of track played so far.
    float time() const { return time_; }

  private:
    std::vector<Span> spans_;
    float time_ = 0;
    bool started_ = false;
    HeroControls last_;
};
