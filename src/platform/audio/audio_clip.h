#pragma once
// A decoded sound: 16-bit PCM in memory, mono or stereo, shared by every source that plays it.
// Loading never fails loudly: a missing, corrupt or unsupported file gives one log line and an
// empty clip (length 0, plays nothing), so a bad asset silences one sound and nothing else.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset_cache.h"

namespace nb {

class Engine;

class AudioClip {
  public:
    /// Decodes a WAV, OGG Vorbis, FLAC or other libsndfile format. Never null.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);
    /// A clip from interleaved samples (tests, generated sounds). `channels` is 1 or 2; bad
    /// arguments give an empty clip and a log line.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<std::int16_t> interleaved,
                                                  int channels, int frequency);

    /// File stem (or the name given), for log lines.
    const std::string& name() const { return name_; }
    /// Seconds at pitch 1.
    float length() const;
    /// Sample frames (one sample per channel each).
    std::int64_t samples() const {
        return channels_ ? static_cast<std::int64_t>(data_.size()) / channels_ : 0;
    }
    int channels() const { return channels_; }
    /// Samples per second.
    int frequency() const { return frequency_; }
    bool empty() const { return data_.empty(); }
    /// Interleaved PCM, owned by the clip.
    const std::vector<std::int16_t>& data() const { return data_; }

  private:
    /// Only Load and FromSamples make clips (std::make_shared needs a public constructor).
    struct Key {};

  public:
    explicit AudioClip(Key) {}

  private:
    std::string name_;
    std::vector<std::int16_t> data_;
    int channels_ = 1;
    int frequency_ = 22050;
};

/// Scene files name clips by path; a bad file still yields a (silent) clip, so a broken sound
/// never fails the whole scene.
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, Engine&) {
        return AudioClip::Load(file);
    }
};

}  // namespace nb
