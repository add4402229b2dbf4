/*
 * Plays one main clip on a voice that is reused, plus overlapping one-shots that each get their
 * own voice. OnEnable and OnDisable put the source on the AudioSystem's list and take it off.
 * ParamsFor derives the mixer settings from the fields and the listener pose, both when a sound
 * starts and at each Sync.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace nb {
namespace {

constexpr float kMaxPitch = 8.0f;
// One-shots a single source may have sounding at once; a further one replaces the oldest.
constexpr std::size_t kMaxOneShots = 16;

}  // namespace

// Scene files refer to fields by these strings, so changing one breaks the files that use it.
void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void AudioSource::OnEnable() {
    AudioSystem::Of(engine()).AddSource(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // Looked up without creating: at shutdown the service may already be gone.
    if (auto* sys = engine().services().Get<AudioSystem>()) sys->RemoveSource(*this);
}

bool AudioSource::CanPlay() {
    if (IsActiveAndEnabled()) return true;
    // The flag is not reset, so a source warns once in its life, however often it is asked to
    // play.
    if (!warnedInactive_) {
        Log::Warningf("audio: {} cannot play while disabled or inactive", DescribeComponent(*this));
        warnedInactive_ = true;
    }
    return false;
}

void AudioSource::Play() {
    if (!CanPlay()) return;
    AudioSystem& sys = AudioSystem::Of(engine());
    if (!voice_.bound()) voice_ = sys.device().CreateVoice();
    // Set before playback starts, so the first samples mixed already have the right gain, pitch
    // and direction instead of waiting for the next Sync.
    voice_.Set(ParamsFor(sys.listenerPose(), 1, loop));
    voice_.Play(clip.ptr);
}

void AudioSource::Stop() {
    voice_.Stop();
    // One-shots are dropped, not kept for reuse, so a later UnPause finds none to resume.
    oneShots_.clear();
}

void AudioSource::Pause() {
    voice_.Pause();
    for (auto& s : oneShots_) s.voice.Pause();
}

void AudioSource::UnPause() {
    voice_.Resume();
    for (auto& s : oneShots_) s.voice.Resume();
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& shot, float volumeScale) {
    // CanPlay is tested last, so a missing or empty shot does not use up the single warning.
    if (!shot || shot->empty() || !CanPlay()) return;
    AudioSystem& sys = AudioSystem::Of(engine());
    // New shots go to the back, so the front is the oldest: a 17th shot cuts off the first even if
    // it is still sounding.
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    // Negative scales become 0, but there is no upper limit: a scale of 2 doubles the gain.
    OneShot s{sys.device().CreateVoice(), std::max(volumeScale, 0.0f)};
    // Looping is off whatever the field says; a looping shot would not finish and so would not be
    // retired by Sync.
    s.voice.Set(ParamsFor(sys.listenerPose(), s.volumeScale, false));
    s.voice.Play(shot.ptr);
    oneShots_.push_back(std::move(s));
}

VoiceParams AudioSource::ParamsFor(const ListenerPose& listener, float volumeScale, bool looped) const {
    const MixerPlacement place = PlaceSource(transform().position(), listener,
                                             {.spatialBlend = spatialBlend,
                                              .rolloff = rolloffMode,
                                              .minDistance = minDistance,
                                              .maxDistance = maxDistance});
    const float level = mute ? 0.0f : Clamp01(volume);
    // The three factors multiply: volume 0.5, scale 0.5 and distance gain 0.25 give 0.0625.
    return {.gain = level * volumeScale * place.gain,
            .pitch = std::clamp(pitch, 0.0f, kMaxPitch),  // also turns NaN into 0
            .loop = looped,
            .position = place.direction};
}

void AudioSource::Sync(const ListenerPose& listener) {
    if (voice_.bound()) voice_.Set(ParamsFor(listener, 1, loop));
    // Removes finished shots before updating the rest. Paused ones are not Stopped, so they stay
    // for UnPause.
    std::erase_if(oneShots_, [](const OneShot& s) { return s.voice.state() == VoiceState::Stopped; });
    for (auto& s : oneShots_) s.voice.Set(ParamsFor(listener, s.volumeScale, false));
}

}  // namespace nb
