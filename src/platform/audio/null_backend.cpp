// The silent back end: voices and streams only keep time, advanced by Render, so a game without
// a sound card sees the same isPlaying, time and end-of-clip behaviour as with one.
#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"

namespace nb::detail {
namespace {

// A voice reduced to a clock: Play sets the position, Advance moves it on, and reaching the end
// either wraps or stops it.
class NullVoice final : public VoiceImpl {
  public:
    using VoiceImpl::VoiceImpl;

    void Play(std::shared_ptr<const AudioClip> clip, float fromSeconds) override {
        clip_ = std::move(clip);
        // Position and state are reset before the checks, so an empty clip or a detached voice
        // ends up stopped at zero and does not carry on from the previous clip.
        time_ = 0;
        state_ = VoiceState::Stopped;
        if (!backend_ || !clip_ || clip_->empty()) return;
        time_ = std::clamp(static_cast<double>(fromSeconds), 0.0, Length());
        // Starting at or past the end counts as already finished. For a 2 s clip, fromSeconds 5 is
        // clamped to 2, which is not below the length, so the voice is stopped and its time goes
        // back to 0.
        state_ = time_ < Length() ? VoiceState::Playing : VoiceState::Stopped;
        if (state_ == VoiceState::Stopped) time_ = 0;
    }
    void Stop() override {
        state_ = VoiceState::Stopped;
        time_ = 0;
    }
    void Pause() override {
        if (state_ == VoiceState::Playing) state_ = VoiceState::Paused;
    }
    void Resume() override {
        if (state_ == VoiceState::Paused) state_ = VoiceState::Playing;
    }
    VoiceState state() const override { return state_; }
    float time() const override { return static_cast<float>(time_); }
    void SetTime(float seconds) override {
        if (!clip_ || clip_->empty()) return;
        time_ = std::clamp(static_cast<double>(seconds), 0.0, Length());
    }
    // Only pitch and loop matter here; the next Advance reads them, so changes need no restart.
    void Set(const VoiceParams& params) override { params_ = params; }
    void Detach() override {
        Stop();
        clip_.reset();
        backend_ = nullptr;
    }

    void Advance(double seconds) {
        if (state_ != VoiceState::Playing || !clip_) return;
        const double length = Length();
        // A negative pitch is treated as 0, so the clock holds still and never runs backwards.
        time_ += seconds * static_cast<double>(std::max(params_.pitch, 0.0f));
        if (time_ < length) return;
        if (params_.loop && length > 0) {
            // The remainder carries the overshoot into the next round, even when a step spans
            // several loops. A 2 s clip at 1.9 s, advanced by 0.5 s, reaches 2.4 s and wraps to
            // 0.4 s.
            time_ = std::fmod(time_, length);
        } else {
            Stop();
        }
    }

  private:
    double Length() const { return clip_ ? static_cast<double>(clip_->samples()) / clip_->frequency() : 0.0; }
    VoiceState state_ = VoiceState::Stopped;
    double time_ = 0;
    VoiceParams params_;
};

// Counts queued frames without keeping the samples; Advance drains the count at the stream's own
// rate.
class NullStream final : public StreamImpl {
  public:
    using StreamImpl::StreamImpl;

    void Queue(std::span<const std::int16_t> interleaved) override {
        // The integer division drops a trailing partial frame: 9 samples in stereo count as 4
        // frames.
        if (backend_)
            queuedFrames_ += static_cast<double>(interleaved.size() / static_cast<std::size_t>(channels_));
    }
    double queuedSeconds() override { return queuedFrames_ / frequency_; }
    void Play() override { playing_ = backend_ != nullptr; }
    void Pause() override { playing_ = false; }
    void Stop() override {
        playing_ = false;
        queuedFrames_ = 0;
    }
    void SetGain(float) override {}
    bool IsPlaying() const override { return playing_; }
    void Detach() override {
        Stop();
        backend_ = nullptr;
    }

    void Advance(double seconds) {
        // The count stops at zero but playing_ stays set, so a starved stream still reports
        // playing and drains the next chunk as soon as it is queued.
        if (playing_) queuedFrames_ = std::max(0.0, queuedFrames_ - seconds * frequency_);
    }

  private:
    double queuedFrames_ = 0;
    bool playing_ = false;
};

class NullBackend final : public AudioBackend {
  public:
    NullBackend(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}
    // Detaching clears each voice's and stream's back end pointer, so handles that outlive this
    // object stay inert.
    ~NullBackend() override { DetachAll(); }

    AudioDeviceKind kind() const override { return AudioDeviceKind::Null; }
    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    std::unique_ptr<VoiceImpl> CreateVoice() override { return std::make_unique<NullVoice>(*this); }
    std::unique_ptr<StreamImpl> CreateStream(int channels, int frequency) override {
        return std::make_unique<NullStream>(*this, channels, frequency);
    }
    void SetListenerGain(float) override {}
    bool Render(std::span<float> out, int frames) override {
        std::fill(out.begin(), out.end(), 0.0f);
        // Time passes by frames asked for: 800 frames at 48000 Hz move every clock on by 1/60 s.
        const double seconds = static_cast<double>(frames) / sampleRate_;
        // Every voice and stream of this back end is one of ours.
        for (VoiceImpl* v : voices_) static_cast<NullVoice*>(v)->Advance(seconds);
        for (StreamImpl* s : streams_) static_cast<NullStream*>(s)->Advance(seconds);
        return true;
    }

  private:
    int sampleRate_;
    int channels_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullBackend(int sampleRate, int channels) {
    return std::make_unique<NullBackend>(sampleRate, channels);
}

}  // namespace nb::detail
