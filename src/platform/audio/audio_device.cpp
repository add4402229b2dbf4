/*
 * Drives one mixing back end, chosen in the constructor and kept for the device's life, so the
 * other methods use it without a null check. Volume and mute are stored here and reach the mixer
 * as a single listener gain. For devices without a clock of their own, Advance turns elapsed
 * seconds into whole frames and mixes them into the capture or scratch buffer.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace nb {
namespace {

constexpr double kMaxCaptureSeconds = 600;

const char* KindName(AudioDeviceKind k) {
    switch (k) {
        case AudioDeviceKind::Output:
            return "output";
        case AudioDeviceKind::Loopback:
            return "loopback";
        case AudioDeviceKind::Null:
            return "null";
    }
    return "?";
}

}  // namespace

AudioDevice::AudioDevice(const AudioDeviceDesc& desc) {
    const int rate = std::clamp(desc.sampleRate, 8000, 192000);
    // Counts other than 1 and 4 become stereo, so a request for 6 gives 2.
    const int channels = desc.channels == 1 || desc.channels == 4 ? desc.channels : 2;
    if (desc.kind != AudioDeviceKind::Null) {
        std::string why;
        backend_ = detail::OpenOpenAl(desc.kind, desc.outputName, rate, channels, why);
        if (!backend_) Log::Warningf("audio: {}; sound is off (null {} device)", why, KindName(desc.kind));
    }
    // Reached both when the null device was asked for and when opening another kind failed.
    if (!backend_) backend_ = detail::MakeNullBackend(rate, channels);
    masterVolume_ = std::clamp(desc.masterVolume, 0.0f, 1.0f);
    mute_ = desc.mute;
    ApplyGain();
}

AudioDevice::~AudioDevice() = default;

AudioDeviceKind AudioDevice::kind() const {
    return backend_->kind();
}
int AudioDevice::sampleRate() const {
    return backend_->sampleRate();
}
int AudioDevice::channels() const {
    return backend_->channels();
}

void AudioDevice::SetMasterVolume(float volume) {
    // Clamping alone would let NaN through, so a non-finite volume becomes full volume first.
    masterVolume_ = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    ApplyGain();
}

void AudioDevice::SetMute(bool mute) {
    mute_ = mute;
    ApplyGain();
}

void AudioDevice::ApplySettings(const Settings& settings) {
    SetMasterVolume(settings.GetFloat("audio.masterVolume", 1.0f));
    SetMute(settings.GetBool("audio.mute", false));
}

void AudioDevice::ApplyGain() {
    // Muting leaves the stored volume alone, so unmuting brings back the same loudness.
    backend_->SetListenerGain(mute_ ? 0.0f : masterVolume_);
}

AudioVoice AudioDevice::CreateVoice() {
    return AudioVoice(backend_->CreateVoice());
}

AudioStream AudioDevice::CreateStream(int channels, int frequency) {
    if ((channels != 1 && channels != 2) || frequency < 1000 || frequency > 192000) {
        Log::Warningf("audio: cannot stream {} channels at {} Hz; the stream will be silent", channels,
                      frequency);
        return AudioStream();
    }
    return AudioStream(backend_->CreateStream(channels, frequency));
}

std::vector<float> AudioDevice::Render(int frames) {
    if (frames <= 0) return {};
    std::vector<float> out(static_cast<std::size_t>(frames * channels()));
    if (!backend_->Render(out, frames)) return {};
    return out;
}

void AudioDevice::Advance(double seconds) {
    // Written as a negation so that NaN is refused too; once added to the pending frames it would
    // stay there.
    if (!(seconds > 0) || kind() == AudioDeviceKind::Output) return;
    pendingFrames_ += seconds * sampleRate();
    // The fraction is carried so that time does not drift: at 44100 Hz, steps of 1/32 s are
    // 1378.125 frames, so seven calls mix 1378 and the eighth mixes 1379.
    const auto frames = static_cast<int>(std::floor(pendingFrames_));
    if (frames <= 0) return;
    pendingFrames_ -= frames;
    const auto n = static_cast<std::size_t>(frames * channels());
    const auto maxCaptured = static_cast<std::size_t>(kMaxCaptureSeconds * sampleRate() * channels());
    // A block that would pass the limit is left out whole, not cut to fit.
    if (capture_ && captured_.size() + n <= maxCaptured) {
        const std::size_t at = captured_.size();
        captured_.resize(at + n);
        backend_->Render(std::span<float>(captured_).subspan(at), frames);
    } else {
        // Mixing goes on even when the result is thrown away, because that is what moves the
        // voices forward.
        scratch_.resize(n);
        backend_->Render(scratch_, frames);
    }
}

void AudioDevice::SetCapture(bool capture) {
    capture_ = capture;
    // Stopping discards what was kept, so call TakeCaptured first if the samples are wanted.
    if (!capture) captured_.clear();
}

std::vector<float> AudioDevice::TakeCaptured() {
    return std::exchange(captured_, {});
}

void AudioDevice::Collect() {
    backend_->Collect();
}

}  // namespace nb
