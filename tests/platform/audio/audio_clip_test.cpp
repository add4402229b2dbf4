// Decoding clips with libsndfile: the shipped sounds, and files that are missing or broken.
#include "platform/audio/audio_clip.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/core/log.h"

namespace nb {
namespace {

using namespace nb::test;

std::filesystem::path TempFile(const std::string& name, const std::string& bytes) {
    const auto dir = std::filesystem::temp_directory_path() / ("nb_audio_clip_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

TEST(AudioClip, DecodesAShippedOggClip) {
    const auto clip = AudioClip::Load(AssetsDir() / "sounds" / "swordHitSound01.ogg");
    ASSERT_FALSE(clip->empty());
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.35, 0.01);
    EXPECT_EQ(clip->name(), "swordHitSound01");
}

// Every clip the sound table promises is shipped, decodes, has sound in it and keeps to its
// length (loops exactly, so they join where they should).
TEST(AudioClip, EveryClipInTheSoundTableIsShippedAndFitsItsLength) {
    std::ifstream table(AssetsDir().parent_path() / "tools" / "sounds.tsv");
    ASSERT_TRUE(table) << "tools/sounds.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string file, ids, max, loop;
        std::getline(cols, file, '\t');
        std::getline(cols, ids, '\t');
        std::getline(cols, max, '\t');
        std::getline(cols, loop, '\t');
        SCOPED_TRACE(file);
        const auto clip = AudioClip::Load(AssetsDir() / "sounds" / (file + ".ogg"));
        ASSERT_FALSE(clip->empty());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_LE(clip->length(), std::stof(max) + 0.01f);
        if (loop == "1") {
            EXPECT_NEAR(clip->length(), std::stof(max), 0.01f);
        }
        double sumSquares = 0;
        for (std::int16_t s : clip->data()) sumSquares += static_cast<double>(s) * s;
        EXPECT_GT(std::sqrt(sumSquares / static_cast<double>(clip->data().size())), 0.003 * 32767);
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

TEST(AudioClip, MissingOrBrokenFilesGiveASilentClipAndALogLine) {
    std::string wavHeaderOnly = "RIFF\x24\x00\x00\x00WAVEfmt ";
    const std::filesystem::path cases[] = {
        AssetsDir() / "sounds" / "noSuchSound.ogg",
        TempFile("garbage.ogg", "this is not a sound file at all, only text pretending"),
        TempFile("truncated.wav", wavHeaderOnly),
        TempFile("empty.wav", ""),
        std::filesystem::temp_directory_path(),
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file.string());
        LogCapture log;
        const auto clip = AudioClip::Load(file);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(clip->length(), 0.0f);
        EXPECT_EQ(log.Count("audio:"), 1);
        EXPECT_TRUE(log.Contains(file.string()));
    }
}

TEST(AudioClip, SilentClipPlaysNothingOnTheDevice) {
    LogCapture log;
    AudioDevice device({.kind = AudioDeviceKind::Loopback, .sampleRate = kRate});
    AudioVoice voice = device.CreateVoice();
    voice.Play(AudioClip::Load("/nonexistent/clip.wav"));
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    const auto out = RenderSeconds(device, 0.1);
    EXPECT_LT(LastSound(out, device.channels(), kRate), 0.0);
}

TEST(AudioClip, FromSamplesRejectsImpossibleFormats) {
    struct Case {
        int channels;
        int rate;
        std::size_t samples;
    };
    for (const Case c : {Case{0, 22050, 10}, Case{3, 22050, 9}, Case{1, 10, 10}, Case{2, 22050, 11}}) {
        LogCapture log;
        const auto clip = AudioClip::FromSamples("bad", std::vector<std::int16_t>(c.samples, 100), c.channels, c.rate);
        EXPECT_TRUE(clip->empty());
        EXPECT_EQ(log.Count("audio:"), 1);
    }
    const auto stereo = AudioClip::FromSamples("ok", std::vector<std::int16_t>(44100, 0), 2, 22050);
    EXPECT_EQ(stereo->samples(), 22050);
    EXPECT_FLOAT_EQ(stereo->length(), 1.0f);
}

}  // namespace
}  // namespace nb
