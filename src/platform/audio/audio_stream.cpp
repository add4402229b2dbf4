/*
 * Forwards calls to the stream implementation it owns and gives fixed answers when there is none:
 * commands are dropped, numbers read zero and IsPlaying is false.
 */
#include "platform/audio/audio_stream.h"

#include "platform/audio/audio_backend.h"

namespace nb {

AudioStream::AudioStream() = default;
AudioStream::AudioStream(std::unique_ptr<detail::StreamImpl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete StreamImpl, which the header
// only forward-declares.
AudioStream::~AudioStream() = default;
// The moved-from stream is left without an implementation, so it behaves like a
// default-constructed one.
AudioStream::AudioStream(AudioStream&&) noexcept = default;
AudioStream& AudioStream::operator=(AudioStream&&) noexcept = default;

void AudioStream::Queue(std::span<const std::int16_t> interleaved) {
    if (impl_) impl_->Queue(interleaved);
}
double AudioStream::queuedSeconds() const {
    return impl_ ? impl_->queuedSeconds() : 0.0;
}
void AudioStream::Play() {
    if (impl_) impl_->Play();
}
void AudioStream::Pause() {
    if (impl_) impl_->Pause();
}
void AudioStream::Stop() {
    if (impl_) impl_->Stop();
}
void AudioStream::SetGain(float gain) {
    if (impl_) impl_->SetGain(gain);
}
bool AudioStream::IsPlaying() const {
    return impl_ && impl_->IsPlaying();
}
int AudioStream::channels() const {
    return impl_ ? impl_->channels() : 0;
}
int AudioStream::frequency() const {
    return impl_ ? impl_->frequency() : 0;
}

}  // namespace nb
