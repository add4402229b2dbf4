#pragma once
// Plays a video file (the start-up logo) with FFmpeg: frames come out as RGBA for the renderer
// to upload, the sound track goes to the audio device as a stream. Time moves only when the
// owner calls Advance with real seconds, so a headless run steps it like any other frame.
//
// Frames are shown by their own timestamps: Advance decodes up to the current time and keeps
// the latest frame that is due (skipping any it has overtaken). A missing or broken file logs
// one line and reports finished at once, so whoever waits for the video simply goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace nb {

class AudioDevice;

/// One decoded picture, RGBA, rows top to bottom, `width * 4` bytes per row.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// Presentation time in seconds from the start of the video.
    double time = 0;
    /// 0 for the first frame of the file; -1 before any.
    std::int64_t index = -1;
};

struct VideoPlayerDesc {
    /// Where the sound track goes; none (or a file without sound) plays silently.
    AudioDevice* audio = nullptr;
    /// Decode and time frames but skip the RGBA conversion (no display): currentFrame() keeps
    /// its size and timestamps with an empty pixel buffer.
    bool headless = false;
    /// Called each time a new frame becomes current (after the RGBA conversion).
    std::function<void(const VideoFrame&)> onFrame;
};

class VideoPlayer {
  public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    /// Opens `file` and starts at time 0 (what was playing stops). Returns false, with a log
    /// line, when the file cannot be played; the player then reports finished.
    bool Open(const std::filesystem::path& file, VideoPlayerDesc desc = {});
    /// Moves playback on by `seconds` of real time.
    void Advance(double seconds);
    /// Stops at once (a touch on the splash): finished from now on, sound cut.
    void Cancel();

    /// Ended, cancelled, failed to open, or never opened.
    bool finished() const;
    bool cancelled() const;
    /// Playback position in seconds.
    double time() const;
    /// Length in seconds as the file states it (0 when unknown).
    double duration() const;
    int width() const;
    int height() const;
    /// The frame on screen now; owned by the player, valid until the next Advance or Open.
    const VideoFrame& currentFrame() const;
    /// Video frames decoded so far.
    std::int64_t framesDecoded() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nb
