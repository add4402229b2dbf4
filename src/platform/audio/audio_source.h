#pragma once
// A sound emitter on an object: the engine's playback component. Fields are read every frame
// (AudioSystem, PostFrame), so changing pitch, volume or mute takes effect that frame without
// restarting; Play, Stop, Pause and PlayOneShot act at once.
//
// Playback runs in real time: the global time scale does not slow it. A source plays only while
// it is enabled on an active object; disabling it stops it. It keeps playing across scene loads
// when its object does (DontDestroyOnLoad).
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_space.h"
#include "platform/audio/audio_voice.h"
#include "platform/core/component.h"
#include "platform/core/type_builder.h"

namespace nb {

/// Scene files may name roll-off modes.
template <>
struct EnumNames<AudioRolloff> {
    static std::vector<std::pair<std::string_view, AudioRolloff>> Get() {
        return {{"Logarithmic", AudioRolloff::Logarithmic}, {"Linear", AudioRolloff::Linear}};
    }
};

class AudioSource : public Component {
    NB_COMPONENT(AudioSource)

    /// What Play plays (shared with the asset cache).
    Asset<AudioClip> clip;
    /// Play as soon as the source is enabled on an active object.
    bool playOnAwake = false;
    bool loop = false;
    /// Silences the source; a playing clip runs on unheard.
    bool mute = false;
    /// 0..1.
    float volume = 1;
    /// Playback rate, 0..8: 2 plays twice as fast; 0 holds the clip silently.
    float pitch = 1;
    /// 0 = 2D (heard the same anywhere) .. 1 = 3D (panned, fading with distance).
    float spatialBlend = 0;
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    /// Within minDistance a 3D source is at full volume; see AudioRolloff for beyond.
    float minDistance = 1;
    float maxDistance = 500;

    /// Plays `clip` from its start, cutting off what this source was playing.
    void Play();
    /// Stops the clip and any one-shots.
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `shot` once on top of whatever plays, at volume × volumeScale; Stop ends it too.
    void PlayOneShot(const Asset<AudioClip>& shot, float volumeScale = 1);
    /// The clip started by Play is playing (not paused, not finished).
    bool isPlaying() const { return voice_.IsPlaying(); }
    /// Play position of the clip in seconds.
    float time() const { return voice_.time(); }
    void SetTime(float seconds) { voice_.SetTime(seconds); }

    void OnEnable() override;
    void OnDisable() override;

    /// Pushes the fields to the mixer for this listener and retires finished one-shots.
    /// AudioSystem calls it once a frame.
    void Sync(const ListenerPose& listener);

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    struct OneShot {
        AudioVoice voice;
        float volumeScale;
    };
    VoiceParams ParamsFor(const ListenerPose& listener, float volumeScale, bool looped) const;
    bool CanPlay();
    AudioVoice voice_;
    std::vector<OneShot> oneShots_;
    bool warnedInactive_ = false;
};

}  // namespace nb
