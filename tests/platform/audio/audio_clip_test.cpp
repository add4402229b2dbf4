// Decoding clips with libsndfile: the shipped sounds, and files that are missing or broken.
#include "platform/audio/audio_clip.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/core/log.h"
#include "platform/prefs/temp_dir.h"

namespace nb {
namespace {

using namespace nb::test;

// The stream is a temporary, so it is flushed and closed when that statement ends. The bytes are
// therefore on disk before the path is returned and a caller hands it to the loader.
std::filesystem::path WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

TEST(AudioClip, decodes_a_shipped_ogg_clip) {
    const auto clip = AudioClip::Load(AssetsDir() / "sounds" / "swordHitSound01.ogg");
    ASSERT_FALSE(clip->empty());
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.35, 0.01);
    EXPECT_EQ(clip->name(), "swordHitSound01");
}

// Every clip the sound table promises is shipped, decodes, has sound in it and keeps to its
// length (loops exactly, so they join where they should).
TEST(AudioClip, every_clip_in_the_sound_table_is_shipped_and_fits_its_length) {
    std::ifstream table(AssetsDir().parent_path() / "tools" / "sounds.tsv");
    ASSERT_TRUE(table) << "tools/sounds.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string file, ids, max, loop;
        // The columns are tab-separated and read in order; ids is read just to get past it. A row
        // without a length leaves max empty, and std::stof then throws, which fails the test.
        std::getline(cols, file, '\t');
        std::getline(cols, ids, '\t');
        std::getline(cols, max, '\t');
        std::getline(cols, loop, '\t');
        SCOPED_TRACE(file);
        const auto clip = AudioClip::Load(AssetsDir() / "sounds" / (file + ".ogg"));
        // Fatal on purpose: the loudness check further down divides by the number of samples,
        // which must not be zero.
        ASSERT_FALSE(clip->empty());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_LE(clip->length(), std::stof(max) + 0.01f);
        // One-off sounds may be shorter than their limit, but a loop is bounded from below too.
        // With a max of 2.0, a loop must last 1.99 to 2.01 s, while a one-off of 0.3 s passes.
        if (loop == "1") {
            EXPECT_NEAR(clip->length(), std::stof(max), 0.01f);
        }
        // Root mean square over the raw samples, summed in double because three full-scale squares
        // already overflow a 32-bit int. The threshold comes to about 98 out of 32767, so a clip
        // that decodes to near silence fails.
        double sumSquares = 0;
        for (std::int16_t s : clip->data()) sumSquares += static_cast<double>(s) * s;
        EXPECT_GT(std::sqrt(sumSquares / static_cast<double>(clip->data().size())), 0.003 * 32767);
        ++rows;
    }
    // Without this, a table with nothing but comments would pass without checking a clip.
    EXPECT_GT(rows, 0);
}

TEST(AudioClip, missing_or_broken_files_give_a_silent_clip_and_a_log_line) {
    TempDir dir;
    // The length is given because the header contains zero bytes; built from the bare literal, the
    // string would end after five characters. The data stops right after the "fmt " tag, before
    // that chunk's size.
    const std::string wavHeaderOnly("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    const std::filesystem::path cases[] = {
        AssetsDir() / "sounds" / "noSuchSound.ogg",
        WriteBytes(dir / "garbage.ogg", "this is not a sound file at all, only text pretending"),
        WriteBytes(dir / "truncated.wav", wavHeaderOnly),
        WriteBytes(dir / "empty.wav", ""),
        dir.Path(),
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        // A new capture for each case, so the count of one below is per file.
        LogCapture log;
        const auto clip = AudioClip::Load(file);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_EQ(log.Count("load: " + file.string() + ": "), 1);
        EXPECT_TRUE(log.Contains(file.string()));
    }
}

// Damage inside a real file: whatever decodes is kept, nothing reads out of bounds (the
// sanitizer build runs this too).
TEST(AudioClip, damaged_ogg_data_decodes_what_it_can_without_crashing) {
    TempDir dir;
    std::ifstream in(AssetsDir() / "sounds" / "closedDoorSound.ogg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the 600 overwritten bytes inside the string: at the smallest accepted size, 4001, they
    // cover 2000 to 2599. The pattern depends on the index alone, so each run damages the file in
    // the same way.
    ASSERT_GT(bytes.size(), 4000u);
    std::string scrambled = bytes;
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 600; ++i)
        scrambled[i] = static_cast<char>(i * 131);
    for (const auto& [name, data] :
         {std::pair{"half.ogg", bytes.substr(0, bytes.size() / 2)}, std::pair{"scrambled.ogg", scrambled}}) {
        SCOPED_TRACE(name);
        const auto clip = AudioClip::Load(WriteBytes(dir / name, data));
        ASSERT_NE(clip, nullptr);
        // Just an upper bound, since how much survives is up to the decoder. Damage may shorten
        // the clip but must not stretch it.
        EXPECT_LE(clip->length(), 1.21f);
    }
}

TEST(AudioClip, silent_clip_plays_nothing_on_the_device) {
    LogCapture log;
    AudioDevice device({.kind = AudioDeviceKind::Loopback, .sampleRate = kRate});
    AudioVoice voice = device.CreateVoice();
    // Load gives an empty clip here, not null, so this covers Play with nothing to play. The voice
    // must read Stopped at once, before any rendering.
    voice.Play(AudioClip::Load("/nonexistent/clip.wav"));
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    const auto out = RenderSeconds(device, 0.1);
    // LastSound returns -1 when no sample is audible, so a negative result means complete silence.
    EXPECT_LT(LastSound(out, device.channels(), kRate), 0.0);
}

TEST(AudioClip, from_samples_rejects_impossible_formats) {
    struct Case {
        int channels;
        int rate;
        std::size_t samples;
    };
    // Each case breaks one rule: no channels, too many channels (9 samples still divide by 3), a
    // rate that is too low, and 11 samples that cannot be split into stereo frames.
    for (const Case c : {Case{0, 22050, 10}, Case{3, 22050, 9}, Case{1, 10, 10}, Case{2, 22050, 11}}) {
        LogCapture log;
        const auto clip =
            AudioClip::FromSamples("bad", std::vector<std::int16_t>(c.samples, 100), c.channels, c.rate);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(log.Count("audio:"), 1);
    }
    const auto stereo = AudioClip::FromSamples("ok", std::vector<std::int16_t>(44100, 0), 2, 22050);
    // samples() counts frames, not single values: 44100 values over 2 channels make 22050 frames,
    // which last 1 s at 22050 Hz.
    EXPECT_EQ(stereo->samples(), 22050);
    EXPECT_FLOAT_EQ(stereo->length(), 1.0f);
}

}  // namespace
}  // namespace nb
