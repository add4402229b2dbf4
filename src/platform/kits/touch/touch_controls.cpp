/*
 * Merges touch widgets, keyboard, mouse and gamepad into named buttons and axes that game code
 * polls. Bindings are built in layers: the built-in set, then the project's controls.json, then
 * the player's own changes. Between frames, widgets report through Press and Release, which only
 * adjust counters; OnInputFrame turns those counters and the desktop input into the held, down and
 * up flags that the getters return until the next call. Sticks and pads register themselves by
 * pointer, and sticks are read when an axis is asked for.
 */
#include "platform/kits/touch/touch_controls.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/core.h"
#include "platform/core/json_file.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"
#include "platform/ui/ui_system.h"

namespace nb {

// The braces list keys, then mouse buttons, then pad buttons. No input appears twice, in the
// buttons or the stick axes, so the built-in set starts without conflicts; keep that true when
// adding an entry.
ControlBindings ControlBindings::Defaults() {
    using K = KeyCode;
    using P = GamepadButton;
    ControlBindings b;
    b.buttons["Jump"] = {{K::Space}, {}, {P::A}};
    b.buttons["Punch"] = {{K::Alpha1}, {0}, {P::X}};
    b.buttons["Kick"] = {{K::Alpha2}, {}, {P::B}};
    b.buttons["SelectWeapon"] = {{K::C}, {}, {P::Y}};
    b.buttons["Climb"] = {{K::E}, {}, {P::RightShoulder}};
    b.buttons["Throw"] = {{K::G}, {}, {P::LeftShoulder}};
    b.buttons["CamControl"] = {{K::V}, {}, {P::Back}};
    b.buttons["Walk"] = {{K::X}, {}, {P::LeftStick}};
    b.buttons["FirstPerson"] = {{K::F1}, {}, {}};
    b.buttons["Orbit"] = {{K::F2}, {}, {}};
    b.buttons["ThirdPerson"] = {{K::F3}, {}, {}};
    b.buttons["LookLock"] = {{K::LeftShift}, {}, {}};
    b.buttons["Back"] = {{K::Escape}, {}, {P::Start}};
    b.stickAxes["Horizontal"] = {{K::D, K::RightArrow}, {K::A, K::LeftArrow}, GamepadAxis::LeftX};
    b.stickAxes["Vertical"] = {{K::W, K::UpArrow}, {K::S, K::DownArrow}, GamepadAxis::LeftY};
    return b;
}

namespace {

// Appends the key names listed under field to out. A missing field is fine and adds nothing. On an
// unknown name, out may already hold the earlier keys, so callers must discard it when this
// returns false.
bool Keys(const nlohmann::json& j, const char* field, std::vector<KeyCode>& out, std::string& error) {
    auto it = j.find(field);
    if (it == j.end()) return true;
    if (!it->is_array()) {
        error = std::string("\"") + field + "\" must be a list of key names";
        return false;
    }
    for (const auto& k : *it) {
        auto code = k.is_string() ? KeyFromName(k.get<std::string>()) : std::nullopt;
        if (!code) {
            error = "unknown key " + k.dump();
            return false;
        }
        out.push_back(*code);
    }
    return true;
}

}  // namespace

// Starts from a plain ControlBindings, not from Defaults(), so buttons the JSON omits are absent
// from the result. LoadBindings therefore swaps in a complete set, while LoadUserBindings has to
// merge.
std::optional<ControlBindings> ControlBindings::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "controls must be a JSON object";
        return std::nullopt;
    }
    ControlBindings b;
    if (auto it = j.find("buttons"); it != j.end() && it->is_object()) {
        for (auto e = it->begin(); e != it->end(); ++e) {
            DesktopButton d;
            if (!Keys(*e, "keys", d.keys, error)) return std::nullopt;
            if (auto m = e->find("mouse"); m != e->end() && m->is_array())
                for (const auto& v : *m)
                    if (v.is_number_integer()) d.mouseButtons.push_back(v.get<int>());
            if (auto p = e->find("pad"); p != e->end() && p->is_array())
                for (const auto& v : *p) {
                    auto pb = v.is_string() ? GamepadButtonFromName(v.get<std::string>()) : std::nullopt;
                    if (!pb) {
                        error = "unknown gamepad button " + v.dump();
                        return std::nullopt;
                    }
                    d.padButtons.push_back(*pb);
                }
            b.buttons[e.key()] = std::move(d);
        }
    }
    if (auto it = j.find("stick"); it != j.end() && it->is_object()) {
        for (auto e = it->begin(); e != it->end(); ++e) {
            DesktopAxis a;
            if (!Keys(*e, "positive", a.positive, error) || !Keys(*e, "negative", a.negative, error))
                return std::nullopt;
            if (auto p = e->find("pad"); p != e->end()) {
                auto pa = p->is_string() ? GamepadAxisFromName(p->get<std::string>()) : std::nullopt;
                if (!pa) {
                    error = "unknown gamepad axis " + p->dump();
                    return std::nullopt;
                }
                a.padAxis = *pa;
            }
            b.stickAxes[e.key()] = std::move(a);
        }
    }
    if (auto it = j.find("look"); it != j.end() && it->is_object()) {
        // Checked reads: a wrong type or a number past float range is an error, not a throw.
        for (auto [key, out] : {std::pair{"mouseSensitivity", &b.mouseSensitivity},
                                std::pair{"padSensitivity", &b.padSensitivity}}) {
            auto v = it->find(key);
            if (v == it->end()) continue;
            // A value that is not a number becomes NaN, so the one check below covers wrong types,
            // infinities and sizes beyond a million either way: -2 passes, 2000000 does not.
            const double d = v->is_number() ? v->get<double>() : std::nan("");
            if (!std::isfinite(d) || std::fabs(d) > 1e6) {
                error = std::string("\"") + key + "\" must be a number";
                return std::nullopt;
            }
            *out = static_cast<float>(d);
        }
        if (auto v = it->find("mouseLook"); v != it->end()) {
            if (!v->is_string()) {
                error = "\"mouseLook\" must be always, cursorHidden or rightButton";
                return std::nullopt;
            }
            b.mouseLook = v->get<std::string>();
        }
        if (auto v = it->find("invertLook"); v != it->end()) {
            if (!v->is_boolean()) {
                error = "\"invertLook\" must be true or false";
                return std::nullopt;
            }
            b.invertLook = v->get<bool>();
        }
        if (b.mouseLook != "always" && b.mouseLook != "cursorHidden" && b.mouseLook != "rightButton") {
            error = "\"mouseLook\" must be always, cursorHidden or rightButton";
            return std::nullopt;
        }
    }
    return b;
}

// The order matters: LoadBindings replaces the whole set, so the player's file must be merged
// after it or the changes would be lost.
TouchControls::TouchControls(Engine& engine) : engine_(engine), bindings_(ControlBindings::Defaults()) {
    Input::Of(engine);
    UiSystem::Of(engine);
    const auto file = engine.assets().root() / "controls.json";
    if (std::filesystem::exists(file)) LoadBindings(file);
    if (const auto user = UserSettingsFile(); !user.empty()) LoadUserBindings(user);
}

// Created on first use and kept in the engine's services, so later calls for the same engine
// return the same object and its button state.
TouchControls& TouchControls::Of(Engine& engine) {
    if (auto* t = engine.services().Get<TouchControls>()) return *t;
    return engine.services().Emplace<TouchControls>(engine);
}

// Parses into a local value and assigns bindings_ only on success, so a broken file leaves the
// current set whole.
bool TouchControls::LoadBindings(const std::filesystem::path& file) {
    auto doc = ReadJsonFile(file);
    std::optional<ControlBindings> b;
    std::string error;
    if (doc) {
        try {
            b = ControlBindings::FromJson(*doc.value, error);
        } catch (const nlohmann::json::exception& e) {
            error = std::string("a value of the wrong type (") + e.what() + ")";
        }
    }
    if (!b) {
        // The reason comes from the file reader if reading failed, otherwise from FromJson or the
        // exception caught above.
        LoadError e = doc ? LoadError{file.string(), "", "", error} : doc.errors.front();
        e.message += "; keeping the default bindings";
        LogLoadError(e);
        return false;
    }
    bindings_ = std::move(*b);
    return true;
}

// Holders says how many touches are on the button now; presses remembers that one began since the
// last frame, even if it has already ended.
void TouchControls::Press(const std::string& name) {
    State& s = buttons_[name];
    ++s.holders;
    ++s.presses;
}

void TouchControls::Release(const std::string& name) {
    State& s = buttons_[name];
    // Clamped because an unmatched Release would leave -1, and the next Press would then only
    // bring it to 0 and not count as held.
    s.holders = std::max(0, s.holders - 1);
}

// Registering twice has no effect. The list keeps bare pointers, so a stick must unregister before
// it is destroyed; the same holds for pads.
void TouchControls::Register(TouchStick* s) {
    if (std::find(sticks_.begin(), sticks_.end(), s) == sticks_.end()) sticks_.push_back(s);
}
void TouchControls::Unregister(TouchStick* s) {
    std::erase(sticks_, s);
}
void TouchControls::Register(TouchPad* p) {
    if (std::find(pads_.begin(), pads_.end(), p) == pads_.end()) pads_.push_back(p);
}
void TouchControls::Unregister(TouchPad* p) {
    std::erase(pads_, p);
}

// Computes the state for one frame. Edges come from comparing with the flags left by the previous
// call, so it is meant to run once a frame.
void TouchControls::OnInputFrame(Input& in) {
    // The mouse drives bindings only when it is not pressing a widget.
    const bool mouseOnUi = UiSystem::Of(engine_).IsPointerPressingUi(-1);
    // Indexing creates the missing entries, so bound buttons with no on-screen widget are
    // evaluated too. Entries whose binding has gone remain and can still be driven by touch.
    for (auto& [name, d] : bindings_.buttons) buttons_[name];
    for (auto& [name, s] : buttons_) {
        bool keyHeld = false, keyDown = false;
        if (auto it = bindings_.buttons.find(name); it != bindings_.buttons.end()) {
            const DesktopButton& d = it->second;
            for (KeyCode k : d.keys) keyHeld |= in.GetKey(k), keyDown |= in.GetKeyDown(k);
            for (GamepadButton p : d.padButtons)
                keyHeld |= in.GetPadButton(p), keyDown |= in.GetPadButtonDown(p);
            if (!mouseOnUi)
                for (int m : d.mouseButtons)
                    keyHeld |= in.GetMouseButton(m), keyDown |= in.GetMouseButtonDown(m);
        }
        TouchButtonState& now = s.now;
        const bool wasHeld = now.held;
        const bool touched = s.presses > 0;
        // Touch and desktop share one held flag: lifting a finger while the key is still down
        // keeps the button held and gives no up.
        now.held = s.holders > 0 || keyHeld;
        // A tap that starts and ends between two frames leaves holders at 0 and presses at 1, so
        // it reports down without held instead of vanishing. A second finger on a held button
        // reports down again.
        now.down = touched || keyDown || (now.held && !wasHeld);
        now.up = wasHeld && !now.held;
        s.presses = 0;
    }
    for (auto& [name, a] : bindings_.stickAxes) {
        float v = 0;
        // Opposite keys held together cancel to 0.
        if (std::any_of(a.positive.begin(), a.positive.end(), [&](KeyCode k) { return in.GetKey(k); }))
            v += 1;
        if (std::any_of(a.negative.begin(), a.negative.end(), [&](KeyCode k) { return in.GetKey(k); }))
            v -= 1;
        if (a.padAxis != GamepadAxis::Count) {
            const float p = in.GetPadAxis(a.padAxis);
            // Deflections up to 0.19 are ignored as stick drift. Beyond that the pad wins only if
            // stronger: 0.5 loses to a held key at 1, but applies when opposite keys have
            // cancelled.
            if (std::fabs(p) > 0.19f && std::fabs(p) > std::fabs(v)) v = p;
        }
        desktopAxes_[name] = v;
    }
    const bool look = bindings_.mouseLook == "always" ||
                      (bindings_.mouseLook == "cursorHidden" && !in.cursorVisible()) ||
                      (bindings_.mouseLook == "rightButton" && in.GetMouseButton(1));
    // Mouse delta is already the movement of this frame, so it is not scaled by time. The stick
    // below gives a rate and is: full deflection at sensitivity 100 over 0.02 s adds 2. Unscaled
    // time keeps looking independent of the game's time scale.
    desktopLook_ = look && !mouseOnUi ? in.mouseDelta() * bindings_.mouseSensitivity : Vec2(0);
    const Vec2 stick(in.GetPadAxis(GamepadAxis::RightX), in.GetPadAxis(GamepadAxis::RightY));
    if (glm::length(stick) > 0.19f)
        desktopLook_ += stick * bindings_.padSensitivity * engine_.clock().unscaledDeltaTime;
    for (TouchPad* p : pads_) p->PublishFrame();
}

// Uses find, so asking for an unknown name returns false and does not create an entry. A touch
// press shows up here only after the next OnInputFrame.
bool TouchControls::GetButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.now.down;
}
bool TouchControls::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.now.held;
}
bool TouchControls::GetButtonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.now.up;
}

float TouchControls::DesktopAxisValue(const std::string& name) const {
    auto it = desktopAxes_.find(name);
    return it == desktopAxes_.end() ? 0.0f : it->second;
}

// The strongest source wins and they are not summed: a key at 1 with a touch stick at -0.6 gives
// 1. On equal strength the desktop value stays. An unknown name gives 0 unless a stick answers to
// it.
float TouchControls::GetAxis(const std::string& name) const {
    float v = DesktopAxisValue(name);
    for (const TouchStick* s : sticks_) {
        const float t = s->TouchAxis(name);
        if (std::fabs(t) > std::fabs(v)) v = t;
    }
    return Clamp(v, -1, 1);
}

}  // namespace nb
