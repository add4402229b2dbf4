/*
 * Ties scripted input to a per-frame world hash, so that a replay can be checked against the run
 * it came from. Play keeps the script's hashes here and hands the script to Input, while Record
 * starts Input recording. PostFrame then compares or collects one hash a frame, and SaveRecording
 * joins the collected hashes to Input's script before writing it.
 */
#include "platform/app/replay_session.h"

#include <fmt/format.h>

#include "platform/app/app_options.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

#ifndef NB_BUILD_ID
#define NB_BUILD_ID "dev"
#endif

namespace nb {

const char* BuildId() {
    return NB_BUILD_ID;
}

// A challenge wins over a level: scene "GamePlay" with dungeon 2 and level 3 gives "GamePlay
// challenge 2".
std::string ReplayPlace(const AppOptions& options, const std::string& scene) {
    if (options.dungeon >= 0) return fmt::format("{} challenge {}", scene, options.dungeon);
    if (options.level >= 0) return fmt::format("{} level {}", scene, options.level);
    return scene;
}

ReplaySession& ReplaySession::Of(Engine& engine) {
    if (auto* r = engine.services().Get<ReplaySession>()) return *r;
    return engine.services().Emplace<ReplaySession>(engine);
}

bool ReplaySession::Play(const std::filesystem::path& file, const std::string& scene, std::uint64_t seed) {
    auto script = InputScript::Load(file);
    if (!script) return false;
    if (const std::string why = script->RefusalFor(scene, BuildId()); !why.empty()) {
        LogLoadError({file.string(), "", "", "replay refused: " + why});
        return false;
    }
    if (script->seed != seed) {
        LogLoadError(
            {file.string(), "", "seed",
             fmt::format("replay refused: recorded with seed {}, this run has seed {}", script->seed, seed)});
        return false;
    }
    // Must come before the script itself is moved into Input below.
    expectedHashes_ = std::move(script->frameHashes);
    frame_ = 0;
    Input::Of(engine_).Play(std::move(*script));
    return true;
}

void ReplaySession::Record(const std::string& scene, std::uint64_t seed) {
    recording_ = true;
    recordedHashes_.clear();
    scene_ = scene;
    Input::Of(engine_).StartRecording(seed, 1.0f / 60.0f);
}

bool ReplaySession::SaveRecording(const std::filesystem::path& file) {
    // Nothing being recorded counts as success, so a second call writes no file.
    if (!recording_) return true;
    recording_ = false;
    InputScript script = Input::Of(engine_).StopRecording();
    script.scene = scene_;
    script.build = BuildId();
    script.frameHashes = std::move(recordedHashes_);
    // The length covers at least every hashed frame: length 580 with 600 hashes becomes 600.
    script.length =
        std::max<std::int64_t>(script.length, static_cast<std::int64_t>(script.frameHashes.size()));
    if (!script.Save(file)) {
        Log::Error("Cannot write the replay to " + file.string());
        return false;
    }
    return true;
}

void ReplaySession::PostFrame() {
    // The 0 is never stored or compared; it only spares runs that need no hash the cost.
    const std::uint64_t hash = (recording_ || !expectedHashes_.empty()) ? engine_.WorldHash() : 0;
    if (recording_) recordedHashes_.push_back(hash);
    // With 600 recorded hashes, frames 0 to 599 are compared and later ones pass unchecked.
    if (!diverged_ && frame_ < static_cast<std::int64_t>(expectedHashes_.size())) {
        const std::uint64_t want = expectedHashes_[static_cast<std::size_t>(frame_)];
        ++checked_;
        if (hash != want) {
            diverged_ = true;
            Log::Error(fmt::format("Replay diverged at frame {}: world hash {:016x}, recorded {:016x}",
                                   frame_, hash, want));
            engine_.RequestQuit();
        }
    }
    ++frame_;
}

}  // namespace nb
