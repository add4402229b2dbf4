#pragma once
// A table of input events by frame: hand-written for tests, or recorded from a play session
// and saved as a replay. Frame 0 is the first frame after playback starts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/load_error.h"
#include "platform/input/input_event.h"

namespace nb {

struct InputScript {
    /// Frames past this are refused in files and saturate in code: a replay longer than a
    /// year at 60 frames a second is not a replay.
    static constexpr std::int64_t kMaxFrame = std::int64_t{1} << 31;

    /// Events applied at the start of each frame, by frame index.
    std::map<std::int64_t, std::vector<InputEvent>> frames;
    /// Screen size in pixels the events were made for (positions are not rescaled).
    int screenWidth = 1280;
    int screenHeight = 720;
    /// Seed and frame step of the recorded run, so a replay can rebuild the same world.
    std::uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    /// Frames the recording covered (at least one past the last event).
    std::int64_t length = 0;
    /// The scene the recording started in and the build that made it; empty in hand-written
    /// scripts, which are then not checked against the run.
    std::string scene;
    std::string build;
    /// World hash after each recorded frame (frame 0 first), for checking a replay frame by frame.
    std::vector<std::uint64_t> frameHashes;

    void Add(std::int64_t frame, const InputEvent& e);
    /// Press at `frame`, release at `frame + holdFrames`.
    void Tap(std::int64_t frame, KeyCode key, int holdFrames = 1);
    std::int64_t LastFrame() const { return frames.empty() ? -1 : frames.rbegin()->first; }

    std::string ToJsonText() const;
    /// Parses a script; on error returns nullopt and sets `error` (naming the frame).
    static std::optional<InputScript> FromJsonText(const std::string& text, std::string& error);
    bool Save(const std::filesystem::path& file) const;
    /// Reads a replay file: the script, or no value and why (missing, broken, a frame at fault).
    static LoadResult<InputScript> LoadFile(const std::filesystem::path& file);
    /// LoadFile, logging the error.
    static std::optional<InputScript> Load(const std::filesystem::path& file);
    /// Why this recording cannot be replayed in a run of `scene` by `build`, or "" when it can.
    std::string RefusalFor(const std::string& runScene, const std::string& runBuild) const;
};

}  // namespace nb
