// AudioSource and AudioListener driven by the real frame loop on the OpenAL loopback device:
// what the mixer hears as fields change, across scene loads, and with no sound service at all.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/core.h"

namespace nb {
namespace {

using namespace nb::test;

constexpr float kFrame = 1.0f / 60.0f;

class AudioScene : public ::testing::Test {
  protected:
    // Capture stays on for the whole test, because Run returns what was captured. Output from
    // frames run outside Run waits there and comes out with the next Run, unless a test takes it
    // first.
    void SetUp() override {
        ASSERT_EQ(audio.device().kind(), AudioDeviceKind::Loopback);
        audio.device().SetCapture(true);
    }
    /// Runs frames for `seconds` and returns what the mixer produced meanwhile.
    std::vector<float> Run(double seconds) {
        // Rounded, not truncated: kFrame as a float is slightly more than 1/60, so 0.25 s divides
        // to just under 15 and a plain cast would run 14 frames.
        const int frames = static_cast<int>(std::lround(seconds / static_cast<double>(kFrame)));
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
        return audio.device().TakeCaptured();
    }
    // Returns a source that is not playing yet, so a test can set its fields before calling Play.
    // The object belongs to the active scene, and the reference is good until that object is
    // destroyed.
    AudioSource& Source(Asset<AudioClip> clip, const Vec3& at = Vec::zero) {
        GameObject* go = engine.activeScene().CreateObject("Speaker");
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return *s;
    }
    Asset<AudioClip> ToneAsset(float seconds, float hz = 440) {
        // The counter gives each tone its own asset name, so two tones in one test do not collide
        // in the asset store.
        return engine.assets().Put<AudioClip>("test/tone" + std::to_string(++tones), Tone(seconds, hz));
    }
    double Level(const std::vector<float>& out, double from, double to, int channel = -1) {
        return Rms(out, 2, kRate, from, to, channel);
    }

    // Has to stay above audio: members are initialised in the order of declaration, and audio is
    // created inside this engine's services.
    Engine engine;
    AudioSystem& audio = engine.services().Emplace<AudioSystem>(
        engine, AudioDeviceDesc{.kind = AudioDeviceKind::Loopback, .sampleRate = kRate, .channels = 2});
    int tones = 0;
};

TEST_F(AudioScene, played_clip_sounds_for_its_length_then_the_source_stops) {
    AudioSource& s = Source(ToneAsset(0.5f));
    s.Play();
    auto out = Run(0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25, 0.02);
    const auto rest = Run(0.5);
    // The run is split to look at the source halfway, then joined so that length and gaps are
    // judged over the whole clip.
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_TRUE(SoundsThroughout(out, 2, kRate, 0.0, 0.48));
    EXPECT_NEAR(LastSound(out, 2, kRate), 0.5, 0.01);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioScene, pitch_two_halves_the_playing_time_and_a_change_does_not_restart) {
    AudioSource& s = Source(ToneAsset(0.6f));
    s.pitch = 2;
    s.Play();
    auto out = Run(0.5);
    EXPECT_NEAR(LastSound(out, 2, kRate), 0.3, 0.01);
    EXPECT_FALSE(s.isPlaying());

    s.pitch = 1;
    s.Play();
    Run(0.2);
    // Changed in mid-play: 0.2 × 1 + 0.2 × 0.5 = 0.3 s. Restarting the clip at the change would
    // give 0.1 s, and ignoring the change 0.4 s.
    s.pitch = 0.5f;
    Run(0.2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3, 0.02) << "0.2 s at pitch 1, then 0.2 s at pitch 0.5";
}

TEST_F(AudioScene, mute_and_volume_zero_are_silent_while_the_clip_runs_on) {
    AudioSource& muted = Source(ToneAsset(1.0f));
    muted.mute = true;
    AudioSource& quiet = Source(ToneAsset(1.0f));
    quiet.volume = 0;
    muted.Play();
    quiet.Play();
    auto out = Run(0.3);
    // Both sources run at the same time, so this one check covers mute and zero volume together.
    EXPECT_LT(LastSound(out, 2, kRate), 0.0);
    EXPECT_TRUE(muted.isPlaying());
    EXPECT_NEAR(muted.time(), 0.3, 0.02);

    muted.mute = false;
    engine.Frame(kFrame);  // the change reaches the mixer at the end of this frame
    out = Run(0.2);
    EXPECT_TRUE(SoundsThroughout(out, 2, kRate, 0.0, 0.2)) << "unmuting resumes mid-clip, not from the start";
    // 0.3 s muted, one extra frame of about 0.017 s, then 0.2 s: roughly 0.517 s. A clip restarted
    // by unmuting would be near 0.2 s.
    EXPECT_NEAR(muted.time(), 0.52, 0.03);
}

TEST_F(AudioScene, looping_source_keeps_playing_past_its_length) {
    AudioSource& s = Source(ToneAsset(0.25f));
    s.loop = true;
    s.Play();
    const auto out = Run(1.0);
    EXPECT_TRUE(SoundsThroughout(out, 2, kRate, 0.0, 1.0));
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), 0.25f);
}

TEST_F(AudioScene, playback_runs_in_real_time_whatever_the_time_scale) {
    // If playback followed the scaled clock, 0.6 s of frames would move the clip by 0.06 s and it
    // would still be playing at the end.
    engine.clock().timeScale = 0.1f;
    AudioSource& s = Source(ToneAsset(0.4f));
    s.Play();
    const auto out = Run(0.6);
    EXPECT_NEAR(LastSound(out, 2, kRate), 0.4, 0.01);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioScene, far_3d_source_is_quieter_than_a_near_one_and_2d_ignores_distance) {
    // Measures one source at a time. Destroying it takes a frame to complete, and what that frame
    // captured is thrown away so that the next measurement starts with an empty buffer. No
    // AudioListener is added here, and the expected ratios count distance from the world origin.
    auto levelAt = [&](float distance, float blend) {
        AudioSource& s = Source(ToneAsset(0.3f), {0, 0, distance});
        s.spatialBlend = blend;
        s.Play();
        const double level = Level(Run(0.3), 0.0, 0.28);
        engine.Destroy(&s.gameObject());
        engine.Frame(kFrame);
        audio.device().TakeCaptured();
        return level;
    };
    const double near3d = levelAt(1, 1);
    const double far3d = levelAt(20, 1);
    const double far2d = levelAt(20, 0);
    ASSERT_GT(near3d, 0.05);
    EXPECT_NEAR(far3d / near3d, 1.0 / 20, 0.01) << "logarithmic roll-off: min distance / distance";
    // The near source stands where roll-off has not yet lowered it, so it serves as the full level
    // that a 2D source should keep at any distance.
    EXPECT_NEAR(far2d / near3d, 1.0, 0.05);
}

TEST_F(AudioScene, linear_rolloff_reaches_silence_at_max_distance) {
    AudioSource& s = Source(ToneAsset(0.3f), {0, 0, 30});
    s.spatialBlend = 1;
    s.rolloffMode = AudioRolloff::Linear;
    // The source stands exactly on the boundary, where the linear curve reaches zero. Logarithmic
    // roll-off would leave about 1/30 of the level there, which is still well above kSilence.
    s.maxDistance = 30;
    s.Play();
    EXPECT_LT(Level(Run(0.3), 0.0, 0.3), kSilence);
}

// The world is left-handed (+x right, +z ahead); the mixer is right-handed. A sign slip in the
// conversion swaps the ears or puts what is ahead behind, so this listens on four speakers.
TEST(AudioListener, hears_3d_sources_from_the_correct_side) {
    Engine engine;
    AudioSystem& audio = engine.services().Emplace<AudioSystem>(
        engine, AudioDeviceDesc{.kind = AudioDeviceKind::Loopback, .sampleRate = kRate, .channels = 4});
    ASSERT_EQ(audio.device().kind(), AudioDeviceKind::Loopback);
    ASSERT_EQ(audio.device().channels(), 4);
    GameObject* ears = engine.activeScene().CreateObject("Camera");
    // Away from the origin on purpose: a mixer that ignored the listener's position would hear the
    // sources in the wrong directions.
    ears->transform().SetPosition({10, 0, 10});
    ears->AddComponent<AudioListener>();
    const auto clip = engine.assets().Put<AudioClip>("test/tone", Tone(0.2f));
    enum Side { FrontRight, FrontLeft, BackRight, BackLeft };
    struct Case {
        const char* what;
        float listenerYaw;
        Vec3 offset;
        Side side;
    };
    // The offsets are diagonal, so each case checks front against back and left against right at
    // once. Example: at yaw 90 the listener faces +x and its right is -z, so the offset {4, 0, -4}
    // lies ahead and to the right.
    const Case cases[] = {
        {"facing +z, source ahead and right", 0, {4, 0, 4}, FrontRight},
        {"facing +z, source behind and left", 0, {-4, 0, -4}, BackLeft},
        {"turned round, source at +x +z", 180, {4, 0, 4}, BackLeft},
        {"facing +x, source at +x -z", 90, {4, 0, -4}, FrontRight},
        {"facing +x, source at -x -z", 90, {-4, 0, -4}, BackRight},
        {"facing -x, source at -x -z", 270, {-4, 0, -4}, FrontLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ears->transform().SetRotation(Euler(0, c.listenerYaw, 0));
        GameObject* go = engine.activeScene().CreateObject("Speaker");
        go->transform().SetPosition(Vec3{10, 0, 10} + c.offset);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->spatialBlend = 1;
        // The sources are about 5.7 units away, inside this distance, so roll-off does not weaken
        // the signal and direction alone decides the levels.
        s->minDistance = 10;
        s->Play();
        // Capture is on just for the 12 frames of the tone, so the clean-up frame at the end of a
        // case does not leak into the next one.
        audio.device().SetCapture(true);
        for (int i = 0; i < 12; ++i) engine.Frame(kFrame);
        const auto out = audio.device().TakeCaptured();
        audio.device().SetCapture(false);
        // Channels are read in the order front left, front right, back left, back right.
        const double fl = Rms(out, 4, kRate, 0, 0.18, 0), fr = Rms(out, 4, kRate, 0, 0.18, 1);
        const double bl = Rms(out, 4, kRate, 0, 0.18, 2), br = Rms(out, 4, kRate, 0, 0.18, 3);
        const bool front = c.side == FrontRight || c.side == FrontLeft;
        const bool right = c.side == FrontRight || c.side == BackRight;
        ASSERT_GT(fl + fr + bl + br, 0.05);
        // The expected pair must be 1.5 times as loud as the opposite one, not the sole one heard,
        // because a panned source may spread over several speakers.
        EXPECT_GT(front ? fl + fr : bl + br, 1.5 * (front ? bl + br : fl + fr));
        EXPECT_GT(right ? fr + br : fl + bl, 1.5 * (right ? fl + bl : fr + br));
        engine.Destroy(go);
        engine.Frame(kFrame);
    }
}

TEST_F(AudioScene, one_shots_layer_over_the_clip_and_stop_ends_both) {
    // Different pitches make the levels add as power. With peaks of 0.5 and 0.5 × 0.5 = 0.25, the
    // mix is sqrt(0.25 + 0.0625) ≈ 0.56 against 0.5, about 12% louder, which clears the 5% asked
    // for below.
    AudioSource& s = Source(ToneAsset(1.0f, 300));
    s.Play();
    s.PlayOneShot(ToneAsset(0.2f, 1200), 0.5f);
    auto out = Run(0.4);
    const double both = Level(out, 0.0, 0.18);
    // The two windows leave out the time around 0.2 s, where the one-shot ends.
    const double clipOnly = Level(out, 0.22, 0.4);
    EXPECT_GT(both, clipOnly * 1.05);
    EXPECT_TRUE(s.isPlaying());

    // The new one-shot lasts 1 s and the clip has 0.6 s left, so both would be heard in the next
    // 0.2 s if Stop missed either of them.
    s.PlayOneShot(ToneAsset(1.0f, 1200));
    s.Stop();
    out = Run(0.2);
    EXPECT_LT(LastSound(out, 2, kRate), 0.0);
}

TEST_F(AudioScene, disabling_or_destroying_a_source_silences_it) {
    AudioSource& a = Source(ToneAsset(1.0f));
    AudioSource& b = Source(ToneAsset(1.0f));
    a.Play();
    b.Play();
    Run(0.1);
    a.gameObject().SetActive(false);
    engine.Destroy(&b.gameObject());
    // Completes the destruction, after which b must not be touched. The output of this frame is
    // not discarded, so Run returns it as well and the silence check covers the very frame of the
    // change.
    engine.Frame(kFrame);
    const auto out = Run(0.3);
    EXPECT_LT(LastSound(out, 2, kRate), 0.0);
    EXPECT_FALSE(a.isPlaying());

    LogCapture log;
    a.Play();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(log.Contains("cannot play while disabled"));
}

TEST_F(AudioScene, source_on_a_persistent_object_plays_on_across_a_scene_load) {
    // The builder fills the new scene and returns an error text; an empty string means success.
    engine.RegisterScene("Next", [](Scene& scene) {
        scene.CreateObject("Camera")->AddComponent<AudioListener>();
        return std::string();
    });
    AudioSource& music = Source(ToneAsset(1.0f));
    music.loop = true;
    engine.DontDestroyOnLoad(&music.gameObject());
    AudioSource& local = Source(ToneAsset(1.0f));
    music.Play();
    local.Play();
    Run(0.2);
    // Loads at once, without waiting for a frame. The local source goes with its scene, so the
    // sound that follows has to come from the persistent one.
    ASSERT_TRUE(engine.LoadSceneNow("Next"));
    const auto out = Run(1.0);
    // 0.2 s before the load and 1 s after it carry the music past the end of its 1 s clip, so the
    // loop setting has to survive the load too.
    EXPECT_TRUE(SoundsThroughout(out, 2, kRate, 0.0, 1.0));
    EXPECT_TRUE(music.isPlaying());
    ASSERT_NE(audio.listener(), nullptr);
    EXPECT_EQ(audio.listener()->gameObject().name(), "Camera");
}

TEST_F(AudioScene, play_on_awake_starts_the_clip_when_the_source_is_enabled) {
    GameObject* go = engine.activeScene().CreateObject("Footsteps");
    // The object is inactive while the source is set up. On an active object the component would
    // be enabled inside AddComponent, before clip and playOnAwake have their values.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = ToneAsset(0.5f);
    s->playOnAwake = true;
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioScene, scene_file_sets_every_field_and_a_missing_clip_only_silences_its_source) {
    RegisterAudioTypes(engine.types());
    const auto doc = nlohmann::json::parse(R"({ "objects": [
        { "name": "Steps", "components": [ { "type": "AudioSource", "clip": "sounds/footStepsSound.ogg",
          "loop": true, "volume": 0.6, "pitch": 1.2, "mute": true, "spatialBlend": 1,
          "rolloffMode": "Linear", "minDistance": 2, "maxDistance": 40 } ] },
        { "name": "Broken", "components": [ { "type": "AudioSource", "clip": "sounds/noSuchClip.ogg" } ] } ] })");
    // Created before the build because the missing clip is reported while the scene is being
    // built.
    LogCapture log;
    BuildFromJson(doc, engine.activeScene(), "inline.json");
    auto* steps = engine.activeScene().Find("Steps")->GetComponent<AudioSource>();
    ASSERT_NE(steps, nullptr);
    ASSERT_TRUE(steps->clip);
    EXPECT_NEAR(steps->clip->length(), 0.8, 0.01);
    EXPECT_TRUE(steps->loop);
    EXPECT_FLOAT_EQ(steps->volume, 0.6f);
    EXPECT_FLOAT_EQ(steps->pitch, 1.2f);
    EXPECT_TRUE(steps->mute);
    EXPECT_EQ(steps->rolloffMode, AudioRolloff::Linear);
    EXPECT_FLOAT_EQ(steps->maxDistance, 40.0f);

    auto* broken = engine.activeScene().Find("Broken")->GetComponent<AudioSource>();
    ASSERT_NE(broken, nullptr);
    // The reference is set but leads to an empty clip, so code using the source need not handle a
    // null clip. Play then simply does not start.
    ASSERT_TRUE(broken->clip);
    EXPECT_TRUE(broken->clip->empty());
    EXPECT_TRUE(log.Contains("noSuchClip"));
    broken->Play();
    EXPECT_FALSE(broken->isPlaying());
}

TEST(AudioSystem, without_a_sound_service_sources_keep_time_on_a_null_device) {
    LogCapture log;
    Engine engine;
    auto* s = engine.activeScene().CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = engine.assets().Put<AudioClip>("test/tone", Tone(0.5f));
    // Logged as soon as the source is added, before anything is played, and the capture must
    // therefore exist first.
    EXPECT_TRUE(log.Contains("null device"));
    s->pitch = 2;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 12 frames at pitch 2 move the clip to 0.4 of its 0.5 s, so it still plays; 16 frames would
    // reach about 0.53 s, so it has ended.
    for (int i = 0; i < 12; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    for (int i = 0; i < 4; ++i) engine.Frame(kFrame);
    EXPECT_FALSE(s->isPlaying()) << "0.5 s at pitch 2 ends after 0.25 s";
    EXPECT_EQ(AudioSystem::Of(engine).device().kind(), AudioDeviceKind::Null);
}

}  // namespace
}  // namespace nb
