#pragma once
// The training yard as the player fixtures open it: a headless engine over a saved-progress
// store of the test's own, the yard scene loaded.
#include <filesystem>
#include <memory>
#include <string>

#include "game_setup.h"
#include "platform/app/app.h"
#include "platform/prefs/temp_dir.h"

namespace yard_test {

/// Store files for one test's engines in its own temp dir (removed with it): each engine opened
/// after a restart gets a fresh one.
class YardStores {
  public:
    std::filesystem::path Next() { return dir_ / ("prefs" + std::to_string(opened_++) + ".db"); }

  private:
    nb::test::TempDir dir_;
    int opened_ = 0;
};

/// A headless engine over `store` with the training yard loaded; null when the yard does not
/// load.
inline std::unique_ptr<nb::Engine> OpenTrainingYard(const std::filesystem::path& store) {
    nb::AppOptions options;
    options.headless = true;
    auto engine = nb::CreateEngine(options, GameHooksForNightblade(), store);
    if (!engine->LoadSceneNow("TrainingYard")) return nullptr;
    return engine;
}

}  // namespace yard_test
