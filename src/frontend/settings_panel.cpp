/*
 * Connects the widgets of the settings panel to the sound manager, the touch controls, the window
 * and the settings store. Open wires listeners and builds the binding rows on the first call, then
 * Refresh copies the live values into the widgets. A change goes the other way: the handler
 * updates the live object, Save writes the value to the file and to the run's settings, and the
 * toggles and rebinding finish with another Refresh. Rebinding spans frames: StartRebind stores
 * the control's name in rebinding_, and Update polls until an input or a cancel arrives.
 */
#include "frontend/settings_panel.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "frontend/user_settings.h"
#include "level/subtitles.h"
#include "platform/app/app.h"
#include "platform/assets/instantiate.h"
#include "platform/core/log.h"
#include "platform/kits/touch/binding_capture.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace {

constexpr float kRowHeight = 42;
constexpr float kColumnWidth = 335;
constexpr int kRowsPerColumn = 5;

const char* OnOff(bool on) {
    return on ? "On" : "Off";
}

// Returns null when the child is missing or carries no Text, so callers test the result and a row
// without that label still works.
nb::Text* ChildText(nb::GameObject& row, std::string_view name) {
    nb::Transform* t = row.transform().Find(name);
    return t ? t->gameObject().GetComponent<nb::Text>() : nullptr;
}

}  // namespace

void SettingsPanel::Describe(nb::TypeBuilder<SettingsPanel>& t) {
    t.Field("musicVolume", &SettingsPanel::musicVolume)
        .Field("effectsVolume", &SettingsPanel::effectsVolume)
        .Field("lookSensitivity", &SettingsPanel::lookSensitivity)
        .Field("fullScreenValue", &SettingsPanel::fullScreenValue)
        .Field("subtitlesValue", &SettingsPanel::subtitlesValue)
        .Field("invertLookValue", &SettingsPanel::invertLookValue)
        .Field("bindingRows", &SettingsPanel::bindingRows)
        .Field("hint", &SettingsPanel::hint)
        .Method("Open", &SettingsPanel::Open)
        .Method("Close", &SettingsPanel::Close)
        .Method("ToggleFullScreen", &SettingsPanel::ToggleFullScreen)
        .Method("ToggleSubtitles", &SettingsPanel::ToggleSubtitles)
        .Method("ToggleInvertLook", &SettingsPanel::ToggleInvertLook);
}

void SettingsPanel::Click() {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlaySound(0);
}

// The two steps are independent: the run's settings take the value even when Write returns false.
// Without an application context only the file is written.
void SettingsPanel::Save(std::initializer_list<std::string> path, const nlohmann::json& value) {
    user_settings::Write(nb::TouchControls::UserSettingsFile(), path, value);
    if (nb::AppContext* app = nb::AppContext::Of(engine()))
        user_settings::Apply(app->settings(), path, value);
}

// Writes the whole set of bindings under "controls", read back from the kit. A changed copy must
// therefore be handed to the kit before this is called.
void SettingsPanel::SaveBindings() {
    Save({"controls"}, nb::TouchControls::Of(engine()).bindings().ToJson());
}

// Runs its body once per panel. A second pass would add every listener again and clone another set
// of rows.
void SettingsPanel::Wire() {
    if (wired_) return;
    wired_ = true;
    auto volumes = [this](float) {
        // Refresh moves the sliders through SetValue; this guard keeps a listener called from
        // there from saving values the player did not change.
        if (refreshing_) return;
        // Both sliders share this listener, so each change reads and saves the pair. A slider that
        // is not assigned counts as 1.
        const float music = musicVolume.Get() ? musicVolume.Get()->value : 1.0f;
        const float effects = effectsVolume.Get() ? effectsVolume.Get()->value : 1.0f;
        if (SoundManager* sound = SoundManager::soundInitializer) sound->SetPlayerVolumes(music, effects);
        Save({"audio", "musicVolume"}, music);
        Save({"audio", "effectsVolume"}, effects);
    };
    if (nb::Slider* s = musicVolume.Get()) s->AddListener(volumes);
    if (nb::Slider* s = effectsVolume.Get()) s->AddListener(volumes);
    if (nb::Slider* s = lookSensitivity.Get()) {
        s->AddListener([this](float v) {
            if (refreshing_) return;
            nb::TouchControls& kit = nb::TouchControls::Of(engine());
            // The bindings are copied, changed and set as a whole; saving comes last because
            // SaveBindings reads them from the kit.
            nb::ControlBindings b = kit.bindings();
            b.mouseSensitivity = v;
            kit.SetBindings(std::move(b));
            SaveBindings();
        });
    }
    BuildRows();
}

// Clones child 0 once per entry in the button bindings. Without a parent or a template row the
// panel has no binding rows, and the rest of it still works.
void SettingsPanel::BuildRows() {
    nb::GameObject* parent = bindingRows.Get();
    if (!parent || parent->transform().childCount() == 0) return;
    nb::GameObject& templ = parent->transform().GetChild(0)->gameObject();
    templ.SetActive(false);
    int index = 0;
    for (const auto& [name, input] : nb::TouchControls::Of(engine()).bindings().buttons) {
        nb::GameObject* row = nb::Instantiate(templ, &parent->transform());
        if (!row) continue;
        // Refresh recovers the control's name from the part after the underscore, so this prefix
        // and the parsing there must change together.
        row->SetName("Bind_" + name);
        if (auto* rt = row->GetComponent<nb::RectTransform>()) {
            // Rows fill a column downwards before the next one starts. Index 7 gives column 7 / 5
            // = 1 and row 7 % 5 = 2, so the position is (335, -84).
            rt->anchoredPosition = {static_cast<float>(index / kRowsPerColumn) * kColumnWidth,
                                    -static_cast<float>(index % kRowsPerColumn) * kRowHeight};
        }
        if (nb::Text* action = ChildText(*row, "Action")) action->text = name;
        if (auto* button = row->GetComponent<nb::Button>()) {
            // The listener keeps its own copy of the name, because it runs long after the loop's
            // reference has ended.
            button->AddListener([this, control = name] { StartRebind(control); });
        }
        row->SetActive(true);
        ++index;
    }
}

void SettingsPanel::Refresh() {
    refreshing_ = true;
    nb::AppContext* app = nb::AppContext::Of(engine());
    const nb::ControlBindings& b = nb::TouchControls::Of(engine()).bindings();
    if (SoundManager* sound = SoundManager::soundInitializer) {
        if (nb::Slider* s = musicVolume.Get()) s->SetValue(sound->musicVolume);
        if (nb::Slider* s = effectsVolume.Get()) s->SetValue(sound->effectsVolume);
    }
    if (nb::Slider* s = lookSensitivity.Get()) s->SetValue(b.mouseSensitivity);
    // The saved setting is only the fallback; when there is a window, its real state decides the
    // label.
    bool fullScreen = app && app->settings().GetBool("video.fullscreen", false);
    if (auto* window = engine().services().Get<nb::Window>()) fullScreen = window->fullscreen();
    if (nb::Text* t = fullScreenValue.Get()) t->text = OnOff(fullScreen);
    if (nb::Text* t = subtitlesValue.Get())
        t->text = OnOff(!app || app->settings().GetBool(Subtitles::kSettingsKey, true));
    if (nb::Text* t = invertLookValue.Get()) t->text = OnOff(b.invertLook);
    if (nb::GameObject* parent = bindingRows.Get()) {
        // Starts at 1 to leave out the hidden template.
        for (int i = 1; i < parent->transform().childCount(); ++i) {
            nb::GameObject& row = parent->transform().GetChild(i)->gameObject();
            // "Bind_Jump" gives "Jump". Only the first underscore splits, so a control name may
            // contain more of them; with no underscore, npos + 1 wraps to 0 and the whole name is
            // used.
            const std::string control = row.name().substr(row.name().find('_') + 1);
            auto it = b.buttons.find(control);
            if (nb::Text* key = ChildText(row, "Key"))
                key->text = control == rebinding_   ? "press..."
                            : it == b.buttons.end() ? "-"
                                                    : nb::DescribeBinding(it->second);
        }
    }
    if (nb::Text* h = hint.Get()) {
        h->text = rebinding_.empty() ? "Click a control to change its key or button"
                                     : "Press a key or button for " + rebinding_ + " (Esc keeps it)";
    }
    refreshing_ = false;
}

void SettingsPanel::Open() {
    gameObject().SetActive(true);
    // Wiring precedes Refresh so that the cloned rows exist when their key labels are filled in.
    Wire();
    rebinding_.clear();
    Refresh();
}

void SettingsPanel::Close() {
    Click();
    // Drops a pending rebind, so that a later Update does not bind an input to a control chosen
    // before the panel closed.
    rebinding_.clear();
    gameObject().SetActive(false);
}

void SettingsPanel::ToggleFullScreen() {
    Click();
    nb::AppContext* app = nb::AppContext::Of(engine());
    bool on = !(app && app->settings().GetBool("video.fullscreen", false));
    if (auto* window = engine().services().Get<nb::Window>()) {
        // Negates what the window shows now, which may differ from the saved value, and saves the
        // result.
        on = !window->fullscreen();
        window->SetFullscreen(on);
    }
    Save({"video", "fullscreen"}, on);
    Refresh();
}

void SettingsPanel::ToggleSubtitles() {
    Click();
    nb::AppContext* app = nb::AppContext::Of(engine());
    // Negates the same expression Refresh shows: without an application context subtitles count as
    // on, so the toggle gives off.
    const bool on = !(!app || app->settings().GetBool(Subtitles::kSettingsKey, true));
    Save({Subtitles::kSettingsKey}, on);
    // A level on pause shows or hides its captions from now on.
    for (Subtitles* captions : engine().FindComponents<Subtitles>()) captions->showSubtitles = on;
    Refresh();
}

void SettingsPanel::ToggleInvertLook() {
    Click();
    nb::TouchControls& kit = nb::TouchControls::Of(engine());
    nb::ControlBindings b = kit.bindings();
    b.invertLook = !b.invertLook;
    kit.SetBindings(std::move(b));
    SaveBindings();
    Refresh();
}

void SettingsPanel::StartRebind(const std::string& control) {
    Click();
    rebinding_ = control;
    // Refreshes at once so that the row shows "press..." and the hint names the control.
    Refresh();
}

void SettingsPanel::Update() {
    if (rebinding_.empty()) return;
    const nb::BindingCapture got = nb::CaptureBinding(nb::Input::Of(engine()));
    if (!got.cancelled && !got.input) return;
    // Recorded for a cancel as well as a binding, so Capturing stays true for the rest of this
    // frame after rebinding_ is cleared below.
    capturedFrame_ = Time().frameCount;
    if (got.input) {
        nb::TouchControls::Of(engine()).Rebind(rebinding_, *got.input);
        SaveBindings();
    }
    rebinding_.clear();
    Refresh();
}
