#pragma once
// Words of every voice-over as a caption at the bottom of the screen, so that a player with
// the sound off still knows what was said. On by default; the user's settings file turns
// them off with "subtitles": false (the settings panel writes it through SaveEnabled).
#include <filesystem>
#include <string>

#include "platform/core/core.h"

namespace nb {
class Text;
}

class Subtitles : public nb::Component {
    NB_COMPONENT(Subtitles)

    /// The caption label; its object is shown while a caption is up.
    nb::Ref<nb::Text> label;
    /// Shortest time a caption stays up, for the shortest cries.
    float minSeconds = 1.5f;
    /// Captions are shown; read from the user's settings at start.
    bool showSubtitles = true;

    /// The key in the user's settings file.
    static constexpr const char* kSettingsKey = "subtitles";
    /// Whether the settings file turns subtitles on (missing file or key: on; a broken file
    /// or a value that is not a bool: on, with one log line).
    static bool EnabledInSettings(const std::filesystem::path& settingsFile);
    /// Writes the key and keeps every other key of the file; false, with the file untouched,
    /// when it is broken or cannot be written.
    static bool SaveEnabled(const std::filesystem::path& settingsFile, bool on);
    /// The words of a voice-over clip (its asset path), or empty for an unknown clip.
    static std::string WordsOf(const std::string& clip);

    void Start() override;
    void OnDestroy() override;
    /// Shows the words of `clip` for `seconds` (at least minSeconds).
    void ShowCaption(const std::string& clip, float seconds);

    static void Describe(nb::TypeBuilder<Subtitles>& t);

  private:
    nb::Routine HideAfter(float seconds);
};
