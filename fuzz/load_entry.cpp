/*
 * Turns a file or a block of bytes into a load through the engine's own loaders and reduces the
 * result to two flags, usable and loaded. Bytes are first written under a scratch folder private
 * to the process, then take the same path as a file given by name. One headless engine serves the
 * loads that need one, so its assets and preference store must outlive them, and the scratch
 * folder must outlive the engine. The name table at the top drives the lookups in both directions
 * and the list of kinds.
 */
#include "load_entry.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "game_setup.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/rig_desc.h"
#include "platform/app/app.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/json_file.h"
#include "platform/input/input_script.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/settings.h"
#include "platform/video/video_player.h"

namespace nb::loading {
namespace {

// The size has to match the enum. A kind without a row would be named "?" and be absent from
// AllKinds, while a size larger than the list would pad it with {Kind::Scene, ""}, making Scene
// appear twice.
constexpr std::array<std::pair<Kind, std::string_view>, 11> kNames = {{{Kind::Scene, "scene"},
                                                                       {Kind::Controller, "controller"},
                                                                       {Kind::Clip, "clip"},
                                                                       {Kind::Rig, "rig"},
                                                                       {Kind::Settings, "settings"},
                                                                       {Kind::UserSettings, "user_settings"},
                                                                       {Kind::Controls, "controls"},
                                                                       {Kind::Prefs, "prefs"},
                                                                       {Kind::Sound, "sound"},
                                                                       {Kind::Video, "video"},
                                                                       {Kind::Replay, "replay"}}};

// A scene as InstallSceneFiles builds one: into a staging scene that is thrown away.
Outcome LoadScene(Engine& engine, const std::filesystem::path& file) {
    auto doc = ReadJsonFile(file);
    if (!doc) {
        LogLoadErrors(doc);
        return {};
    }
    Scene staging(engine, "load", Scene::Kind::Staging);
    // Only LoadFailure counts as a refused file. Any other exception type passes through to the
    // caller of Load, where a fuzzer sees it as a crash.
    try {
        BuildFromJson(*doc.value, staging, file.string());
        return {true, true};
    } catch (const LoadFailure& e) {
        LogLoadError(e.error());
        return {};
    }
}

Outcome LoadPrefs(const std::filesystem::path& file) {
    Prefs prefs(file);
    // What the game does with its store: read progress, raise it, save.
    const int level = prefs.GetInt("unlockedLevel_ep", 0);
    prefs.GetString("missing");
    // The cap keeps the increment from overflowing on a stored value near INT_MAX: 999 becomes
    // 1000, while 1000 and above are written back unchanged.
    prefs.SetInt("unlockedLevel_ep", level < 1000 ? level + 1 : level);
    prefs.Save();
    // A store object exists whatever the file held, so usable is fixed at true and only
    // persistence tells the outcomes apart.
    return {true, prefs.IsPersistent()};
}

}  // namespace

std::string_view KindName(Kind kind) {
    for (const auto& [k, n] : kNames)
        if (k == kind) return n;
    return "?";
}

// The match is exact and case-sensitive; an unknown name gives nullopt, which the caller must
// check before use.
std::optional<Kind> KindByName(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name) return k;
    return std::nullopt;
}

const std::vector<Kind>& AllKinds() {
    static const std::vector<Kind> all = [] {
        std::vector<Kind> v;
        for (const auto& [k, n] : kNames) v.push_back(k);
        return v;
    }();
    return all;
}

// Written as a list of exceptions, so a newly added kind counts as JSON until it is named here.
bool IsJson(Kind kind) {
    return kind != Kind::Prefs && kind != Kind::Sound && kind != Kind::Video;
}

std::filesystem::path DefaultAssets() {
    if (const char* env = std::getenv("NB_ASSETS")) return env;
    return NB_SOURCE_ASSETS;
}

// The process id keeps parallel runs apart, and the first remove_all clears what an earlier
// process with the same id left behind. The folder must exist before CreateEngine, which is given
// a preference path inside it.
Bench::Bench(const std::filesystem::path& assets) {
    scratch_ = std::filesystem::temp_directory_path() / ("nb_load_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
    AppOptions options;
    options.headless = true;
    options.assets = assets.string();
    engine_ = CreateEngine(options, GameHooksForNightblade(), scratch_ / "bench-prefs.db");
}

Bench::~Bench() {
    // The engine goes first because its preference store lives in the folder removed next. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

Outcome Bench::Load(Kind kind, const std::filesystem::path& file) {
    Engine& e = *engine_;
    switch (kind) {
        case Kind::Scene:
            return LoadScene(e, file);
        case Kind::Controller: {
            auto r = AnimatorController::LoadFile(
                file, [&e](const std::string& path) { return e.assets().Load<AnimationClip>(path); });
            LogLoadErrors(r);
            // A fallback controller is usable but not loaded: the game can run with it, yet it did
            // not come from the file.
            return {r.value != nullptr, r.value && !r.value->isFallback};
        }
        case Kind::Clip: {
            auto r = AnimationClip::LoadFile(file);
            LogLoadErrors(r);
            return {r.value != nullptr, r.value != nullptr};
        }
        case Kind::Rig: {
            auto r = RigDesc::LoadFile(file);
            LogLoadErrors(r);
            return {r.value != nullptr, r.value != nullptr};
        }
        case Kind::Settings:
        case Kind::UserSettings: {
            const auto defaults = e.assets().root() / "settings.json";
            // Settings puts the file in the place of the defaults with no user layer; UserSettings
            // lays it over the shipped settings.json.
            const Settings s = kind == Kind::Settings ? Settings(file, {}) : Settings(defaults, file);
            // What start-up reads.
            s.GetFloat("audio.masterVolume", 1);
            s.GetBool("audio.mute");
            s.GetInt("video.width", 1280);
            s.GetStringList("open_url.allowedSchemes");
            // User settings count as used when the result differs from the defaults alone, so a
            // file that merely repeats default values reports loaded = false.
            const bool used =
                kind == Kind::Settings ? !s.Json().empty() : s.Json() != Settings(defaults, {}).Json();
            return {true, used};
        }
        case Kind::Controls: {
            const bool ok = TouchControls::Of(e).LoadBindings(file);
            return {true, ok};
        }
        case Kind::Prefs:
            return LoadPrefs(file);
        case Kind::Sound: {
            auto clip = AudioClip::Load(file);
            return {clip != nullptr, clip && !clip->empty()};
        }
        case Kind::Video: {
            VideoPlayer player;
            VideoPlayerDesc desc;  // silent, pictures converted to RGBA as for the screen
            const bool ok = player.Open(file, desc);
            // At most 30 steps of 1/30 s, about one second of playback, which bounds the time
            // spent on a long video. The loop does not depend on Open having succeeded.
            for (int i = 0; i < 30 && !player.finished(); ++i) player.Advance(1.0 / 30.0);
            return {true, ok};
        }
        case Kind::Replay: {
            auto r = InputScript::LoadFile(file);
            LogLoadErrors(r);
            if (!r) return {};
            r.value->RefusalFor("TrainingYard", "fuzz");
            std::string error;
            // Round trip: the script is written out as JSON text and parsed again, and both flags
            // report whether that second parse succeeded.
            const bool again = InputScript::FromJsonText(r.value->ToJsonText(), error).has_value();
            return {again, again};
        }
    }
    // Reached only by a value outside the enum, since each case above returns.
    return {};
}

Outcome Bench::LoadBytes(Kind kind, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = scratch_ / (std::string(KindName(kind)) + ".in");
    if (kind == Kind::Prefs) {
        // A fresh folder: the store moves damaged files aside and leaves companions.
        const auto dir = scratch_ / "prefs";
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        const auto db = dir / "prefs.db";
        std::ofstream(db, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return Load(kind, db);
    }
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // Load opens the file. Truncation stops a short input from keeping the tail of a longer one
    // before it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Load(kind, file);
}

}  // namespace nb::loading
