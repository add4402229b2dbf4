#pragma once
// The player's settings, from the main menu and from the pause dialog: music and effects
// volume, full screen, subtitles, invert look, look sensitivity and the desktop bindings of
// every control. Each change applies at once and is saved to the user's settings file.
#include <string>

#include "platform/core/core.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

class SettingsPanel : public nb::Component {
    NB_COMPONENT(SettingsPanel)

  public:
    nb::Ref<nb::Slider> musicVolume;
    nb::Ref<nb::Slider> effectsVolume;
    nb::Ref<nb::Slider> lookSensitivity;
    /// The "On"/"Off" labels of the three toggles.
    nb::Ref<nb::Text> fullScreenValue;
    nb::Ref<nb::Text> subtitlesValue;
    nb::Ref<nb::Text> invertLookValue;
    /// Parent of the binding rows; its child 0 is the (hidden) row copied once per control,
    /// with children "Action" and "Key" (texts) and a Button.
    nb::Ref<nb::GameObject> bindingRows;
    /// Shown while the panel waits for the input to bind ("Press a key...").
    nb::Ref<nb::Text> hint;

    void Update() override;

    /// Shows the panel with the values in force now.
    void Open();
    void Close();
    void ToggleFullScreen();
    void ToggleSubtitles();
    void ToggleInvertLook();
    /// Waits for the next key, mouse or gamepad button and binds it to `control`.
    void StartRebind(const std::string& control);
    /// The control waiting for its new input ("" when none).
    const std::string& rebinding() const { return rebinding_; }
    /// Waiting for an input, or took one this frame (so the back key is not also a "back").
    bool Capturing() const { return !rebinding_.empty() || capturedFrame_ == Time().frameCount; }

    static void Describe(nb::TypeBuilder<SettingsPanel>& t);

  private:
    void Wire();
    void Refresh();
    void BuildRows();
    void SaveBindings();
    void Save(std::initializer_list<std::string> path, const nlohmann::json& value);
    void Click();

    bool wired_ = false;
    bool refreshing_ = false;
    std::string rebinding_;
    std::int64_t capturedFrame_ = -1;
};
