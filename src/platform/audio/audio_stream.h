#pragma once
// A voice fed with PCM as it is decoded (the start-up video's sound track). The producer queues
// chunks ahead of playback; a stream that runs dry goes quiet and resumes with the next chunk.
#include <cstdint>
#include <memory>
#include <span>

namespace nb {

namespace detail {
class StreamImpl;
}

class AudioStream {
  public:
    /// A stream bound to no device: it accepts and drops everything.
    AudioStream();
    explicit AudioStream(std::unique_ptr<detail::StreamImpl> impl);
    ~AudioStream();
    AudioStream(AudioStream&&) noexcept;
    AudioStream& operator=(AudioStream&&) noexcept;

    /// Appends interleaved 16-bit samples in the stream's channel count and rate (copied).
    void Queue(std::span<const std::int16_t> interleaved);
    /// Seconds queued and not yet heard.
    double queuedSeconds() const;
    void Play();
    void Pause();
    /// Stops and drops everything queued.
    void Stop();
    void SetGain(float gain);
    /// Started and not paused or stopped (true while starved, too).
    bool IsPlaying() const;
    int channels() const;
    int frequency() const;
    bool bound() const { return impl_ != nullptr; }

  private:
    std::unique_ptr<detail::StreamImpl> impl_;
};

}  // namespace nb
