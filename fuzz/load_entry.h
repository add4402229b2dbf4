#pragma once
// Every loader a file or a player can reach, behind one call: load this file as that kind,
// the way the game does, and say whether a usable result (or the loader's safe stand-in) came
// back. Fuzz targets, the crasher regression test and the broken-file table all use it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace nb::loading {

enum class Kind {
    Scene,
    Controller,
    Clip,
    Rig,
    Settings,
    UserSettings,
    Controls,
    Prefs,
    Sound,
    Video,
    Replay,
    Materials,
    Texture,
    Mesh,
    Ads,
    SettingsPanel
};

/// "scene", "controller", ... as used for fuzz target and corpus folder names.
std::string_view KindName(Kind kind);
std::optional<Kind> KindByName(std::string_view name);
const std::vector<Kind>& AllKinds();
/// True for the kinds whose files are JSON (they get the JSON-aware mutator).
bool IsJson(Kind kind);

/// What a load gave.
struct Outcome {
    /// A value the game can run with came back (the loaded one or the loader's stand-in).
    bool usable = false;
    /// The file's own content was used (not only a stand-in).
    bool loaded = false;
};

/// One headless game engine (every component type known, assets from `assets`) and a scratch
/// folder for files and preference stores; made once per process by whoever loads many files.
class Bench {
  public:
    explicit Bench(const std::filesystem::path& assets);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    Engine& engine() { return *engine_; }
    const std::filesystem::path& scratch() const { return scratch_; }

    /// Loads `file` as `kind`, logging each fault as the game does. Never throws: a loader that lets anything
    /// escape is a fault.
    Outcome Load(Kind kind, const std::filesystem::path& file);
    /// Writes `bytes` to a scratch file and loads it.
    Outcome LoadBytes(Kind kind, const std::uint8_t* data, std::size_t size);

  private:
    std::filesystem::path scratch_;
    std::unique_ptr<Engine> engine_;
};

/// The repository's asset folder (NB_ASSETS, else the source tree's).
std::filesystem::path DefaultAssets();

}  // namespace nb::loading
