/*
 * Turns input into one frame of hero controls, either from the touch kit or from a timed script.
 * Both fillers walk the same name-to-member table, so a button added there reaches live play and
 * scripts alike. Each expects a cleared struct and keeps state between frames: cached button
 * pointers in one, track time and the previous frame in the other.
 */
#include "player/hero_controls.h"

#include <string>

#include "platform/kits/touch/touch_controls.h"
#include "platform/kits/touch/touch_pad.h"
#include "platform/kits/touch/touch_stick.h"

namespace {

// Canvas units per unit of desktop look when no camera pad is on screen (a pad's default).
constexpr float kPadlessLookScale = 0.1f;

}  // namespace

const std::array<HeroControls::Named, HeroControls::kButtonCount>& HeroControls::Buttons() {
    using H = HeroControls;
    // Keep the row count equal to kButtonCount: an extra row fails to compile, but a missing one
    // leaves a null member pointer that the loops would dereference.
    static const std::array<Named, kButtonCount> table = {{
        {"Jump", &H::jump},
        {"Punch", &H::punch},
        {"Kick", &H::kick},
        {"SelectWeapon", &H::selectWeapon},
        {"Climb", &H::climb},
        {"Throw", &H::throwStar},
        {"Walk", &H::walk},
        {"CamControl", &H::camControl},
        {"FirstPerson", &H::firstPerson},
        {"Orbit", &H::orbit},
        {"ThirdPerson", &H::thirdPerson},
        {"LookLock", &H::lookLock},
        {"Back", &H::back},
        {"EvadeForward", &H::evadeForward},
        {"EvadeBack", &H::evadeBack},
        {"EvadeLeft", &H::evadeLeft},
        {"EvadeRight", &H::evadeRight},
        {"Sprint", &H::sprint},
        {"Sneak", &H::sneak},
        {"Fly", &H::fly},
        {"NextWeapon", &H::nextWeapon},
        {"Dance1", &H::dance1},
        {"Dance2", &H::dance2},
        {"Dance3", &H::dance3},
        {"PullLever", &H::pullLever},
        {"PushButton", &H::pushButton},
    }};
    return table;
}

ControlButton* HeroControls::Find(std::string_view name) {
    for (const Named& n : Buttons())
        if (n.name == name) return &(this->*n.button);
    return nullptr;
}

TouchControlSource::TouchControlSource(nb::Engine& engine, nb::TouchStick* stick, nb::TouchPad* pad)
    : engine_(engine), stick_(stick), pad_(pad) {}

void TouchControlSource::Fill(HeroControls& out, float) {
    nb::TouchControls& kit = nb::TouchControls::Of(engine_);
    if (const nb::TouchStick* stick = stick_.Get()) {
        out.move = {stick->GetAxis("Horizontal"), stick->GetAxis("Vertical")};
    } else {
        out.move = {kit.GetAxis("Horizontal"), kit.GetAxis("Vertical")};
    }
    // The pad's value already holds the mouse-look and right-stick share of the frame.
    out.look = pad_ ? pad_->value() : kit.DesktopLook() * kPadlessLookScale;
    // Flipped after the source is chosen, so the setting covers pad and padless look alike.
    if (kit.bindings().invertLook) out.look.y = -out.look.y;
    const auto& named = HeroControls::Buttons();
    // The first slot stands for the whole cache: while null, all names are looked up; afterwards
    // the kept pointers are read directly, matched to the table by index.
    if (!buttons_[0])
        for (std::size_t i = 0; i < named.size(); ++i)
            buttons_[i] = &kit.ButtonState(std::string(named[i].name));
    for (std::size_t i = 0; i < named.size(); ++i)
        out.*named[i].button = {buttons_[i]->down, buttons_[i]->held};
}

void ScriptedControls::Fill(HeroControls& out, float dt) {
    // The first call plays time 0 whatever its dt, so a span starting at 0 is not cut short.
    if (started_) time_ += dt;
    started_ = true;
    for (const Span& s : spans_) {
        // Spans are half-open, and the tolerance absorbs rounding in the summed time: with spans
        // 0–0.5 and 0.5–1, a time of 0.499995 already belongs to the second.
        if (time_ < s.from - 1e-5f || time_ >= s.to - 1e-5f) continue;
        out.move += s.move;
        out.look += s.look;
        for (std::string_view name : s.hold)
            if (ControlButton* b = out.Find(name)) b->held = true;
    }
    for (const HeroControls::Named& n : HeroControls::Buttons()) {
        ControlButton& b = out.*n.button;
        // Back-to-back spans holding the same button give a single press; a second needs at least
        // one frame without it.
        b.down = b.held && !(last_.*n.button).held;
    }
    last_ = out;
}
