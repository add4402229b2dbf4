#pragma once
// Start-up and the main loop of the game binary. The game hands in what only it knows (its
// component types, its start scene); the app owns the engine, settings, preferences and the
// back ends, and runs frames until the game quits or the frame budget is spent.
#include <functional>
#include <memory>
#include <string>

#include "platform/app/app_options.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/settings.h"

namespace nb {

/// Settings and preferences, shared by the whole run (engine service).
class AppContext : public EngineService {
  public:
    FramePhase phase() const override { return FramePhase::App; }
    AppContext(Settings settings, std::unique_ptr<Prefs> prefs)
        : settings_(std::move(settings)), prefs_(std::move(prefs)) {}
    Settings& settings() { return settings_; }
    Prefs& prefs() { return *prefs_; }
    static AppContext* Of(Engine& engine) { return engine.services().Get<AppContext>(); }

  private:
    Settings settings_;
    std::unique_ptr<Prefs> prefs_;
};

struct GameHooks {
    /// Registers the game's component types and does its one-time set-up (e.g. settings).
    std::function<void(Engine&, AppContext&)> setUp;
    /// Scene to open when none is asked for on the command line.
    std::string startScene;
    /// Scene for options only the game understands (--level, --dungeon); "" when they ask
    /// for nothing. Runs after setUp, before the first scene loads.
    std::function<std::string(const AppOptions&, AppContext&)> chooseStartScene;
    /// After the first scene loaded, before the first frame (e.g. a bot takes the controls).
    std::function<void(Engine&, const AppOptions&)> beforeRun;
    /// After the run: the game's exit code for it (0: fine); it may print the run's last line.
    std::function<int(Engine&)> afterRun;
};

struct RunSummary {
    std::int64_t frames = 0;
    std::size_t objects = 0;
    std::uint64_t worldHash = 0;
    int exitCode = 0;
};

/// Builds an engine for the options: assets, settings, prefs (at their default path unless
/// `prefsPath` is given), scene files, engine types, then the game's own set-up.
std::unique_ptr<Engine> CreateEngine(const AppOptions& options, const GameHooks& game,
                                     const std::filesystem::path& prefsPath = {});

/// Makes every engine component class known to scene files.
void RegisterEngineTypes(TypeRegistry& types);

/// Runs frames with a fixed 1/60 s step until `options.frames` frames ran or the game quit.
RunSummary RunHeadless(Engine& engine, const AppOptions& options);

/// The whole program: parse arguments, run, print the one-line summary. Returns the exit code.
int AppMain(int argc, const char* const* argv, const GameHooks& game);

}  // namespace nb
