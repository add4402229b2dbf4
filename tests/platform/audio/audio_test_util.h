#pragma once
// Signals and measurements shared by the audio tests: tones as clips, and where in a rendered
// buffer there is sound.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace nb::test {

constexpr int kRate = 22050;
/// Below this a rendered sample counts as silence.
constexpr double kSilence = 1e-4;

inline std::filesystem::path AssetsDir() {
    const char* env = std::getenv("NB_ASSETS");
    return env ? std::filesystem::path(env) : std::filesystem::path(NB_SOURCE_ASSETS);
}

/// A mono sine of `seconds` at `hz`, peak `amplitude`.
inline std::shared_ptr<AudioClip> Tone(float seconds, float hz = 440, float amplitude = 0.5f,
                                       int rate = kRate) {
    const auto n = static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate)));
    std::vector<std::int16_t> pcm(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double s = static_cast<double>(amplitude) * 32767.0 *
                         std::sin(2 * std::numbers::pi * static_cast<double>(hz) * t);
        pcm[i] = static_cast<std::int16_t>(std::lround(s));
    }
    return AudioClip::FromSamples("tone", std::move(pcm), 1, rate);
}

/// Seconds of rendered audio at `rate` with `channels` per frame.
inline double Seconds(std::span<const float> samples, int channels, int rate) {
    return static_cast<double>(samples.size()) / channels / rate;
}

/// Time of the last audible frame, or -1 when all is silent.
inline double LastSound(std::span<const float> samples, int channels, int rate) {
    for (std::size_t i = samples.size(); i-- > 0;) {
        if (std::fabs(static_cast<double>(samples[i])) > kSilence)
            return static_cast<double>(i / static_cast<std::size_t>(channels)) / rate;
    }
    return -1;
}

/// Root mean square of channel `channel` (or all channels when -1) between two times.
inline double Rms(std::span<const float> samples, int channels, int rate, double from, double to,
                  int channel = -1) {
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last =
        std::min(static_cast<std::size_t>(to * rate), samples.size() / static_cast<std::size_t>(channels));
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t f = first; f < last; ++f) {
        for (int c = 0; c < channels; ++c) {
            if (channel >= 0 && c != channel) continue;
            const auto s = static_cast<double>(
                samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
            sum += s * s;
            ++count;
        }
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

/// True when every `window`-second slice between `from` and `to` has sound in it.
inline bool SoundsThroughout(std::span<const float> samples, int channels, int rate, double from, double to,
                             double window = 0.02) {
    for (double t = from; t + window <= to + 1e-9; t += window) {
        if (Rms(samples, channels, rate, t, t + window) < 10 * kSilence) return false;
    }
    return true;
}

inline std::vector<float> RenderSeconds(AudioDevice& device, double seconds) {
    return device.Render(static_cast<int>(std::lround(seconds * device.sampleRate())));
}

}  // namespace nb::test
