/*
 * Forwards playback calls to the voice implementation it owns. Without one, commands do nothing
 * and queries report a stopped voice at time zero with no clip.
 */
#include "platform/audio/audio_voice.h"

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"

namespace nb {

AudioVoice::AudioVoice() = default;
AudioVoice::AudioVoice(std::unique_ptr<detail::VoiceImpl> impl) : impl_(std::move(impl)) {}
// The destructor and moves live here because unique_ptr needs the complete VoiceImpl to delete it.
AudioVoice::~AudioVoice() = default;
AudioVoice::AudioVoice(AudioVoice&&) noexcept = default;
AudioVoice& AudioVoice::operator=(AudioVoice&&) noexcept = default;

void AudioVoice::Play(std::shared_ptr<const AudioClip> clip, float fromSeconds) {
    if (impl_) impl_->Play(std::move(clip), fromSeconds);
}
void AudioVoice::Stop() {
    if (impl_) impl_->Stop();
}
void AudioVoice::Pause() {
    if (impl_) impl_->Pause();
}
void AudioVoice::Resume() {
    if (impl_) impl_->Resume();
}
VoiceState AudioVoice::state() const {
    // Stopped is also what makes the header's IsPlaying false for an unbound voice.
    return impl_ ? impl_->state() : VoiceState::Stopped;
}
float AudioVoice::time() const {
    return impl_ ? impl_->time() : 0.0f;
}
void AudioVoice::SetTime(float seconds) {
    if (impl_) impl_->SetTime(seconds);
}
void AudioVoice::Set(const VoiceParams& params) {
    if (impl_) impl_->Set(params);
}
std::shared_ptr<const AudioClip> AudioVoice::clip() const {
    return impl_ ? impl_->clip() : nullptr;
}

}  // namespace nb
