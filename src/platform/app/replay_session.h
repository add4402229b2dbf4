#pragma once
// Recording and replaying a run, checked frame by frame: a recording keeps the world hash of
// every frame with the scene, seed and build it came from; a replay is refused when any of
// those differ and stops at the first frame whose world differs from the recording.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input_script.h"

namespace nb {

struct AppOptions;

/// This build's identity, as written into recordings.
const char* BuildId();

/// Where a run starts, as recordings name it: the scene, and for a run started straight in a
/// story level or a challenge (--level, --dungeon) which one ("GamePlay level 3"), since every
/// level opens the same scene.
std::string ReplayPlace(const AppOptions& options, const std::string& scene);

class ReplaySession : public EngineService {
  public:
    explicit ReplaySession(Engine& engine) : engine_(engine) {}
    /// Plays and records the frame's input, so it belongs with the input service.
    FramePhase phase() const override { return FramePhase::Input; }

    /// Loads and starts `file` for a run of `scene` seeded `seed`; false (logged) when the
    /// file is missing or broken or was recorded in another build or scene.
    bool Play(const std::filesystem::path& file, const std::string& scene, std::uint64_t seed);
    /// Records from the next frame on.
    void Record(const std::string& scene, std::uint64_t seed);
    /// Ends a recording and writes it; false (logged) when it cannot be written.
    bool SaveRecording(const std::filesystem::path& file);

    void PostFrame() override;

    /// True once a replayed frame's world differed from the recording (logged once); the
    /// engine is asked to quit then.
    bool diverged() const { return diverged_; }
    /// Replayed frames whose hash was compared with the recording.
    std::int64_t framesChecked() const { return checked_; }

    static ReplaySession& Of(Engine& engine);

  private:
    Engine& engine_;
    bool recording_ = false;
    std::vector<std::uint64_t> recordedHashes_;
    std::vector<std::uint64_t> expectedHashes_;
    std::int64_t frame_ = 0;
    std::int64_t checked_ = 0;
    bool diverged_ = false;
    std::string scene_;
};

}  // namespace nb
