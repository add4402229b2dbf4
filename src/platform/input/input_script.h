#pragma once
// A table of input events by frame: hand-written for tests, or recorded from a play session
// and saved as a replay. Frame 0 is the first frame after playback starts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_event.h"

namespace nb {

struct InputScript {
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

    void Add(std::int64_t frame, const InputEvent& e);
    /// Press at `frame`, release at `frame + holdFrames`.
    void Tap(std::int64_t frame, KeyCode key, int holdFrames = 1);
    std::int64_t LastFrame() const { return frames.empty() ? -1 : frames.rbegin()->first; }

    std::string ToJsonText() const;
    /// Parses a script; on error returns nullopt and sets `error` (naming the frame).
    static std::optional<InputScript> FromJsonText(const std::string& text, std::string& error);
    bool Save(const std::filesystem::path& file) const;
    /// Loads a replay file; a missing or broken file is logged and gives nullopt.
    static std::optional<InputScript> Load(const std::filesystem::path& file);
};

}  // namespace nb
