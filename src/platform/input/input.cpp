/*
 * Turns raw events into per-frame control state, with BeginFrame driving the work. Events wait in
 * queue_ until the poll, where a playing script may replace or extend them, and then pass through
 * Apply. Apply either changes the state at once or puts the event into a deferred list, which the
 * next poll handles before anything new. The getters read the resulting state, combining keys,
 * mouse and pad through the named bindings. Entry i of axisValues_ belongs to entry i of
 * bindings_.axes, so the two must be resized together.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"

namespace nb {
namespace {

// Values inside the dead zone read 0 and the rest is stretched, keeping its sign: with dead 0.2,
// an input of -0.6 gives -(0.4 / 0.8) = -0.5. Pad values are clamped to -1..1 beforehand, so a
// dead zone of 1 returns early and never divides by zero.
float DeadZone(float v, float dead) {
    const float a = std::fabs(v);
    if (a <= dead) return 0;
    // Rescale so the value still reaches 1 at full deflection.
    return std::copysign(std::min(1.0f, (a - dead) / (1.0f - dead)), v);
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine), bindings_(InputBindings::Defaults()) {
    axisValues_.assign(bindings_.axes.size(), 0.0f);
}

Input& Input::Of(Engine& engine) {
    if (auto* in = engine.services().Get<Input>()) return *in;
    return engine.services().Emplace<Input>(engine);
}

void Input::SetBindings(InputBindings b) {
    bindings_ = std::move(b);
    // Smoothing restarts from zero, since old values may belong to different axes.
    axisValues_.assign(bindings_.axes.size(), 0.0f);
}

void Input::SetScreenSize(int width, int height) {
    // At least one pixel, so a zero or negative size is never stored.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Input::SetSafeAreaInsets(const ScreenInsets& insets) {
    // NaN and infinity also count as 0; otherwise they would spoil the sums in safeAreaInsets.
    const auto edge = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    safeArea_ = {edge(insets.left), edge(insets.bottom), edge(insets.right), edge(insets.top)};
}

// Limits a copy and leaves the stored insets as they were set, so a later, larger screen can use
// them in full.
ScreenInsets Input::safeAreaInsets() const {
    // Whatever was asked, at least half of each axis stays usable.
    const auto fit = [](float a, float b, float size) {
        const float over = a + b - size * 0.5f;
        if (over <= 0) return std::pair{a, b};
        // Both sides shrink by one factor, keeping their ratio. On a 1000 pixel axis, 400 and 200
        // are scaled by 500 / 600 to about 333 and 167. The divisor is above zero here because a +
        // b exceeds half of a positive size.
        const float k = size * 0.5f / (a + b);
        return std::pair{a * k, b * k};
    };
    const auto [l, r] = fit(safeArea_.left, safeArea_.right, static_cast<float>(screenWidth_));
    const auto [b, t] = fit(safeArea_.bottom, safeArea_.top, static_cast<float>(screenHeight_));
    return {l, b, r, t};
}

void Input::BeginFrame() {
    keysDown_.fill(false);
    keysUp_.fill(false);
    keyPressedNow_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    mousePressedNow_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    padPressedNow_.fill(false);
    mouseDelta_ = {0, 0};
    scroll_ = {0, 0};
    // Finished touches were visible for one whole frame. Dropping them before new events are
    // applied also lets a waiting touch reuse the finger id.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }

    // Live sources first, even during playback: the window must still see quit and resize.
    const auto& items = engine_.services().items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto* src = dynamic_cast<InputSource*>(items[i].second.get())) src->PollInput(*this);

    std::vector<InputEvent> fresh = std::move(queue_);
    // A moved-from vector has unspecified contents, so it is cleared explicitly before events
    // gather for the next poll.
    queue_.clear();
    if (script_) {
        if (scriptExclusive_) fresh.clear();
        // Script frames count from the Play call: if that happened at frame_ 120, the poll at 120
        // looks up frame 0. Without exclusive playback, live events stay and come before the
        // script's.
        auto it = script_->frames.find(frame_ - scriptStart_);
        if (it != script_->frames.end()) fresh.insert(fresh.end(), it->second.begin(), it->second.end());
    }
    // Only new events are recorded, not carried ones, because playback defers them again by
    // itself; recording both would apply them twice. The length also counts quiet frames, so
    // reaching relative frame 9 makes it 10.
    if (recording_) {
        for (const InputEvent& e : fresh) recording_->Add(frame_ - recordStart_, e);
        recording_->length = std::max(recording_->length, frame_ - recordStart_ + 1);
    }

    // Apply writes to a separate list, so an event put off now waits for the next poll. Carried
    // events go first to keep the order: a release held over from last frame must come before a
    // new press of the same control.
    std::vector<InputEvent> nextDeferred;
    const std::vector<InputEvent> carried = std::move(deferred_);
    deferred_.clear();
    for (const InputEvent& e : carried) Apply(e, nextDeferred);
    for (const InputEvent& e : fresh) Apply(e, nextDeferred);
    deferred_ = std::move(nextDeferred);

    UpdateAxes(engine_.clock().unscaledDeltaTime);
    // Advanced before the listeners run, so a script or recording started by a listener has its
    // frame 0 at the next poll.
    ++frame_;

    std::vector<std::pair<int, InputListener*>> listeners;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto* l = dynamic_cast<InputListener*>(items[i].second.get()))
            listeners.emplace_back(l->InputOrder(), l);
    // The stable sort keeps listeners of equal order in service order.
    std::stable_sort(listeners.begin(), listeners.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [order, l] : listeners) l->OnInputFrame(*this);
}

void Input::Apply(const InputEvent& e, std::vector<InputEvent>& deferred) {
    using T = InputEvent::Type;
    // A repeated down event for a held control is ignored, so key auto-repeat gives no further
    // down edges.
    const auto press = [&](bool& held, bool& down, bool& now) {
        if (held) return;
        held = down = now = true;
    };
    // A release in the same frame as its press is put off, so the control reads held for one
    // frame. A release of something not held leaves no up edge.
    const auto release = [&](bool& held, bool& up, bool now) {
        if (now) {
            deferred.push_back(e);
            return;
        }
        if (!held) return;
        held = false;
        up = true;
    };
    const int k = static_cast<int>(e.key);
    // Code 0 is refused here, as it is in Bit, so that slot never becomes held.
    const bool keyOk = k > 0 && k < kKeys;
    const bool mouseOk = InRange(e.id);
    const bool padOk = e.id >= 0 && e.id < kPadButtons;
    switch (e.type) {
        case T::KeyDown:
            if (keyOk) press(keys_[Idx(k)], keysDown_[Idx(k)], keyPressedNow_[Idx(k)]);
            break;
        case T::KeyUp:
            if (keyOk) release(keys_[Idx(k)], keysUp_[Idx(k)], keyPressedNow_[Idx(k)]);
            break;
        case T::MouseMove:
            // An event's own delta wins if it is not zero; otherwise the distance from the last
            // position is used, or zero before any position is known. Several moves in one frame
            // add up.
            mouseDelta_ +=
                e.delta != Vec2(0, 0) ? e.delta : (mousePresent_ ? e.position - mousePosition_ : Vec2(0, 0));
            mousePosition_ = e.position;
            mousePresent_ = true;
            break;
        case T::MouseDown:
            mousePosition_ = e.position;
            mousePresent_ = true;
            if (mouseOk) press(mouse_[Idx(e.id)], mouseDown_[Idx(e.id)], mousePressedNow_[Idx(e.id)]);
            break;
        case T::MouseUp:
            if (mouseOk) release(mouse_[Idx(e.id)], mouseUp_[Idx(e.id)], mousePressedNow_[Idx(e.id)]);
            // If the release was put off, the pointer stays at the press position for this frame
            // and moves when the release is applied. The mouseOk test comes first to keep a bad
            // button number from indexing the array.
            if (!mouseOk || !mousePressedNow_[Idx(e.id)]) mousePosition_ = e.position;
            break;
        case T::MouseWheel:
            scroll_ += e.delta;
            break;
        case T::TouchDown: {
            // Phones hand a lifted finger's id to the next finger at once. When the lift and the
            // new touch arrive in one frame, the lift must still be seen (a button let go) and
            // the new touch starts next frame; a touch whose lift never came is cancelled.
            bool wait = PendingTouch(deferred, e.id);
            for (Touch& t : touches_) {
                if (t.fingerId != e.id || t.phase == TouchPhase::Began) continue;
                if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                    t.phase = TouchPhase::Canceled;
                // The wait lasts until the next poll has dropped the finished touch; then the new
                // one can begin with a fresh start position.
                wait = true;
            }
            if (wait) {
                deferred.push_back(e);
                break;
            }
            // Any touch still carrying this id began in this same frame, and the new one replaces
            // it. This keeps one entry per finger.
            std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == e.id; });
            touches_.push_back({.fingerId = e.id,
                                .phase = TouchPhase::Began,
                                .position = e.position,
                                .startPosition = e.position});
            break;
        }
        case T::TouchMove:
            if (PendingTouch(deferred, e.id)) {
                deferred.push_back(e);  // stays behind this finger's waiting events
                break;
            }
            for (Touch& t : touches_) {
                if (t.fingerId != e.id || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                    continue;
                t.deltaPosition += e.position - t.position;
                t.position = e.position;
                // A touch that began this frame keeps saying Began even when it moves, or readers
                // would miss its start. The movement still shows in deltaPosition.
                if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            }
            break;
        case T::TouchUp:
        case T::TouchCancel:
            if (PendingTouch(deferred, e.id)) {
                deferred.push_back(e);
                break;
            }
            for (Touch& t : touches_) {
                if (t.fingerId != e.id || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                    continue;
                if (t.phase == TouchPhase::Began) {
                    deferred.push_back(e);  // a tap within one frame still shows as Began first
                } else {
                    t.deltaPosition += e.position - t.position;
                    t.position = e.position;
                    t.phase = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                }
            }
            break;
        case T::PadButtonDown:
            if (padOk) press(pad_[Idx(e.id)], padDown_[Idx(e.id)], padPressedNow_[Idx(e.id)]);
            break;
        case T::PadButtonUp:
            if (padOk) release(pad_[Idx(e.id)], padUp_[Idx(e.id)], padPressedNow_[Idx(e.id)]);
            break;
        case T::PadAxis:
            // The clamp keeps later dead zone and axis results within range.
            if (e.id >= 0 && e.id < static_cast<int>(GamepadAxis::Count))
                padAxes_[Idx(e.id)] = std::clamp(e.value, -1.0f, 1.0f);
            break;
        case T::Focus:
            focused_ = e.value > 0.5f;
            if (!focused_) ReleaseAll(deferred);
            break;
    }
}

// Example: down, up, down of one finger in a single frame. The first down begins the touch, the up
// waits, and the second down queues behind it. Next frame the up ends the touch and the down waits
// again; it begins in the third frame.
bool Input::PendingTouch(const std::vector<InputEvent>& deferred, int fingerId) {
    using T = InputEvent::Type;
    return std::any_of(deferred.begin(), deferred.end(), [&](const InputEvent& d) {
        const bool touch = d.type == T::TouchDown || d.type == T::TouchMove || d.type == T::TouchUp ||
                           d.type == T::TouchCancel;
        return touch && d.id == fingerId;
    });
}

// Releases go through Apply so that up edges appear as usual, and a control pressed this very
// frame still shows its press first.
void Input::ReleaseAll(std::vector<InputEvent>& deferred) {
    // Losing focus must not leave a key stuck down: everything held is let go.
    for (int k = 1; k < kKeys; ++k)
        if (keys_[Idx(k)]) Apply(InputEvent::Key(static_cast<KeyCode>(k), false), deferred);
    for (int b = 0; b < kMouseButtons; ++b)
        if (mouse_[Idx(b)]) Apply(InputEvent::Mouse(InputEvent::Type::MouseUp, b, mousePosition_), deferred);
    for (int b = 0; b < kPadButtons; ++b)
        if (pad_[Idx(b)]) Apply(InputEvent::Pad(static_cast<GamepadButton>(b), false), deferred);
    // Cancelling must only edit touches in place or defer the event; adding or erasing entries
    // would break this loop.
    for (Touch& t : touches_)
        Apply(InputEvent::Touch(InputEvent::Type::TouchCancel, t.fingerId, t.position), deferred);
    // Pad axes have no edges to report, so they are zeroed directly.
    padAxes_.fill(0);
}

// Several held keys on one side count once, and opposite sides cancel out to 0.
float Input::RawAxis(const AxisBinding& a) const {
    float v = 0;
    for (KeyCode k : a.positive)
        if (GetKey(k)) {
            v += 1;
            break;
        }
    for (KeyCode k : a.negative)
        if (GetKey(k)) {
            v -= 1;
            break;
        }
    return v;
}

void Input::UpdateAxes(float dt) {
    for (std::size_t i = 0; i < bindings_.axes.size(); ++i) {
        const AxisBinding& a = bindings_.axes[i];
        // Mouse axes are never smoothed; their slot stays 0 and AxisValue ignores it.
        if (a.mouseAxis != 0) continue;
        const float target = RawAxis(a);
        float& v = axisValues_[i];
        if (target != 0) {
            // With snap, reversing starts from the centre: at 0.6 with target -1 the product is
            // negative, so the value drops to 0 before moving. Without it, the value has to travel
            // back through the 0.6 first.
            if (a.snap && v * target < 0) v = 0;
            v = MoveTowards(v, target, a.sensitivity * dt);
        } else {
            // Gravity sets the rate of return to 0, also when opposite keys cancel out.
            v = MoveTowards(v, 0, a.gravity * dt);
        }
    }
}

float Input::GetPadAxis(GamepadAxis a) const {
    const auto i = static_cast<std::size_t>(a);
    // A negative enum value becomes a huge index, so this one comparison rejects both ends.
    return i < padAxes_.size() ? padAxes_[i] : 0.0f;
}

const AxisBinding* Input::FindAxis(std::string_view name) const {
    for (const auto& a : bindings_.axes)
        if (a.name == name) return &a;
    WarnOnce("Input: no axis named '" + std::string(name) + "'");
    return nullptr;
}

const ButtonBinding* Input::FindButton(std::string_view name) const {
    for (const auto& b : bindings_.buttons)
        if (b.name == name) return &b;
    WarnOnce("Input: no button named '" + std::string(name) + "'");
    return nullptr;
}

float Input::AxisValue(const AxisBinding& a, float keys) const {
    const float pad = a.padAxis == GamepadAxis::Count ? 0.0f : DeadZone(GetPadAxis(a.padAxis), a.dead);
    float v = 0;
    if (a.mouseAxis != 0) {
        // Axis 1 is horizontal movement, 2 vertical, and other nonzero values the wheel. These are
        // already per-frame amounts, so no frame time is applied.
        const float m = a.mouseAxis == 1 ? mouseDelta_.x : a.mouseAxis == 2 ? mouseDelta_.y : scroll_.y;
        v = m * a.sensitivity + pad * a.padScale;
    } else {
        // The stronger source wins instead of adding up, so pad 0.4 with keys at 1 gives 1; on a
        // tie the keys win. Inversion comes last and covers every source.
        v = std::fabs(pad) > std::fabs(keys) ? pad : keys;
    }
    return a.invert ? -v : v;
}

float Input::GetAxis(std::string_view name) const {
    const AxisBinding* a = FindAxis(name);
    if (!a) return 0;
    // FindAxis returns a pointer into bindings_.axes, so its distance from the start is the index
    // of the smoothed value.
    return AxisValue(*a, axisValues_[static_cast<std::size_t>(a - bindings_.axes.data())]);
}

float Input::GetAxisRaw(std::string_view name) const {
    const AxisBinding* a = FindAxis(name);
    if (!a) return 0;
    // Only key smoothing is skipped; dead zone, mouse sensitivity and inversion still apply.
    return AxisValue(*a, RawAxis(*a));
}

template <typename F>
bool Input::AnyButton(std::string_view name, F&& test) const {
    const ButtonBinding* b = FindButton(name);
    if (!b) return false;
    return test(*b);
}

bool Input::GetButton(std::string_view name) const {
    return AnyButton(name, [&](const ButtonBinding& b) {
        return std::any_of(b.keys.begin(), b.keys.end(), [&](KeyCode k) { return GetKey(k); }) ||
               std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(),
                           [&](int m) { return GetMouseButton(m); }) ||
               std::any_of(b.padButtons.begin(), b.padButtons.end(),
                           [&](GamepadButton p) { return GetPadButton(p); });
    });
}

// Edges are tested per control, not for the button as a whole: pressing a second bound key while
// the first is held reads as down again.
bool Input::GetButtonDown(std::string_view name) const {
    return AnyButton(name, [&](const ButtonBinding& b) {
        return std::any_of(b.keys.begin(), b.keys.end(), [&](KeyCode k) { return GetKeyDown(k); }) ||
               std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(),
                           [&](int m) { return GetMouseButtonDown(m); }) ||
               std::any_of(b.padButtons.begin(), b.padButtons.end(),
                           [&](GamepadButton p) { return GetPadButtonDown(p); });
    });
}

// Likewise, letting go of one bound control reads as up even while another keeps GetButton true.
bool Input::GetButtonUp(std::string_view name) const {
    return AnyButton(name, [&](const ButtonBinding& b) {
        return std::any_of(b.keys.begin(), b.keys.end(), [&](KeyCode k) { return GetKeyUp(k); }) ||
               std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(),
                           [&](int m) { return GetMouseButtonUp(m); }) ||
               std::any_of(b.padButtons.begin(), b.padButtons.end(),
                           [&](GamepadButton p) { return GetPadButtonUp(p); });
    });
}

KeyCode Input::NamedKey(std::string_view name) const {
    if (auto k = KeyFromName(name)) return *k;
    WarnOnce("Input: unknown key name '" + std::string(name) + "'");
    return KeyCode::None;
}

bool Input::GetKey(std::string_view name) const {
    return GetKey(NamedKey(name));
}
bool Input::GetKeyDown(std::string_view name) const {
    return GetKeyDown(NamedKey(name));
}
bool Input::GetKeyUp(std::string_view name) const {
    return GetKeyUp(NamedKey(name));
}

// Counts keys and mouse buttons; pad buttons and touches do not.
bool Input::anyKey() const {
    return std::any_of(keys_.begin(), keys_.end(), [](bool b) { return b; }) ||
           std::any_of(mouse_.begin(), mouse_.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() const {
    return std::any_of(keysDown_.begin(), keysDown_.end(), [](bool b) { return b; }) ||
           std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

// Returns a copy. Indices shift when finished touches are dropped, so follow a finger across
// frames by fingerId.
Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        WarnOnce("Input: GetTouch index out of range");
        return {};
    }
    return touches_[Idx(index)];
}

void Input::Play(InputScript script, bool exclusive) {
    // Replay takes on the recorded screen size so that pixel positions land in the same places. A
    // script mixed with live input leaves the size alone.
    if (script.screenWidth > 0 && script.screenHeight > 0 && exclusive)
        SetScreenSize(script.screenWidth, script.screenHeight);
    script_ = std::move(script);
    scriptExclusive_ = exclusive;
    scriptStart_ = frame_;
}

void Input::StopPlayback() {
    script_.reset();
}

bool Input::playbackFinished() const {
    if (!script_) return true;
    // The last frame is the later of the final event and the recorded length, so trailing quiet
    // frames are played too. With length 10 and a last event on frame 4, this turns true after ten
    // polls.
    return frame_ - scriptStart_ > std::max(script_->LastFrame(), script_->length - 1);
}

void Input::StartRecording(std::uint64_t seed, float frameTime) {
    // Starting again discards a recording in progress. The seed and frame time are only stored
    // with the script, not applied here.
    recording_.emplace();
    recording_->seed = seed;
    recording_->frameTime = frameTime;
    recording_->screenWidth = screenWidth_;
    recording_->screenHeight = screenHeight_;
    recordStart_ = frame_;
}

InputScript Input::StopRecording() {
    InputScript out = recording_ ? std::move(*recording_) : InputScript{};
    // Moving from the contents leaves the optional engaged, so it must be reset for recording() to
    // read false. Without a recording the result is a default script.
    recording_.reset();
    return out;
}

void Input::WarnOnce(const std::string& what) const {
    // Matches the full message text, so each bad name is logged once although getters may ask for
    // it every frame.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    Log::Warning(what);
}

}  // namespace nb
