#pragma once
// One playing channel on an AudioDevice: an OpenAL source, or a clock on the null device.
// AudioSource owns its voices; anything else that needs raw playback (tools, tests) may too.
// A voice outliving its device plays nothing and reports Stopped.
#include <memory>

#include "platform/audio/audio_types.h"

namespace nb {

class AudioClip;
namespace detail {
class VoiceImpl;
}

class AudioVoice {
  public:
    /// A voice bound to no device: every call does nothing.
    AudioVoice();
    explicit AudioVoice(std::unique_ptr<detail::VoiceImpl> impl);
    ~AudioVoice();
    AudioVoice(AudioVoice&&) noexcept;
    AudioVoice& operator=(AudioVoice&&) noexcept;

    /// Starts `clip` from `fromSeconds`, cutting off whatever this voice played. The voice keeps
    /// the clip alive while it may be mixed. An empty clip plays nothing.
    void Play(std::shared_ptr<const AudioClip> clip, float fromSeconds = 0);
    void Stop();
    void Pause();
    void Resume();
    VoiceState state() const;
    bool IsPlaying() const { return state() == VoiceState::Playing; }
    /// Play position in seconds of the clip (0 when stopped).
    float time() const;
    void SetTime(float seconds);
    /// Gain, pitch, loop and direction; takes effect at once without restarting.
    void Set(const VoiceParams& params);
    /// The clip last played (may be null).
    std::shared_ptr<const AudioClip> clip() const;
    bool bound() const { return impl_ != nullptr; }

  private:
    std::unique_ptr<detail::VoiceImpl> impl_;
};

}  // namespace nb
