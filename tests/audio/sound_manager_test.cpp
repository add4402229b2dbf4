/*
 * Runs the sound manager made from its prefab and checks which clip a request starts, when it
 * starts and which requests are dropped. Time moves only when a test runs frames of 1/60 s, so the
 * delays are met by counting frames. Most checks read the manager's state: isSoundPlayed is true
 * while a pending effect holds the gate, and mSoundCurrentID tells which request was last let
 * through. One test listens to the captured output instead. The manager is also held in a static
 * pointer, which the final test expects to be null when no manager exists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_manager.h"
#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/audio/audio_system.h"

using namespace nb;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct SoundManagerTest : ::testing::Test {
    Engine engine;
    SoundManager* sm = nullptr;

    SoundManagerTest() {
        AudioDeviceDesc desc;
        desc.kind = AudioDeviceKind::Loopback;
        engine.services().Emplace<AudioSystem>(engine, desc);
        // The audio system and both groups of types have to be in place before Spawn, which builds
        // the prefab's components from them.
        RegisterAudioTypes(engine.types());
        RegisterAudioGameTypes(engine.types());
        sm = Spawn();
    }

    SoundManager* Spawn() {
        GameObject* prefab = PrefabLibrary::Of(engine).Get("prefabs/SoundManager");
        if (!prefab) return nullptr;
        return Instantiate(*prefab)->GetComponent<SoundManager>();
    }

    void Run(float seconds) {
        // The small margin keeps rounding from adding a frame: 0.1 s is six steps, but a sum
        // landing just below 0.1 would otherwise start a seventh.
        for (float t = 0; t < seconds - 1e-4f; t += kDt) engine.Frame(kDt);
    }

    /// Seconds until the effect channel starts a clip (or -1 within `limit`).
    float TimeToEffect(float limit = 2) {
        // Stops an earlier clip so that it is not taken for the new one. The request has already
        // been made by now, but even a zero wait starts its clip only in the next frame, so this
        // cannot cut it off.
        SoundManager::soundInitializer->SoundAudioSource->Stop();
        for (float t = kDt; t < limit; t += kDt) {
            engine.Frame(kDt);
            if (sm->SoundAudioSource->isPlaying()) return t;
        }
        return -1;
    }
};

}  // namespace

TEST_F(SoundManagerTest, first_manager_is_the_instance_plays_menu_music_and_survives_scene_changes) {
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(SoundManager::soundInitializer, sm);
    EXPECT_EQ(&SoundManager::Instance(), sm);
    EXPECT_TRUE(sm->MusicAudioSource->isPlaying());
    EXPECT_EQ(sm->MusicAudioSource->clip, sm->menuMusic);
    EXPECT_TRUE(sm->MusicAudioSource->loop);
    // An empty clip fails here and is named by its path.
    for (const auto& c : sm->gotHitSounds) EXPECT_GT(c->length(), 0.05f) << c.path;

    Ref<SoundManager> first = sm;
    SoundManager* second = Spawn();
    Ref<SoundManager> secondRef = second;
    engine.RegisterScene("Menu", [](Scene&) { return std::string(); });
    engine.LoadScene("Menu");
    Run(0.1f);
    EXPECT_FALSE(secondRef) << "a later copy destroys itself";
    ASSERT_TRUE(first);
    EXPECT_EQ(SoundManager::soundInitializer, sm);
    EXPECT_TRUE(sm->MusicAudioSource->isPlaying()) << "the first one's music is not interrupted";
}

TEST_F(SoundManagerTest, each_effect_starts_its_clip_after_its_delay) {
    struct Case {
        int id;
        float delay;
        SoundManager::Clip SoundManager::*clip;
    };
    // Id 12 is not in the table because it picks from a list of clips; it is checked after the
    // loop.
    const Case cases[] = {{0, 0, &SoundManager::buttonClickSound},
                          {1, 0, &SoundManager::closedDoorSound},
                          {2, 0.1f, &SoundManager::swordHitSound01},
                          {3, 0.1f, &SoundManager::swordHitSound02},
                          {4, 0.15f, &SoundManager::punchSound},
                          {5, 0.25f, &SoundManager::kickSound},
                          {6, 0, &SoundManager::switchWeaponSound},
                          {7, 0, &SoundManager::surrikenThrowSound},
                          {8, 1.0f, &SoundManager::arrowReleaseSound},
                          {9, 0, &SoundManager::arrowHitSound},
                          {10, 0, &SoundManager::jumpSound},
                          {11, 0, &SoundManager::defendSound},
                          {14, 0, &SoundManager::weaponSelectionSound},
                          {15, 0, &SoundManager::itemPicSound},
                          {16, 0, &SoundManager::letterTypingSound}};
    for (const Case& c : cases) {
        sm->SoundAudioSource->Stop();
        sm->PlaySound(c.id);
        // The time is read after a frame has run, so the earliest possible result is one frame. Id
        // 5 should give 0.25 + 0.017, about 0.267 s, with 0.025 s allowed either way.
        const float t = TimeToEffect();
        // A zero wait still resumes on the next frame; the start lands within a frame of the delay.
        EXPECT_NEAR(t, c.delay + kDt, kDt * 1.5f) << "id " << c.id;
        EXPECT_EQ(sm->SoundAudioSource->clip, sm->*c.clip) << "id " << c.id;
        // The gate must be open again once the clip has started, or the next id in the table would
        // be dropped.
        EXPECT_FALSE(sm->isSoundPlayed) << "id " << c.id;
    }
    sm->PlaySound(12);
    // Called only to run frames until the clip starts; which entry of the list was picked does not
    // matter.
    TimeToEffect();
    bool fromList = false;
    for (const auto& c : sm->gotHitSounds) fromList |= sm->SoundAudioSource->clip == c;
    EXPECT_TRUE(fromList);
}

TEST_F(SoundManagerTest, the_effect_gate_drops_requests_while_one_is_pending) {
    sm->PlaySound(4);
    sm->PlaySound(10);
    EXPECT_EQ(sm->mSoundCurrentID, 4) << "two in one frame: only the first";
    Run(0.3f);
    EXPECT_EQ(sm->SoundAudioSource->clip, sm->punchSound);

    sm->PlaySound(8);
    // Halfway through the one-second delay of id 8 the gate is still closed. The 0.6 s run further
    // down brings the total to 1.1 s, when it is open again.
    Run(0.5f);
    sm->PlaySound(0);
    EXPECT_EQ(sm->mSoundCurrentID, 8) << "the click during the arrow's second is dropped";
    Run(0.6f);
    EXPECT_EQ(sm->SoundAudioSource->clip, sm->arrowReleaseSound);
    sm->PlaySound(0);
    EXPECT_EQ(sm->mSoundCurrentID, 0);
    // The previous id is 8 although a click was asked for in between: a dropped request changes
    // neither id.
    EXPECT_EQ(sm->mSoundPreviousID, 8);
    Run(0.1f);

    sm->PlaySound(16);
    sm->PlaySound(10);
    EXPECT_EQ(sm->mSoundCurrentID, 10) << "typing never holds the gate";

    Run(0.1f);
    // An unknown id is recorded but must not close the gate, since no clip would start to open it
    // again. Id 9 after the loop shows that requests still get through.
    for (int bad : {17, -1}) {
        sm->PlaySound(bad);
        EXPECT_FALSE(sm->isSoundPlayed);
        EXPECT_EQ(sm->mSoundCurrentID, bad);
    }
    sm->PlaySound(9);
    EXPECT_EQ(sm->mSoundCurrentID, 9);
}

TEST_F(SoundManagerTest, a_typed_letter_leaves_the_gate_of_the_effect_requested_after_it_closed) {
    // A letter, then the bow's release in the same frame: the release holds the gate for its
    // second, and the letter's tick starting meanwhile must not open it.
    sm->PlaySound(16);
    sm->PlaySound(8);
    ASSERT_EQ(sm->mSoundCurrentID, 8);
    Run(0.2f);
    EXPECT_EQ(sm->SoundAudioSource->clip, sm->letterTypingSound) << "the tick is heard";
    sm->PlaySound(10);
    EXPECT_EQ(sm->mSoundCurrentID, 8) << "the jump during the arrow's second is dropped";
    // Brings the total to 1.2 s, past the delay of id 8.
    Run(1.0f);
    EXPECT_EQ(sm->SoundAudioSource->clip, sm->arrowReleaseSound);
    EXPECT_FALSE(sm->isSoundPlayed);
}

TEST_F(SoundManagerTest, a_scaled_delay_holds_the_gate_while_time_is_frozen) {
    engine.clock().timeScale = 0;
    sm->PlaySound(5);
    // Sixty frames run, but no scaled time passes, so the kick's 0.25 s wait does not move and the
    // click below is dropped.
    Run(1.0f);
    EXPECT_TRUE(sm->isSoundPlayed);
    sm->PlaySound(0);
    EXPECT_EQ(sm->mSoundCurrentID, 5);
    engine.clock().timeScale = 1;
    Run(0.4f);
    EXPECT_FALSE(sm->isSoundPlayed);
}

TEST_F(SoundManagerTest, voice_overs_never_overlap_and_unknown_ids_release_the_gate) {
    sm->PlayVoiceOverSound(3);
    Run(kDt);
    ASSERT_TRUE(sm->VoiceOverAudioSource->isPlaying());
    // Noted while the cry is playing, because the next accepted voice-over replaces the clip.
    const float length = sm->VoiceOverAudioSource->clip->length();
    const auto cry = sm->VoiceOverAudioSource->clip;
    sm->PlayVoiceOverSound(1);
    EXPECT_EQ(sm->VoiceOverAudioSource->clip, cry) << "dropped while the cry plays";
    Run(length + 0.1f);
    EXPECT_FALSE(sm->isVoiceOverPlaying);
    sm->PlayVoiceOverSound(1);
    Run(kDt);
    bool alert = false;
    for (const auto& c : sm->playerAlertsVO) alert |= sm->VoiceOverAudioSource->clip == c;
    EXPECT_TRUE(alert) << "accepted once the cry's full length has passed";
    // Lets the alert finish, so that the ids below are judged by themselves and not dropped for
    // overlapping it.
    Run(5);
    sm->PlayVoiceOverSound(9);
    EXPECT_FALSE(sm->isVoiceOverPlaying);
    sm->PlayVoiceOverSound(11);
    EXPECT_FALSE(sm->isVoiceOverPlaying);
    // Accepted only if the two unknown ids before it left the channel free.
    sm->PlayVoiceOverSound(6);
    Run(kDt);
    EXPECT_EQ(sm->VoiceOverAudioSource->clip, sm->terrifiedVO[0]);
}

TEST_F(SoundManagerTest, music_table_and_footstep_channel) {
    sm->PlayMusic(2);
    EXPECT_EQ(sm->MusicAudioSource->clip, sm->levelFailMusic);
    EXPECT_FALSE(sm->MusicAudioSource->loop);
    sm->PlayMusic(1);
    EXPECT_FLOAT_EQ(sm->MusicAudioSource->volume, 0.65f);
    EXPECT_TRUE(sm->MusicAudioSource->loop);
    sm->PlayMusic(6);
    EXPECT_EQ(sm->MusicAudioSource->clip, sm->gamePlayMusic) << "unknown ids leave the music playing";

    Run(kDt);
    // The loop keeps playing, and footsteps are made audible or silent through its mute flag and
    // pitch rather than by starting and stopping it.
    EXPECT_TRUE(sm->ExtraAudioSource->isPlaying()) << "the footstep loop runs from the start";
    EXPECT_TRUE(sm->ExtraAudioSource->mute);
    sm->PlayExtraSound(3, 0);
    EXPECT_FALSE(sm->ExtraAudioSource->mute);
    EXPECT_FLOAT_EQ(sm->ExtraAudioSource->pitch, 0) << "silent through zero pitch, not the mute flag";
    sm->PlayExtraSound(3, 1.1f);
    EXPECT_FLOAT_EQ(sm->ExtraAudioSource->pitch, 1.1f);
    // Id 0 mutes the channel and ignores the pitch passed with it, so the 5 is not stored and 1.1
    // stays.
    sm->PlayExtraSound(0, 5);
    EXPECT_TRUE(sm->ExtraAudioSource->mute);
    EXPECT_FLOAT_EQ(sm->ExtraAudioSource->pitch, 1.1f);
}

TEST_F(SoundManagerTest, a_played_effect_is_heard_on_the_loopback_device) {
    // The menu music plays from the start and would otherwise be the first sound found in the
    // capture.
    sm->MusicAudioSource->mute = true;
    auto& device = AudioSystem::Of(engine).device();
    Run(0.1f);
    device.SetCapture(true);
    (void)device.TakeCaptured();
    sm->PlaySound(5);  // kick, 0.25 s later
    Run(1.0f);
    const std::vector<float> samples = device.TakeCaptured();
    const int ch = device.channels(), rate = device.sampleRate();
    // Starts at the end, meaning nothing was heard; it stays there if no sample passes the
    // threshold, and the assertion below then fails.
    std::size_t first = samples.size();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-3f) {
            first = i;
            break;
        }
    ASSERT_LT(first, samples.size()) << "the kick is audible";
    // The channels are interleaved, so dividing by their number gives the time step. With 2
    // channels at 48000 Hz, sample 24000 is step 12000, which is 0.25 s.
    const double onset = static_cast<double>(first / static_cast<std::size_t>(ch)) / rate;
    EXPECT_NEAR(onset, 0.25, 0.05);
}

TEST(SoundManagerMissing, callers_without_a_manager_get_a_missing_reference) {
    // No fixture is used, so no manager has been made. Calling through Instance must then throw an
    // error the caller can catch instead of using a null pointer.
    ASSERT_EQ(SoundManager::soundInitializer, nullptr);
    EXPECT_THROW(SoundManager::Instance().PlaySound(0), MissingReference);
}
