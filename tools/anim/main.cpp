// nb_anim_gen: writes the animation assets (rigs, clips, controllers) and checks them.
//   nb_anim_gen [--out <assets dir>]            generate into the source tree's assets/
//   nb_anim_gen --preview <clip> <rig> <png>    draw a clip's poses as stick figures
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "clips.h"
#include "controllers.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/rig_desc.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "preview.h"
#include "skeleton.h"

namespace {

/// Loads every written clip and controller back through the engine's loaders.
int Check(const gen::Output& out) {
    // The asset root is the output directory, because the names in out.files() are relative to it.
    // The check therefore reads the files just written, even when --out points away from the
    // source tree.
    nb::Engine engine(nb::EngineDesc{.seed = 1, .assets = out.root()});
    // Capturing starts before the first load, so the loaders' messages can be printed after the
    // loop.
    nb::LogCapture cap;
    int bad = 0;
    for (const std::string& f : out.files()) {
        if (f.rfind("clips/", 0) == 0) {
            if (!engine.assets().Load<nb::AnimationClip>(f)) ++bad;
        } else if (f.rfind("controllers/", 0) == 0) {
            auto c = engine.assets().Load<nb::AnimatorController>(f);
            // A controller can come back non-null and still be unusable, so a fallback object or a
            // filled error list counts as a failure too.
            if (!c || c->isFallback || !c->errors.empty()) ++bad;
        } else if (f.rfind("rigs/", 0) == 0) {
            if (!engine.assets().Load<nb::RigDesc>(f)) ++bad;
        }
    }
    // Warnings are printed for the reader but do not raise the count, so they alone leave the exit
    // status at 0.
    for (const auto& line : cap.Lines())
        if (line.level >= nb::LogLevel::Warning) std::fprintf(stderr, "%s\n", line.text.c_str());
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "--preview") == 0)
            return gen::Preview(argv[2], argv[3], argv[4]);
        std::filesystem::path root = NB_SOURCE_ASSETS;
        if (argc == 3 && std::strcmp(argv[1], "--out") == 0) root = argv[2];
        gen::Output out(root);
        // Each skeleton is built once and feeds both its rig file and its clips, which keeps the
        // bone lengths of the two in step.
        const gen::Skeleton hero = gen::HeroSkeleton(), guard = gen::GuardSkeleton(),
                            civilian = gen::CivilianSkeleton();
        out.Json("rigs/hero.json", gen::RigJson(hero), true);
        out.Json("rigs/guard.json", gen::RigJson(guard), true);
        out.Json("rigs/civilian.json", gen::RigJson(civilian), true);
        gen::HeroClips(out, hero);
        gen::GuardClips(out, guard);
        gen::CivilianClips(out, civilian);
        gen::SceneClips(out);
        gen::Controllers(out);
        // The check has to come last, since it reads back what the calls above wrote.
        const int bad = Check(out);
        std::printf("%zu files (%zu clips), %.2f MB under %s; %d failed to load\n", out.files().size(),
                    out.clips().size(), static_cast<double>(out.bytes()) / 1e6, root.string().c_str(), bad);
        return bad == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nb_anim_gen: %s\n", e.what());
        return 1;
    }
}
