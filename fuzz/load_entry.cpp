/*
 * Runs one loader for a given Kind and file and reduces what came back to an Outcome. Bench owns a
 * headless engine and a scratch folder; LoadBytes writes its input there and passes the path to
 * Load, whose switch calls a loader directly or goes through a helper when a kind needs a staging
 * scene, a store or several steps. One engine serves all loads of a Bench, so state kept in it,
 * such as touch-control bindings, carries over to the next load unless a helper puts it back.
 */
#include "load_entry.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "frontend/user_settings.h"
#include "game_setup.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/rig_desc.h"
#include "platform/app/app.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/json_file.h"
#include "platform/input/input_script.h"
#include "platform/kits/ads/ad_network_config.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/settings.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_data.h"
#include "platform/render/texture.h"
#include "platform/video/video_player.h"

namespace nb::loading {
namespace {

// The name lookups and AllKinds all read this table, and AllKinds keeps its order. A Kind without
// a row here is named "?" and is left out of AllKinds. The size is written by hand: a number above
// the row count would add value-initialised pairs, each a second Kind::Scene with an empty name.
constexpr std::array<std::pair<Kind, std::string_view>, 16> kNames = {
    {{Kind::Scene, "scene"},
     {Kind::Controller, "controller"},
     {Kind::Clip, "clip"},
     {Kind::Rig, "rig"},
     {Kind::Settings, "settings"},
     {Kind::UserSettings, "user_settings"},
     {Kind::Controls, "controls"},
     {Kind::Prefs, "prefs"},
     {Kind::Sound, "sound"},
     {Kind::Video, "video"},
     {Kind::Replay, "replay"},
     {Kind::Materials, "materials"},
     {Kind::Texture, "texture"},
     {Kind::Mesh, "mesh"},
     {Kind::Ads, "ads"},
     {Kind::SettingsPanel, "settings_panel"}}};

// A scene as InstallSceneFiles builds one: into a staging scene that is thrown away.
Outcome LoadScene(Engine& engine, const std::filesystem::path& file) {
    auto doc = ReadJsonFile(file);
    if (!doc) {
        LogLoadErrors(doc);
        return {};
    }
    Scene staging(engine, "load", Scene::Kind::Staging);
    try {
        BuildFromJson(*doc.value, staging, file.string());
        return {true, true};
    } catch (const LoadFailure& e) {
        // LoadFailure is the one exception taken as a refused file. Any other type passes on to
        // the caller, so it shows up as a fault and not as a plain unusable result.
        LogLoadError(e.error());
        return {};
    }
}

Outcome LoadPrefs(const std::filesystem::path& file) {
    Prefs prefs(file);
    // What the game does with its store: read progress, raise it, save.
    const int level = prefs.GetInt("unlockedLevel_ep", 0);
    prefs.GetString("missing");
    // The cap keeps level + 1 from overflowing on a stored INT_MAX and stops growth over repeated
    // loads: 41 is saved as 42, while 1000 and above are saved unchanged.
    prefs.SetInt("unlockedLevel_ep", level < 1000 ? level + 1 : level);
    prefs.Save();
    return {true, prefs.IsPersistent()};
}

// The ads settings as the ads manager reads them (a user override over the shipped defaults),
// and a house card of each network built from them, countdown and all.
Outcome LoadAds(Engine& engine, const std::filesystem::path& file) {
    const Settings settings(engine.assets().root() / "settings.json", file);
    Scene staging(engine, "ads", Scene::Kind::Staging);
    GameObject* parent = staging.CreateObject("Ads");
    for (const char* network : {"networkA", "networkB"}) {
        const AdNetworkConfig c = AdNetworkConfig::FromSettings(settings, network);
        c.FillFor("banner");
        // The results are dropped; the calls run the lookup for one fixed name and for every
        // placement the file lists.
        for (const std::string& p : c.placements) c.FillFor(p);
        HouseAdContent content;
        content.network = network;
        // front() on an empty vector is undefined, so a network without cards keeps the content's
        // default title and body.
        if (!c.cards.empty()) {
            content.title = c.cards.front().title;
            content.body = c.cards.front().body;
        }
        content.rewarded = !c.rewardedPlacements.empty();
        if (HouseAdCard* card = HouseAdCard::Create(*parent, content, c.cardSeconds, {})) card->Close();
    }
    return {true, true};
}

// What the settings panel does with the player's settings file: take its control bindings,
// write one setting into it, save the bindings back, and read it as start-up does.
Outcome LoadSettingsPanel(Engine& engine, const std::filesystem::path& file) {
    TouchControls& kit = TouchControls::Of(engine);
    // The controls are shared with later loads on this engine, so the bindings are copied here and
    // set back below; otherwise one input would change the starting state of the next.
    const ControlBindings before = kit.bindings();
    const bool ok = kit.LoadUserBindings(file);
    // This write and the save after it both change the input file, so the Settings built below
    // read what they left, not the bytes the caller supplied. Pass a copy if the original matters.
    user_settings::Write(file, {"audio", "musicVolume"}, 0.25f);
    kit.SaveUserBindings(file);
    const Settings s(engine.assets().root() / "settings.json", file);
    s.GetFloat("audio.musicVolume", 1);
    kit.SetBindings(before);
    std::error_code ec;
    // Clears a companion of this name from beside the input. With the error_code overload a
    // missing file or a failed removal does not throw.
    std::filesystem::remove(file.string() + ".broken", ec);
    // Only the first read of the bindings decides loaded; the write, the save and the settings
    // read have no say in it.
    return {true, ok};
}

}  // namespace

std::string_view KindName(Kind kind) {
    for (const auto& [k, n] : kNames)
        if (k == kind) return n;
    return "?";
}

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

// Written as a list of exceptions, so a newly added Kind counts as JSON until it is named here.
bool IsJson(Kind kind) {
    return kind != Kind::Prefs && kind != Kind::Sound && kind != Kind::Video && kind != Kind::Texture;
}

std::filesystem::path DefaultAssets() {
    // A variable that is set but empty is still non-null and yields an empty path; only an unset
    // one falls through to the compiled-in folder.
    if (const char* env = std::getenv("NB_ASSETS")) return env;
    return NB_SOURCE_ASSETS;
}

Bench::Bench(const std::filesystem::path& assets) {
    scratch_ = std::filesystem::temp_directory_path() / ("nb_load_" + std::to_string(getpid()));
    // The process id keeps parallel runs apart, but ids are reused, so leftovers of an earlier run
    // are cleared first. Two Benches alive in one process would share this folder, and the second
    // would wipe the first one's files.
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
    AppOptions options;
    options.headless = true;
    options.assets = assets.string();
    // The engine's own store sits in the scratch folder under a different path from the one
    // LoadBytes uses for Prefs input, so an input does not overwrite the store in use.
    engine_ = CreateEngine(options, GameHooksForNightblade(), scratch_ / "bench-prefs.db");
}

Bench::~Bench() {
    // The engine goes first because its preference store lies in the folder removed below; left to
    // member destruction, it would shut down after the folder was gone.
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
            // A fallback controller gives {true, false}: the game can run with it, but the file's
            // content was not used.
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
            // For Settings the file takes the place of the defaults and has no override; for
            // UserSettings it is laid over the shipped defaults.
            const Settings s = kind == Kind::Settings ? Settings(file, {}) : Settings(defaults, file);
            // What start-up reads.
            s.GetFloat("audio.masterVolume", 1);
            s.GetBool("audio.mute");
            s.GetInt("video.width", 1280);
            s.GetStringList("open_url.allowedSchemes");
            // A user file counts as used only if it changes the merged result. One that merely
            // repeats a default value compares equal and reports loaded = false, as a file that
            // contributed nothing would.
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
            // At most 30 steps of 1/30 s, one second of video, so a very long file cannot hold up
            // the run; a shorter one ends the loop through finished().
            for (int i = 0; i < 30 && !player.finished(); ++i) player.Advance(1.0 / 30.0);
            return {true, ok};
        }
        case Kind::Replay: {
            auto r = InputScript::LoadFile(file);
            LogLoadErrors(r);
            if (!r) return {};
            r.value->RefusalFor("TrainingYard", "fuzz");
            std::string error;
            // Round trip: the script is written out and parsed again, and one whose own text is
            // not accepted counts as unusable.
            const bool again = InputScript::FromJsonText(r.value->ToJsonText(), error).has_value();
            return {again, again};
        }
        case Kind::Materials: {
            auto lib = AssetLoader<MaterialLibrary>::Load(file, e);
            return {lib != nullptr, lib && !lib->materials.empty()};
        }
        case Kind::Texture: {
            auto t = AssetLoader<Texture>::Load(file, e);
            return {t != nullptr, t != nullptr};
        }
        case Kind::Mesh: {
            auto m = AssetLoader<MeshData>::Load(file, e);
            return {m != nullptr, m != nullptr};
        }
        case Kind::Ads:
            return LoadAds(e, file);
        case Kind::SettingsPanel:
            return LoadSettingsPanel(e, file);
    }
    // Every case returns, so this is reached only by a value outside the enumeration.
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
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before Load opens it.
        std::ofstream(db, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return Load(kind, db);
    }
    // Each kind reuses one file name, and trunc drops the tail of a longer earlier input: 10 bytes
    // written over 100 leave 10.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Load(kind, file);
}

}  // namespace nb::loading
