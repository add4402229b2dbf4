// The device against the real OpenAL Soft loopback mixer (and the null device): what is heard,
// for how long, how loud.
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/core/log.h"
#include "platform/prefs/settings.h"

namespace nb {
namespace {

using namespace nb::test;

// Each test gets its own device. The kind is asserted in SetUp because a device that cannot open
// falls back to Null, where the checks for silence would pass without proving anything; a fatal
// failure there skips the test body.
class LoopbackDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(device.kind(), AudioDeviceKind::Loopback) << "OpenAL loopback unavailable";
    }
    AudioDevice device{{.kind = AudioDeviceKind::Loopback, .sampleRate = kRate, .channels = 2}};
    // Must match the channel count requested for the device, since the measuring helpers use it to
    // turn sample positions into times.
    const int ch = 2;
};

TEST_F(LoopbackDevice, played_clip_sounds_for_its_length_and_is_silent_after) {
    AudioVoice voice = device.CreateVoice();
    voice.Play(Tone(0.5f));
    EXPECT_TRUE(voice.IsPlaying());
    const auto out = RenderSeconds(device, 1.0);
    // The range stops short of 0.5 s so that the last windows do not straddle the end of the tone;
    // the exact end is checked by LastSound.
    EXPECT_TRUE(SoundsThroughout(out, ch, kRate, 0.0, 0.48));
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.5, 0.01);
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    // A voice that has played to its end reads 0, not the clip's length.
    EXPECT_FLOAT_EQ(voice.time(), 0.0f);
}

TEST_F(LoopbackDevice, pitch_scales_playing_time) {
    struct Case {
        float pitch;
        double heardFor;
    };
    // The time heard is length divided by pitch: 0.4 / 2 = 0.2 s and 0.4 / 0.5 = 0.8 s. The
    // slowest case still ends within the 1 s rendered, so the voice can be expected to have
    // stopped.
    for (const Case c : {Case{1.0f, 0.4}, Case{2.0f, 0.2}, Case{0.5f, 0.8}}) {
        SCOPED_TRACE(c.pitch);
        AudioVoice voice = device.CreateVoice();
        voice.Set({.pitch = c.pitch});
        voice.Play(Tone(0.4f));
        const auto out = RenderSeconds(device, 1.0);
        EXPECT_NEAR(LastSound(out, ch, kRate), c.heardFor, 0.01);
        EXPECT_EQ(voice.state(), VoiceState::Stopped);
    }
}

TEST_F(LoopbackDevice, gain_follows_volume_and_every_way_of_silencing_is_silent) {
    // Renders exactly as long as the tone lasts, so one measurement has no tail left to sound in
    // the next. Results are compared as ratios to the full level, which keeps the mixer's own
    // scaling out of the expectations.
    auto measure = [&](const VoiceParams& p) {
        AudioVoice voice = device.CreateVoice();
        voice.Set(p);
        voice.Play(Tone(0.3f));
        const auto out = RenderSeconds(device, 0.3);
        return Rms(out, ch, kRate, 0, 0.3);
    };
    const double full = measure({});
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(measure({.gain = 0.5f}) / full, 0.5, 0.02);
    EXPECT_LT(measure({.gain = 0.0f}), kSilence);
    EXPECT_LT(measure({.pitch = 0.0f}), kSilence) << "pitch 0 holds the voice silently";

    device.SetMasterVolume(0.25f);
    EXPECT_NEAR(measure({}) / full, 0.25, 0.02);
    device.SetMasterVolume(0.0f);
    EXPECT_LT(measure({}), kSilence);
    // The master volume stays on the device between measurements. It has to go back to 1 before
    // mute is tested, or the silence could come from the volume instead.
    device.SetMasterVolume(1.0f);
    device.SetMute(true);
    EXPECT_LT(measure({}), kSilence);
    device.SetMute(false);
    EXPECT_NEAR(measure({}) / full, 1.0, 0.02);
}

TEST_F(LoopbackDevice, looping_voice_keeps_playing_past_its_length) {
    AudioVoice voice = device.CreateVoice();
    voice.Set({.loop = true});
    voice.Play(Tone(0.2f));
    const auto out = RenderSeconds(device, 1.05);
    EXPECT_TRUE(SoundsThroughout(out, ch, kRate, 0.0, 1.05));
    EXPECT_TRUE(voice.IsPlaying());
    // 1.05 s is five passes of the 0.2 s clip plus 0.05 s, so the position wraps instead of
    // counting up.
    EXPECT_NEAR(voice.time(), 0.05, 0.01);
}

TEST_F(LoopbackDevice, pitch_zero_holds_a_loop_without_stopping_it) {
    AudioVoice voice = device.CreateVoice();
    voice.Set({.pitch = 0.0f, .loop = true});
    voice.Play(Tone(0.2f));
    // Longer than the clip itself, so a position that still moved would have wrapped or ended by
    // now.
    RenderSeconds(device, 0.5);
    EXPECT_TRUE(voice.IsPlaying());
    EXPECT_LT(voice.time(), 0.01f);
    // The braces build a complete set of parameters in which a field left out takes its default,
    // so loop is named again to keep the voice looping.
    voice.Set({.pitch = 1.0f, .loop = true});
    const auto out = RenderSeconds(device, 0.1);
    EXPECT_TRUE(SoundsThroughout(out, ch, kRate, 0.0, 0.1)) << "raising the pitch again resumes it";
}

TEST_F(LoopbackDevice, pause_freezes_and_resume_continues) {
    AudioVoice voice = device.CreateVoice();
    voice.Play(Tone(0.5f));
    RenderSeconds(device, 0.2);
    voice.Pause();
    // 0.2 s played plus 0.3 s paused equals the clip's length. If time ran on during the pause,
    // the voice would be finished here and the 0.3 s expected after Resume would be missing.
    const auto paused = RenderSeconds(device, 0.3);
    EXPECT_LT(LastSound(paused, ch, kRate), 0.0);
    EXPECT_EQ(voice.state(), VoiceState::Paused);
    EXPECT_NEAR(voice.time(), 0.2, 0.01);
    voice.Resume();
    const auto rest = RenderSeconds(device, 0.5);
    EXPECT_NEAR(LastSound(rest, ch, kRate), 0.3, 0.01);
}

TEST_F(LoopbackDevice, set_time_and_play_from_skip_into_the_clip) {
    AudioVoice voice = device.CreateVoice();
    // The second argument is the start position: from 0.7 s into a 1 s clip, 0.3 s is left to
    // hear.
    voice.Play(Tone(1.0f), 0.7f);
    auto out = RenderSeconds(device, 0.5);
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.3, 0.01);

    voice.Play(Tone(1.0f));
    // SetTime comes after Play, so it moves a voice that is already running: 0.5 + 0.1 = 0.6 s.
    voice.SetTime(0.5f);
    RenderSeconds(device, 0.1);
    EXPECT_NEAR(voice.time(), 0.6, 0.01);
}

TEST_F(LoopbackDevice, new_play_cuts_off_the_previous_clip) {
    AudioVoice voice = device.CreateVoice();
    voice.Play(Tone(1.0f));
    RenderSeconds(device, 0.1);
    // The first clip has 0.9 s left. If it were mixed on underneath, the last sound would fall at
    // 0.9 s instead of 0.2 s.
    voice.Play(Tone(0.2f, 880));
    const auto out = RenderSeconds(device, 1.0);
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.2, 0.01);
}

TEST_F(LoopbackDevice, advance_captures_exactly_the_elapsed_time) {
    device.SetCapture(true);
    AudioVoice voice = device.CreateVoice();
    voice.Play(Tone(0.25f));
    // One step is 22050 / 60 = 367.5 frames, so the device has to carry the fraction over.
    // Rounding each step up to 368 would give 30 frames too many after 60 steps, and the tolerance
    // below is a single frame.
    for (int i = 0; i < 60; ++i) device.Advance(1.0 / 60.0);
    const auto out = device.TakeCaptured();
    EXPECT_NEAR(Seconds(out, ch, kRate), 1.0, 1.0 / kRate);
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.25, 0.01);
}

TEST_F(LoopbackDevice, stream_plays_what_is_queued_and_resumes_after_running_dry) {
    AudioStream stream = device.CreateStream(1, kRate);
    const auto chunk = Tone(0.1f);
    stream.Queue(chunk->data());
    stream.Queue(chunk->data());
    stream.Play();
    EXPECT_NEAR(stream.queuedSeconds(), 0.2, 0.005);
    auto out = RenderSeconds(device, 0.3);
    EXPECT_TRUE(SoundsThroughout(out, ch, kRate, 0.0, 0.19));
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.2, 0.01);
    EXPECT_NEAR(stream.queuedSeconds(), 0.0, 0.005);

    // Play is not called again: queueing alone must restart a stream that ran dry. The new render
    // starts its own buffer, so the chunk is heard from 0 to 0.1 s.
    stream.Queue(chunk->data());
    out = RenderSeconds(device, 0.2);
    EXPECT_NEAR(LastSound(out, ch, kRate), 0.1, 0.01);
    stream.Stop();
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(LoopbackDevice, a_second_openal_device_falls_back_to_null) {
    LogCapture log;
    // The fixture's device is still open. The second one is constructed without an error and turns
    // into a silent Null device, reported by one log line.
    AudioDevice second({.kind = AudioDeviceKind::Loopback});
    EXPECT_EQ(second.kind(), AudioDeviceKind::Null);
    EXPECT_EQ(log.Count("sound is off"), 1);
}

TEST_F(LoopbackDevice, master_volume_and_mute_come_from_settings) {
    device.ApplySettings(Settings(nlohmann::json{{"audio", {{"masterVolume", 0.4}, {"mute", true}}}}));
    EXPECT_FLOAT_EQ(device.masterVolume(), 0.4f);
    EXPECT_TRUE(device.mute());
    // This document has no mute entry, and mute goes back to false although the previous settings
    // turned it on. Applying settings therefore resets what is absent instead of keeping the old
    // value.
    device.ApplySettings(Settings(nlohmann::json{{"audio", {{"masterVolume", 7}}}}));
    EXPECT_FLOAT_EQ(device.masterVolume(), 1.0f) << "clamped";
    EXPECT_FALSE(device.mute());
}

TEST(AudioDevice, voices_outliving_their_device_go_quiet) {
    // Declared outside the block so that both handles outlive the device they are bound to.
    // Afterwards Play and Queue must do nothing, and both handles must report that they are not
    // playing.
    AudioVoice voice;
    AudioStream stream;
    {
        AudioDevice device({.kind = AudioDeviceKind::Loopback, .sampleRate = kRate});
        voice = device.CreateVoice();
        stream = device.CreateStream(1, kRate);
        voice.Play(Tone(1.0f));
        stream.Play();
    }
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    voice.Play(Tone(1.0f));
    stream.Queue(Tone(0.1f)->data());
    EXPECT_EQ(voice.state(), VoiceState::Stopped);
    EXPECT_FALSE(stream.IsPlaying());
}

TEST(AudioDevice, unopenable_output_falls_back_to_null_with_one_log_line) {
    LogCapture log;
    AudioDevice device({.kind = AudioDeviceKind::Output, .outputName = "no such sound card"});
    EXPECT_EQ(device.kind(), AudioDeviceKind::Null);
    EXPECT_EQ(log.Count("sound is off"), 1);
    EXPECT_TRUE(log.Contains("no such sound card"));
}

TEST(NullAudioDevice, keeps_time_like_a_real_one) {
    AudioDevice device({.kind = AudioDeviceKind::Null, .sampleRate = kRate});
    ASSERT_EQ(device.kind(), AudioDeviceKind::Null);

    AudioVoice once = device.CreateVoice();
    AudioVoice fast = device.CreateVoice();
    AudioVoice looped = device.CreateVoice();
    fast.Set({.pitch = 2.0f});
    looped.Set({.loop = true});
    for (AudioVoice* v : {&once, &fast, &looped}) v->Play(Tone(0.5f));

    // Positions after each step, in seconds: 0.2 for once and 0.4 for fast; then 0.3, while fast
    // would reach 0.6 and so has ended; then once would reach 0.55 and has ended, while looped has
    // wrapped to 0.05.
    device.Advance(0.2);
    EXPECT_NEAR(once.time(), 0.2, 1e-3);
    EXPECT_NEAR(fast.time(), 0.4, 1e-3);
    device.Advance(0.1);
    EXPECT_EQ(fast.state(), VoiceState::Stopped) << "pitch 2 halves the 0.5 s clip";
    EXPECT_TRUE(once.IsPlaying());
    device.Advance(0.25);
    EXPECT_EQ(once.state(), VoiceState::Stopped);
    EXPECT_TRUE(looped.IsPlaying());
    EXPECT_NEAR(looped.time(), 0.05, 1e-3);

    // Render counts frames: 100 frames on two channels give 200 values. They are present but
    // silent, so callers get a buffer of the usual size from a null device too.
    const auto out = device.Render(100);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_LT(LastSound(out, 2, kRate), 0.0);

    AudioStream stream = device.CreateStream(1, kRate);
    stream.Queue(Tone(0.5f)->data());
    stream.Play();
    device.Advance(0.2);
    // A stream drains on the null device as well: 0.5 s queued minus 0.2 s elapsed.
    EXPECT_NEAR(stream.queuedSeconds(), 0.3, 1e-3);
}

TEST(AudioDevice, bad_stream_format_gives_a_silent_stream) {
    LogCapture log;
    AudioDevice device({.kind = AudioDeviceKind::Null});
    AudioStream stream = device.CreateStream(6, 48000);
    EXPECT_FALSE(stream.bound());
    // Queueing on an unbound stream must be harmless, so callers need not test bound() first.
    stream.Queue(std::vector<std::int16_t>(60, 0));
    EXPECT_TRUE(log.Contains("cannot stream 6 channels"));
}

}  // namespace
}  // namespace nb
