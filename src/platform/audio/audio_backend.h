#pragma once
// Internal interface between AudioDevice and its back ends (OpenAL, null). Not for game code.
//
// A back end keeps a list of its live voices and streams. When it goes away first (the device
// is destroyed while sources still exist) it detaches them: they free their mixer resources and
// from then on play nothing, so no object outlives the OpenAL context it points into.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_types.h"

namespace nb {

class AudioClip;

namespace detail {

class AudioBackend;

class VoiceImpl {
  public:
    explicit VoiceImpl(AudioBackend& backend);
    virtual ~VoiceImpl();
    VoiceImpl(const VoiceImpl&) = delete;
    VoiceImpl& operator=(const VoiceImpl&) = delete;

    virtual void Play(std::shared_ptr<const AudioClip> clip, float fromSeconds) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual VoiceState state() const = 0;
    virtual float time() const = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void Set(const VoiceParams& params) = 0;
    /// The clip last given to Play (kept alive while the mixer may read it).
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    /// The back end is going away: release its resources now.
    virtual void Detach() = 0;

  protected:
    /// Null once detached.
    AudioBackend* backend_;
    std::shared_ptr<const AudioClip> clip_;
};

class StreamImpl {
  public:
    StreamImpl(AudioBackend& backend, int channels, int frequency);
    virtual ~StreamImpl();
    StreamImpl(const StreamImpl&) = delete;
    StreamImpl& operator=(const StreamImpl&) = delete;

    virtual void Queue(std::span<const std::int16_t> interleaved) = 0;
    virtual double queuedSeconds() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SetGain(float gain) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void Detach() = 0;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }

  protected:
    AudioBackend* backend_;
    int channels_;
    int frequency_;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    virtual AudioDeviceKind kind() const = 0;
    /// Mixing rate and channel count (for Render).
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual std::unique_ptr<VoiceImpl> CreateVoice() = 0;
    virtual std::unique_ptr<StreamImpl> CreateStream(int channels, int frequency) = 0;
    virtual void SetListenerGain(float gain) = 0;
    /// Mixes `frames` frames into `out` (frames * channels() floats). Returns false when this
    /// back end cannot render on demand (a real output device).
    virtual bool Render(std::span<float> out, int frames) = 0;
    /// Frees cached mixer data no clip needs any more.
    virtual void Collect() {}

    void Register(VoiceImpl* v) { voices_.push_back(v); }
    void Unregister(VoiceImpl* v) { std::erase(voices_, v); }
    void Register(StreamImpl* s) { streams_.push_back(s); }
    void Unregister(StreamImpl* s) { std::erase(streams_, s); }

  protected:
    /// Derived destructors call this before tearing down their mixer.
    void DetachAll() {
        auto voices = voices_;
        for (VoiceImpl* v : voices) v->Detach();
        auto streams = streams_;
        for (StreamImpl* s : streams) s->Detach();
        voices_.clear();
        streams_.clear();
    }
    std::vector<VoiceImpl*> voices_;
    std::vector<StreamImpl*> streams_;
};

inline VoiceImpl::VoiceImpl(AudioBackend& backend) : backend_(&backend) {
    backend.Register(this);
}
inline VoiceImpl::~VoiceImpl() {
    if (backend_) backend_->Unregister(this);
}
inline StreamImpl::StreamImpl(AudioBackend& backend, int channels, int frequency)
    : backend_(&backend), channels_(channels), frequency_(frequency) {
    backend.Register(this);
}
inline StreamImpl::~StreamImpl() {
    if (backend_) backend_->Unregister(this);
}

/// Opens OpenAL Soft as an output or loopback device; nullptr (and `why` filled) on failure.
std::unique_ptr<AudioBackend> OpenOpenAl(AudioDeviceKind kind, const std::string& outputName, int sampleRate,
                                         int channels, std::string& why);
std::unique_ptr<AudioBackend> MakeNullBackend(int sampleRate, int channels);

}  // namespace detail
}  // namespace nb
