/*
 * Turns sound files or ready-made sample arrays into 16-bit clips held in memory. Both factories
 * name the clip first and write its channels, rate and samples only once every check has passed,
 * so each early return hands back a named clip with no samples. Files are decoded in float chunks,
 * converted to PCM as they arrive.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/core/load_error.h"
#include "platform/core/log.h"

namespace nb {
namespace {

// Longest clip we decode into memory; anything longer is not a game sound and would only
// exhaust memory if a file lied about its size.
constexpr double kMaxSeconds = 600;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;

std::int16_t ToPcm16(float s) {
    const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(scaled));
}

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

}  // namespace

float AudioClip::length() const {
    if (frequency_ <= 0) return 0;
    // Divides in double because a float holds whole numbers exactly only up to 16,777,216, which
    // is about 380 s of frames at 44100 Hz.
    return static_cast<float>(static_cast<double>(samples()) / frequency_);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    auto clip = std::make_shared<AudioClip>(Key{});
    clip->name_ = file.stem().string();

    // Must be zeroed: libsndfile expects the format field to be 0 when opening for reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> sf(sf_open(file.c_str(), SFM_READ, &info));
    if (!sf) {
        // With no handle to ask, the null argument fetches the error of the failed open.
        LogLoadError({file.string(), "", "",
                      fmt::format("cannot open the sound: {}; it will be silent", sf_strerror(nullptr))},
                     LogLevel::Warning);
        return clip;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < kMinRate || info.samplerate > kMaxRate) {
        LogLoadError({file.string(), "", "",
                      fmt::format("sound has {} channels at {} Hz (need 1 or 2 channels, {}-{} Hz); it will "
                                  "be silent",
                                  info.channels, info.samplerate, kMinRate, kMaxRate)},
                     LogLevel::Warning);
        return clip;
    }
    // Read until the decoder stops rather than trusting the header's frame count, which a cut-off
    // Vorbis stream reports as unknown (huge).
    const auto maxFrames = static_cast<sf_count_t>(kMaxSeconds * info.samplerate);
    const int ch = info.channels;
    std::vector<float> chunk(static_cast<std::size_t>(4096 * ch));
    std::vector<std::int16_t> pcm;
    // The header's count serves only as a size hint. Clamped, it reserves at most 26,460,000
    // frames at 44100 Hz, and a negative count reserves nothing.
    pcm.reserve(static_cast<std::size_t>(std::clamp<sf_count_t>(info.frames, 0, maxFrames) * ch));
    sf_count_t total = 0;
    for (;;) {
        // Counts frames, not single samples: 4096 stereo frames fill all 8192 floats of the chunk.
        const sf_count_t got = sf_readf_float(sf.get(), chunk.data(), 4096);
        if (got <= 0) break;
        total += got;
        if (total > maxFrames) {
            LogLoadError({file.string(), "", "",
                          fmt::format("sound is longer than {} s; it will be silent", kMaxSeconds)},
                         LogLevel::Warning);
            return clip;
        }
        const auto n = static_cast<std::size_t>(got * ch);
        for (std::size_t i = 0; i < n; ++i) pcm.push_back(ToPcm16(chunk[i]));
    }
    // The loop ends the same way at the end of the file and on a decoding error, so the error
    // state tells them apart. Samples decoded before an error are dropped.
    if (sf_error(sf.get()) != SF_ERR_NO_ERROR) {
        LogLoadError({file.string(), "", "",
                      fmt::format("sound is damaged: {}; it will be silent", sf_strerror(sf.get()))},
                     LogLevel::Warning);
        return clip;
    }
    if (pcm.empty()) {
        LogLoadError({file.string(), "", "", "sound holds no samples; it will be silent"}, LogLevel::Warning);
        return clip;
    }
    clip->channels_ = ch;
    clip->frequency_ = info.samplerate;
    clip->data_ = std::move(pcm);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> interleaved,
                                                  int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>(Key{});
    clip->name_ = std::move(name);
    // The channel range is tested before the remainder, so 0 channels never divides by zero. Five
    // samples in stereo are refused as a broken frame; an empty array passes and gives an empty
    // clip without a log line.
    if (channels < 1 || channels > 2 || frequency < kMinRate || frequency > kMaxRate ||
        interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Warningf("audio: clip '{}' has {} channels at {} Hz and {} samples; it will be silent",
                      clip->name_, channels, frequency, interleaved.size());
        return clip;
    }
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->data_ = std::move(interleaved);
    return clip;
}

}  // namespace nb
