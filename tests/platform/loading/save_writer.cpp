// The game, headless, doing nothing but earn and save progress: used by scripts/soak-saves,
// which kills it at random moments and then checks the store with `save_writer check`.
//   save_writer write [saves]    raise "unlockedLevel_ep" by one a frame, saving each; prints
//                                "saved N" once Save() said N is on disk
//   save_writer check MIN        exit 0 when the store opens from its file, holds at least
//                                MIN and was never moved aside as damaged
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_setup.h"
#include "load_entry.h"
#include "platform/app/app.h"

using namespace nb;

namespace {

constexpr const char* kKey = "unlockedLevel_ep";

int Write(long saves) {
    AppOptions o;
    o.headless = true;
    o.assets = loading::DefaultAssets().string();
    auto engine = CreateEngine(o, GameHooksForNightblade());
    if (!engine->LoadSceneNow("TrainingYard")) return 1;
    Prefs& prefs = AppContext::Of(*engine)->prefs();
    int level = prefs.GetInt(kKey, 0);
    std::printf("start %d persistent %d\n", level, prefs.IsPersistent() ? 1 : 0);
    std::fflush(stdout);
    for (long i = 0; saves <= 0 || i < saves; ++i) {
        engine->Frame(1.0f / 60.0f);
        prefs.SetInt(kKey, ++level);
        // Only a value Save() confirmed counts as reported progress.
        std::printf(prefs.Save() ? "saved %d\n" : "unsaved %d\n", level);
        std::fflush(stdout);
    }
    return 0;
}

int Check(int atLeast) {
    const auto path = Prefs::DefaultPath();
    std::error_code ec;
    // Killed before the store was ever created: fine as long as nothing was reported saved.
    if (!std::filesystem::exists(path.parent_path(), ec)) {
        if (atLeast < 0) return 0;
        std::printf("check: no store at %s, %d was reported saved\n", path.c_str(), atLeast);
        return 1;
    }
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
            std::printf("check: the store was moved aside as damaged: %s\n", e.path().c_str());
            return 1;
        }
    }
    Prefs prefs(path);
    const int level = prefs.GetInt(kKey, 0);
    if (!prefs.IsPersistent()) {
        std::printf("check: the store did not open from %s\n", path.c_str());
        return 1;
    }
    if (level < atLeast) {
        std::printf("check: lost progress: holds %d, %d was reported saved\n", level, atLeast);
        return 1;
    }
    std::printf("check: %d (at least %d)\n", level, atLeast);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write") return Write(argc > 2 ? std::atol(argv[2]) : 0);
    if (mode == "check" && argc > 2) return Check(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: save_writer write [saves] | save_writer check MIN\n");
    return 2;
}
