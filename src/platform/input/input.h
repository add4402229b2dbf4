#pragma once
// The engine's input service: keys, mouse, touches, gamepad and named axes and buttons, as
// they stand for the current frame. Reach it with Input::Of(engine).
//
// Each frame, in the engine's input-poll phase (BeginFrame):
//   1. last frame's down/up edges are cleared; ended touches are dropped, others go Stationary
//   2. every service that is an InputSource (the window back end) feeds its events; during
//      script playback live events are ignored and the script's events for this frame are used
//   3. the events are applied in order; a press and release of the same control in one frame
//      reads as pressed this frame, and the release is applied next frame (no tap is lost)
//   4. axes are smoothed by the real frame time
//   5. services that are InputListeners (UI pointer events, touch controls) run, lowest order
//      first, so everything after the poll sees one consistent picture
// Positions are pixels from the bottom-left corner of the screen.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_event.h"
#include "platform/input/input_script.h"
#include "platform/input/key_code.h"

namespace nb {

class Input;

/// Screen edges in pixels (left, bottom, right, top), e.g. the part a notch covers.
struct ScreenInsets {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
    bool operator==(const ScreenInsets&) const = default;
};

/// A service that produces raw events (the SDL window back end).
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void PollInput(Input& input) = 0;
};

/// A service that reacts to the frame's input right after the poll.
class InputListener {
  public:
    virtual ~InputListener() = default;
    /// Lower runs first (UI pointer events 0, touch controls 10).
    virtual int InputOrder() const { return 0; }
    virtual void OnInputFrame(Input& input) = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
    /// Movement since last frame.
    Vec2 deltaPosition{0, 0};
    Vec2 startPosition{0, 0};
};

class Input : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::Input; }
    explicit Input(Engine& engine);

    /// The engine's Input service, created on first use.
    static Input& Of(Engine& engine);

    void BeginFrame() override;

    // --- keys ---------------------------------------------------------------------------------
    bool GetKey(KeyCode k) const { return Bit(keys_, k); }
    bool GetKeyDown(KeyCode k) const { return Bit(keysDown_, k); }
    bool GetKeyUp(KeyCode k) const { return Bit(keysUp_, k); }
    /// By name ("1", "escape", "left shift"); unknown names are logged once and read false.
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;
    bool anyKey() const;
    bool anyKeyDown() const;

    // --- mouse --------------------------------------------------------------------------------
    bool GetMouseButton(int button) const { return InRange(button) && mouse_[Idx(button)]; }
    bool GetMouseButtonDown(int button) const { return InRange(button) && mouseDown_[Idx(button)]; }
    bool GetMouseButtonUp(int button) const { return InRange(button) && mouseUp_[Idx(button)]; }
    Vec2 mousePosition() const { return mousePosition_; }
    /// Pixels moved this frame.
    Vec2 mouseDelta() const { return mouseDelta_; }
    Vec2 mouseScrollDelta() const { return scroll_; }
    /// True once the mouse has reported a position (desktop only).
    bool mousePresent() const { return mousePresent_; }

    // --- touches ------------------------------------------------------------------------------
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch by index (0..touchCount-1); out of range gives a default touch and a log line.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // --- gamepad (all connected pads merged) ---------------------------------------------------
    bool GetPadButton(GamepadButton b) const { return PadBit(pad_, b); }
    bool GetPadButtonDown(GamepadButton b) const { return PadBit(padDown_, b); }
    bool GetPadButtonUp(GamepadButton b) const { return PadBit(padUp_, b); }
    float GetPadAxis(GamepadAxis a) const;

    // --- named axes and buttons ---------------------------------------------------------------
    /// Smoothed value, -1..1 for key axes ("Horizontal", "Vertical"), mouse movement for
    /// "Mouse X"/"Mouse Y". Unknown names are logged once and read 0.
    float GetAxis(std::string_view name) const;
    /// Unsmoothed: -1, 0 or 1 from keys, or the pad's value.
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    const InputBindings& bindings() const { return bindings_; }
    void SetBindings(InputBindings b);

    // --- screen and cursor ----------------------------------------------------------------------
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Set by the window back end (and by scripts); 1280×720 until then.
    void SetScreenSize(int width, int height);
    /// Pixels along each edge that a notch, rounded corners or system bars may cover; the UI
    /// keeps its content inside. Negative values count as 0; insets never eat more than half
    /// the screen on an axis.
    void SetSafeAreaInsets(const ScreenInsets& insets);
    /// The insets clamped to the current screen.
    ScreenInsets safeAreaInsets() const;
    /// Pixels per inch of the display, 0 when unknown (then the UI sizes only by resolution).
    void SetDisplayDpi(float dpi) { displayDpi_ = std::isfinite(dpi) && dpi > 0 ? dpi : 0; }
    float displayDpi() const { return displayDpi_; }
    bool cursorVisible() const { return cursorVisible_; }
    /// The window applies it; hidden also means "mouse look" for the desktop controls.
    void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool focused() const { return focused_; }

    // --- feeding, scripts and replays ---------------------------------------------------------
    /// Queues a live event for the next poll (window back ends, tests).
    void Feed(const InputEvent& e) { queue_.push_back(e); }
    /// Plays a script from the next frame on (frame 0); live events are ignored meanwhile
    /// when `exclusive`. Starting another one replaces it.
    void Play(InputScript script, bool exclusive = true);
    void StopPlayback();
    bool playing() const { return script_.has_value(); }
    /// True once every frame of the playing script has been applied.
    bool playbackFinished() const;
    /// Records every applied event from the next frame on.
    void StartRecording(std::uint64_t seed = 1, float frameTime = 1.0f / 60.0f);
    /// Ends the recording and returns it.
    InputScript StopRecording();
    bool recording() const { return recording_.has_value(); }
    /// Frames polled since this service was made.
    std::int64_t frame() const { return frame_; }

  private:
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
    static constexpr int kMouseButtons = 5;
    static bool InRange(int b) { return b >= 0 && b < kMouseButtons; }
    static std::size_t Idx(int i) { return static_cast<std::size_t>(i); }
    static bool Bit(const std::array<bool, kKeys>& a, KeyCode k) {
        const int i = static_cast<int>(k);
        return i > 0 && i < kKeys && a[Idx(i)];
    }
    static bool PadBit(const std::array<bool, kPadButtons>& a, GamepadButton b) {
        const int i = static_cast<int>(b);
        return i >= 0 && i < kPadButtons && a[Idx(i)];
    }
    void Apply(const InputEvent& e, std::vector<InputEvent>& deferred);
    /// Whether an event of this finger already waits for the next frame (later ones queue
    /// behind it, so a finger's events keep their order).
    static bool PendingTouch(const std::vector<InputEvent>& deferred, int fingerId);
    void ReleaseAll(std::vector<InputEvent>& deferred);
    void UpdateAxes(float dt);
    float RawAxis(const AxisBinding& a) const;
    /// The axis from its keys' value (smoothed or raw), the pad and the mouse.
    float AxisValue(const AxisBinding& a, float keys) const;
    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;
    KeyCode NamedKey(std::string_view name) const;
    void WarnOnce(const std::string& what) const;
    template <typename F>
    bool AnyButton(std::string_view name, F&& test) const;

    Engine& engine_;
    std::int64_t frame_ = 0;
    std::array<bool, kKeys> keys_{}, keysDown_{}, keysUp_{};
    std::array<bool, kMouseButtons> mouse_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, kPadButtons> pad_{}, padDown_{}, padUp_{};
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> padAxes_{};
    // Controls pressed this frame (a release of one of them waits for next frame).
    std::array<bool, kKeys> keyPressedNow_{};
    std::array<bool, kMouseButtons> mousePressedNow_{};
    std::array<bool, kPadButtons> padPressedNow_{};
    Vec2 mousePosition_{0, 0};
    Vec2 mouseDelta_{0, 0};
    Vec2 scroll_{0, 0};
    bool mousePresent_ = false;
    std::vector<Touch> touches_;
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> deferred_;
    InputBindings bindings_;
    std::vector<float> axisValues_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    ScreenInsets safeArea_;
    float displayDpi_ = 0;
    bool cursorVisible_ = true;
    bool focused_ = true;
    std::optional<InputScript> script_;
    bool scriptExclusive_ = true;
    std::int64_t scriptStart_ = 0;
    std::optional<InputScript> recording_;
    std::int64_t recordStart_ = 0;
    mutable std::vector<std::string> warned_;
};

}  // namespace nb
