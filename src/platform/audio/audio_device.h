#pragma once
// The process-wide sound back end. Construction picks the back end (the factory): the kind
// asked for, or the null device when that cannot be opened, with one log line saying why, so
// the game still runs, silently. Only one OpenAL device can be open in a process at a time (a
// second one falls back to null).
//
// Time: a real output device plays in real time by itself. The loopback and null devices move
// only when told: Render(frames) or Advance(seconds), which the AudioSystem calls once a frame
// with the frame's unscaled time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_stream.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/audio_voice.h"

namespace nb {

class Settings;
namespace detail {
class AudioBackend;
}

struct AudioDeviceDesc {
    /// What to open; Output and Loopback fall back to Null when they cannot be opened.
    AudioDeviceKind kind = AudioDeviceKind::Output;
    /// An output device as OpenAL names it; empty for the system default.
    std::string outputName;
    /// Mixing format of the loopback and null devices: 1, 2 or 4 channels (4 is quad: front
    /// left, front right, back left, back right).
    int sampleRate = 44100;
    int channels = 2;
    /// Overall loudness 0..1 and mute, on top of every source.
    float masterVolume = 1;
    bool mute = false;
};

class AudioDevice {
  public:
    explicit AudioDevice(const AudioDeviceDesc& desc = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// The back end actually running (Null after a fallback).
    AudioDeviceKind kind() const;
    /// Mixing rate and speaker channels (what Render returns per frame).
    int sampleRate() const;
    int channels() const;

    /// 0..1 on top of every source (anything else is clamped).
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    void SetMute(bool mute);
    bool mute() const { return mute_; }
    /// Master volume and mute from "audio.masterVolume" (0..1) and "audio.mute".
    void ApplySettings(const Settings& settings);

    /// A new voice on this device; owned by the caller.
    AudioVoice CreateVoice();
    /// A new stream voice for `channels` (1 or 2) at `frequency` Hz; owned by the caller.
    AudioStream CreateStream(int channels, int frequency);

    /// Loopback: mixes the next `frames` frames and returns them interleaved (channels() per
    /// frame, -1..1, in the layout order above). Null: silence of that length, and voices move on by as much
    /// time. Output: nothing (the hardware keeps its own time).
    std::vector<float> Render(int frames);
    /// Moves a loopback or null device on by `seconds` (fractions of a frame carry over). While
    /// capturing, the mixed samples are kept.
    void Advance(double seconds);
    /// Starts or stops keeping what Advance mixes (at most ten minutes of it).
    void SetCapture(bool capture);
    /// The samples kept since the last call, interleaved; capturing continues.
    std::vector<float> TakeCaptured();
    /// Frees mixer copies of clips nobody holds any more (AudioSystem calls it each frame).
    void Collect();

  private:
    void ApplyGain();
    std::unique_ptr<detail::AudioBackend> backend_;
    float masterVolume_ = 1;
    bool mute_ = false;
    bool capture_ = false;
    double pendingFrames_ = 0;
    std::vector<float> captured_;
    std::vector<float> scratch_;
};

}  // namespace nb
