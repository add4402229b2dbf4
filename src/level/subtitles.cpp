/*
 * Turns voice-over clips into timed captions. Start reads the user's setting and hooks this
 * component into the shared VoiceOverCaptions service, whose callback leads to ShowCaption; that
 * looks up the words, shows the label and starts the routine that hides it again. OnDestroy takes
 * the hook back. The two settings functions are static and work on the file alone, so saving a new
 * value does not change showSubtitles on a running component.
 */
#include "level/subtitles.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "audio/voice_over_captions.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/prefs/settings.h"
#include "platform/ui/text.h"

namespace {

// Who speaks and what, by the clip's file name (the clips the sound manager draws from).
constexpr std::pair<std::string_view, std::string_view> kVoiceOverWords[] = {
    {"fightExpressionsVO_0", "Ninja: Hyaah!"},
    {"fightExpressionsVO_1", "Ninja: Take this!"},
    {"playerAlertsVO_0", "Guard: There he is!"},
    {"playerAlertsVO_1", "Guard: Intruder! Over here!"},
    {"playerAlertsVO_2", "Guard: Stop right there!"},
    {"gotHitSounds_0", "[a cry of pain]"},
    {"gotHitSounds_1", "[a groan]"},
    {"gotHitSounds_2", "[a sharp gasp]"},
    {"deathSound_0", "[a dying scream]"},
    {"deathSound_1", "[a last groan]"},
    {"deathSound_2", "[a choked cry]"},
    {"helpMeVO_0", "Prisoner: Help us! Get us out of here!"},
    {"helpMeVO_1", "Prisoner: Please, open the gate!"},
    {"terrifiedVO_0", "Woman: [screams] Help! Someone help!"},
    {"terrifiedVO_1", "Man: [screams] Run! Run for your lives!"},
};

}  // namespace

void Subtitles::Describe(nb::TypeBuilder<Subtitles>& t) {
    t.Field("label", &Subtitles::label).Field("minSeconds", &Subtitles::minSeconds);
}

// Folder and extension are dropped before an exact, case-sensitive comparison:
// "voices/helpMeVO_0.ogg" is looked up as "helpMeVO_0". A renamed clip file therefore loses its
// caption until the table follows.
std::string Subtitles::WordsOf(const std::string& clip) {
    const std::string stem = std::filesystem::path(clip).stem().string();
    for (const auto& [name, words] : kVoiceOverWords)
        if (name == stem) return std::string(words);
    return {};
}

bool Subtitles::EnabledInSettings(const std::filesystem::path& settingsFile) {
    if (settingsFile.empty() || nb::IsMissingFile(settingsFile)) return true;
    nb::JsonReadOptions options;
    // The file may hold comments, which a strict JSON read would reject; SaveEnabled must read
    // with the same option, or it would refuse files that are accepted here.
    options.comments = true;
    const auto doc = nb::ReadJsonFile(settingsFile, {}, options);
    if (!doc || !doc.value->is_object()) {
        nb::Log::Warning(
            fmt::format("Subtitles: {} cannot be read; subtitles stay on", settingsFile.string()));
        return true;
    }
    const auto it = doc.value->find(kSettingsKey);
    if (it == doc.value->end()) return true;
    if (!it->is_boolean()) {
        nb::Log::Warning(fmt::format("Subtitles: {}: '{}' is not true or false; subtitles stay on",
                                     settingsFile.string(), kSettingsKey));
        return true;
    }
    return it->get<bool>();
}

bool Subtitles::SaveEnabled(const std::filesystem::path& settingsFile, bool on) {
    nlohmann::json doc = nlohmann::json::object();
    // A missing file is a normal first save and starts from an empty object. One that exists but
    // cannot be read stops the save, because writing the single key would wipe out the user's
    // other settings.
    if (!nb::IsMissingFile(settingsFile)) {
        nb::JsonReadOptions options;
        options.comments = true;
        auto read = nb::ReadJsonFile(settingsFile, {}, options);
        if (!read || !read.value->is_object()) {
            nb::Log::Error(fmt::format("Subtitles: {} cannot be read; not saved, so the file is not lost",
                                       settingsFile.string()));
            return false;
        }
        doc = std::move(*read.value);
    }
    doc[kSettingsKey] = on;
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the temporary
    // file below fails and reports it.
    std::filesystem::create_directories(settingsFile.parent_path(), ec);
    // Written beside the file and renamed over it, so a crash never leaves half a file.
    const std::string temp = settingsFile.string() + ".tmp";
    {
        // The stream lives only in this block, so it is flushed and closed before the rename moves
        // the file into place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1) << '\n';
        if (!out) {
            nb::Log::Error("Subtitles: cannot write " + temp);
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, settingsFile, ec);
    if (ec) {
        // The message is logged before the clean-up, since remove overwrites ec.
        nb::Log::Error(fmt::format("Subtitles: cannot replace {}: {}", settingsFile.string(), ec.message()));
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

void Subtitles::Start() {
    showSubtitles = EnabledInSettings(nb::Settings::DefaultOverridePath());
    if (nb::Text* text = label.Get()) text->gameObject().SetActive(false);
    VoiceOverCaptions* captions = engine().services().Get<VoiceOverCaptions>();
    // The service may not exist yet when this component starts, so it is created on demand.
    if (!captions) captions = &engine().services().Emplace<VoiceOverCaptions>();
    // The callback holds a Ref rather than the bare pointer and checks it on each call, so a
    // caption that arrives after this component is gone is dropped.
    nb::Ref<Subtitles> self(this);
    captions->owner = this;
    captions->onVoiceOver = [self](const std::string& clip, float seconds) {
        if (Subtitles* s = self.Get()) s->ShowCaption(clip, seconds);
    };
}

void Subtitles::OnDestroy() {
    VoiceOverCaptions* captions = engine().services().Get<VoiceOverCaptions>();
    // Another Subtitles may have started since and taken over the service; its hook must survive
    // the end of this one.
    if (captions && captions->owner == this) {
        captions->onVoiceOver = {};
        captions->owner = nullptr;
    }
}

void Subtitles::ShowCaption(const std::string& clip, float seconds) {
    nb::Text* text = label.Get();
    if (!showSubtitles || !text) return;
    const std::string words = WordsOf(clip);
    // A clip without known words leaves the caption already on screen, and its timer, as they are.
    if (words.empty()) return;
    text->text = words;
    text->gameObject().SetActive(true);
    // The earlier timer has to go first. If a 3 second caption is replaced after 2 seconds, its
    // timer would otherwise clear the new words 1 second later.
    StopRoutine("HideAfter");
    StartRoutine("HideAfter", HideAfter(std::max(seconds, minSeconds)));
}

nb::Routine Subtitles::HideAfter(float seconds) {
    co_await nb::Wait(seconds);
    // The label is fetched anew because it may have been destroyed during the wait.
    if (nb::Text* text = label.Get()) {
        text->text.clear();
        text->gameObject().SetActive(false);
    }
}
