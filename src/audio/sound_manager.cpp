/*
 * Plays music, effects, voice-overs and footstep loops on separate audio sources, with numeric ids
 * that pick the clip, level and delay. Music starts at once; most other requests start a coroutine
 * that waits and then calls StartClip, where the player's volume settings are applied. Two flags
 * act as gates: isSoundPlayed drops effects while an earlier one waits to start, and
 * isVoiceOverPlaying drops voice lines until the current one has run its length. A path that
 * closes a gate has to open it again, or that channel stays silent. Voice lines are also announced
 * to VoiceOverCaptions, defined near the end.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cmath>

#include "audio/voice_over_captions.h"
#include "core/play_time.h"

using nb::Ref;
using nb::Routine;

SoundManager& SoundManager::Instance() {
    // Throws where a null might be expected, so code that can run before the first Awake has to
    // test soundInitializer itself or catch this.
    if (!soundInitializer) throw nb::MissingReference("no SoundManager exists yet");
    return *soundInitializer;
}

void SoundManager::Awake() {
    if (!soundInitializer) {
        soundInitializer = this;
        // Menu music starts inside Awake, so MusicAudioSource and menuMusic have to be assigned
        // before it runs.
        PlayMusic(0);
    } else if (soundInitializer != this) {
        Destroy(&gameObject());
    }
    engine().DontDestroyOnLoad(&gameObject());
}

void SoundManager::OnDestroy() {
    // Only at shutdown (or when a test drops its engine): the instance must not dangle.
    if (soundInitializer == this) soundInitializer = nullptr;
}

void SoundManager::StartClip(nb::AudioSource& source, const Clip& clip, bool looped, float pitch,
                             float volume) {
    source.clip = clip;
    source.loop = looped;
    source.pitch = pitch;
    // The source decides which player setting applies: the music source scales with musicVolume,
    // any other with effectsVolume. Gameplay music at 0.65 with musicVolume 0.5 plays at 0.325.
    const bool music = &source == MusicAudioSource.Get();
    // Kept so that SetPlayerVolumes can rescale the running track without knowing which one it is.
    if (music) musicClipVolume_ = volume;
    source.volume = volume * (music ? musicVolume : effectsVolume);
    // Lifts a mute left on the source, such as the one PlayExtraSound(0) sets; without this a new
    // clip would run unheard.
    source.mute = false;
    source.Play();
}

void SoundManager::SetPlayerVolumes(float music, float effects) {
    // std::clamp would let NaN through, so non-finite values are caught first and become full
    // volume. Finite ones are limited: -0.2 becomes 0 and 1.7 becomes 1.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    musicVolume = unit(music);
    effectsVolume = unit(effects);
    // Only music is rescaled while it plays; a new effects level counts from the next clip
    // started. The product uses the stored clip level, not the source's current volume, so changes
    // do not compound: a 0.65 track set to 0.5 and then back to 1 goes to 0.325 and returns to
    // 0.65.
    if (nb::AudioSource* m = MusicAudioSource.Get()) m->volume = musicClipVolume_ * musicVolume;
}

const SoundManager::Clip* SoundManager::Draw(const Clips& clips, int bound) {
    // Drawn before the empty test, so the random sequence advances by one whether or not the list
    // holds clips.
    const int r = Random().Range(0, bound);
    if (clips.empty()) return nullptr;
    // The remainder folds the draw into the list: 4711 with 4 clips gives index 3. The pointer
    // leads into the caller's list and is good only while that list is unchanged.
    return &clips[static_cast<std::size_t>(r) % clips.size()];
}

void SoundManager::PlayMusic(int pMusicID) {
    const Clip* clip = nullptr;
    float volume = 1;
    bool loops = true;
    // The fail and success tracks, ids 2 and 3, play once; the others loop.
    switch (pMusicID) {
        case 0:
            clip = &menuMusic;
            break;
        case 1:
            clip = &gamePlayMusic;
            volume = 0.65f;
            break;
        case 2:
            clip = &levelFailMusic;
            loops = false;
            break;
        case 3:
            clip = &levelSuccessMusic;
            loops = false;
            break;
        case 4:
            clip = &dialogSwitchMusic;
            volume = 0.65f;
            break;
        case 5:
            clip = &cutSceneMusic;
            volume = 0.65f;
            break;
        default:
            // An unknown id leaves the running track and currentMusic_ as they were.
            return;
    }
    nb::AudioSource& music = *MusicAudioSource;
    music.mute = false;
    StartClip(music, *clip, loops, 1.0f, volume);
    currentMusic_ = pMusicID;
}

void SoundManager::PlaySound(int pSoundID) {
    // A request that meets a closed gate is dropped, not queued. The gate covers the delay before
    // a clip, not the clip itself: an arrow release, id 8, blocks other effects for 1 s of play
    // time, a punch for 0.15 s.
    if (isSoundPlayed) return;
    isSoundPlayed = true;
    // The id history moves before the id is checked, so an unknown id or an empty clip list is
    // recorded too, while a dropped request is not.
    mSoundPreviousID = mSoundCurrentID;
    mSoundCurrentID = pSoundID;
    const Clip* clip = nullptr;
    float delay = 0;
    switch (pSoundID) {
        case 0:
            clip = &buttonClickSound;
            break;
        case 1:
            clip = &closedDoorSound;
            break;
        case 2:
            clip = &swordHitSound01;
            delay = 0.1f;
            break;
        case 3:
            clip = &swordHitSound02;
            delay = 0.1f;
            break;
        case 4:
            clip = &punchSound;
            delay = 0.15f;
            break;
        case 5:
            clip = &kickSound;
            delay = 0.25f;
            break;
        case 6:
            clip = &switchWeaponSound;
            break;
        case 7:
            clip = &surrikenThrowSound;
            break;
        case 8:
            clip = &arrowReleaseSound;
            delay = 1.0f;
            break;
        case 9:
            clip = &arrowHitSound;
            break;
        case 10:
            clip = &jumpSound;
            break;
        case 11:
            clip = &defendSound;
            break;
        case 12:
            clip = Draw(gotHitSounds, 10000);
            break;
        case 13:
            clip = Draw(deathSound, 10000);
            break;
        case 14:
            clip = &weaponSelectionSound;
            break;
        case 15:
            clip = &itemPicSound;
            break;
        case 16:
            clip = &letterTypingSound;
            break;
        default:
            // No routine will start to open the gate later, so it is opened here; otherwise one
            // unknown id would block all later effects.
            isSoundPlayed = false;
            return;
    }
    if (!clip) {  // an empty clip list: nothing to play, and the gate stays open
        isSoundPlayed = false;
        return;
    }
    if (pSoundID == 16) {
        // Typing never holds the gate, so a letter cannot block the effect that follows it;
        // nor may its clip start release a gate that a later request holds meanwhile.
        isSoundPlayed = false;
        StartRoutine("PlaySoundWithDelay", PlayTypingSound(*clip));
        return;
    }
    StartRoutine("PlaySoundWithDelay", PlaySoundWithDelay(*clip, delay, false, 1.0f, 1.0f));
}

Routine SoundManager::PlayTypingSound(Clip pSound) {
    co_await nb::Wait(0);
    StartClip(*SoundAudioSource, pSound, false, 1.0f, 1.0f);
}

// The clip is taken by value because it is used after the wait: the coroutine frame keeps its own
// copy, while a reference into a clip list could have gone stale by then.
Routine SoundManager::PlaySoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum) {
    co_await play_time::Wait(Time(), pDelay);
    StartClip(*SoundAudioSource, pSound, pLooped, pPitch, volum);
    // Opens when the clip starts, not when it ends, so the next effect may take over the source
    // while this one is still sounding.
    isSoundPlayed = false;
}

void SoundManager::PlayVoiceOverSound(int pSoundID) {
    // Unlike effects, a voice line holds its gate for its full length, so requests made while one
    // is speaking are lost.
    if (isVoiceOverPlaying) return;
    isVoiceOverPlaying = true;
    const Clip* clip = nullptr;
    switch (pSoundID) {
        case 0:
            clip = Draw(fightExpressionsVO, 100000);
            break;
        case 1:
            clip = Draw(playerAlertsVO, 100000);
            break;
        case 2:
            // The hit and death lists serve two channels: from here they play on the voice-over
            // source under its gate, through PlaySound ids 12 and 13 on the effects source.
            clip = Draw(gotHitSounds, 10000);
            break;
        case 3:
            clip = Draw(deathSound, 10000);
            break;
        case 4:
            // The size is tested first, so a list with too few entries gives null and not an
            // access out of bounds.
            clip = helpMeVO.size() > 0 ? &helpMeVO[0] : nullptr;
            break;
        case 5:
            clip = helpMeVO.size() > 1 ? &helpMeVO[1] : nullptr;
            break;
        case 6:
            clip = terrifiedVO.size() > 0 ? &terrifiedVO[0] : nullptr;
            break;
        case 7:
            clip = terrifiedVO.size() > 1 ? &terrifiedVO[1] : nullptr;
            break;
        default:
            break;
    }
    // Unknown ids, empty lists and lists that are too short all end here with a null clip, and the
    // gate is opened again because no routine will do it.
    if (!clip) {
        isVoiceOverPlaying = false;
        return;
    }
    StartRoutine("PlayVoiceOverSoundWithDelay", PlayVoiceOverSoundWithDelay(*clip, 0, false, 1.0f, 1.0f));
}

Routine SoundManager::PlayVoiceOverSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch,
                                                  float volum) {
    co_await play_time::Wait(Time(), pDelay);
    StartClip(*VoiceOverAudioSource, pSound, pLooped, pPitch, volum);
    VoiceOverCaptions::Announce(engine(), pSound.path, pSound ? pSound->length() : 0.0f);
    // Holds the gate for the length of the line: a 3 s clip blocks others for 3 s, an empty one
    // for a zero wait. pPitch is not taken into account, which fits the pitch of 1 passed by
    // PlayVoiceOverSound.
    co_await nb::Wait(pSound ? pSound->length() : 0.0f);
    isVoiceOverPlaying = false;
}

void SoundManager::PlayExtraSound(int pSoundID, float pitch) {
    // Ids 1 and 2 start the footstep loop at half and full pitch, while 0 and 3 only adjust the
    // source as it stands. The pitch argument counts for id 3 alone.
    switch (pSoundID) {
        case 0:
            // Muted, not stopped, so that id 3 can bring the same loop back by lifting the mute.
            ExtraAudioSource->mute = true;
            break;
        case 1:
            StartRoutine("PlayExtraSoundWithDelay",
                         PlayExtraSoundWithDelay(footStepsSound, 0, true, 0.5f, 1.0f));
            break;
        case 2:
            StartRoutine("PlayExtraSoundWithDelay",
                         PlayExtraSoundWithDelay(footStepsSound, 0, true, 1.0f, 1.0f));
            break;
        case 3:
            ExtraAudioSource->pitch = pitch;
            ExtraAudioSource->mute = false;
            break;
        default:
            break;
    }
}

Routine SoundManager::PlayExtraSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch,
                                              float volum) {
    co_await play_time::Wait(Time(), pDelay);
    StartClip(*ExtraAudioSource, pSound, pLooped, pPitch, volum);
    // No flag is released after this wait, as extra sounds have no gate; it only keeps the routine
    // alive for one clip length.
    co_await nb::Wait(pSound ? pSound->length() : 0.0f);
}

void SoundManager::PlaySoundWithAudioSource(nb::AudioSource* audioSource, int soundID) {
    switch (soundID) {
        case 0:
            // Goes to the overload that takes a source, which neither tests nor opens
            // isSoundPlayed, so footsteps on other objects do not block effects. The pointer is
            // wrapped in a Ref because the source is used only after the routine's wait.
            StartRoutine("PlaySoundWithDelay", PlaySoundWithDelay(Ref<nb::AudioSource>(audioSource),
                                                                  footStepsSound, 0, true, 0.75f, 1.0f));
            break;
        case 1:
            StartRoutine("PlaySoundWithDelay", PlaySoundWithDelay(Ref<nb::AudioSource>(audioSource),
                                                                  footStepsSound, 0, true, 1.0f, 1.0f));
            break;
        case 100:
            // Stops at once without a routine, and a null source is ignored.
            if (audioSource) audioSource->Stop();
            break;
        default:
            break;
    }
}

Routine SoundManager::PlaySoundWithDelay(Ref<nb::AudioSource> pAudioSource, Clip pSound, float pDelay,
                                         bool pLooped, float pPitch, float volum) {
    co_await play_time::Wait(Time(), pDelay);
    StartClip(*pAudioSource, pSound, pLooped, pPitch, volum);
}

void SoundManager::PlayMultipleVoiceOverSound(int pSoundID) {
    if (!isMultipleVoiceOverPlaying && pSoundID == 0) isMultipleVoiceOverPlaying = true;
}

Routine SoundManager::PlayVoiceOverSoundsWithDelay(Clips pSound, float pDelay, int pLooped, float pPitch,
                                                   float volum) {
    // pLooped is a number of passes here, not a yes or no as in the other routines: 2 plays the
    // whole list twice, 0 plays nothing and goes straight to clearing the flag.
    for (int pass = 0; pass < pLooped; ++pass) {
        for (const Clip& clip : pSound) {
            // The delay comes before each clip, not once per pass: three clips with a delay of 0.5
            // s add 1.5 s of pauses to each pass.
            co_await play_time::Wait(Time(), pDelay);
            nb::AudioSource& s = *MultipleVoiceOverAudioSource;
            s.clip = clip;
            s.pitch = pPitch;
            // Worked out anew for each clip, so a changed effects setting is heard from the next
            // line on.
            s.volume = volum * effectsVolume;
            s.mute = false;
            s.Play();
            co_await nb::Wait(clip ? clip->length() : 0.0f);
        }
    }
    isMultipleVoiceOverPlaying = false;
}

void SoundManager::Describe(nb::TypeBuilder<SoundManager>& t) {
    // Only members listed here are part of the type description. Run-time state is left out: the
    // gate flags, the id history and the player's volumes, which come in through SetPlayerVolumes.
    t.Field("buttonClickSound", &SoundManager::buttonClickSound)
        .Field("footStepsSound", &SoundManager::footStepsSound)
        .Field("switchWeaponSound", &SoundManager::switchWeaponSound)
        .Field("weaponSelectionSound", &SoundManager::weaponSelectionSound)
        .Field("punchSound", &SoundManager::punchSound)
        .Field("kickSound", &SoundManager::kickSound)
        .Field("jumpSound", &SoundManager::jumpSound)
        .Field("defendSound", &SoundManager::defendSound)
        .Field("swordHitSound01", &SoundManager::swordHitSound01)
        .Field("swordHitSound02", &SoundManager::swordHitSound02)
        .Field("closedDoorSound", &SoundManager::closedDoorSound)
        .Field("surrikenThrowSound", &SoundManager::surrikenThrowSound)
        .Field("arrowReleaseSound", &SoundManager::arrowReleaseSound)
        .Field("arrowHitSound", &SoundManager::arrowHitSound)
        .Field("itemPicSound", &SoundManager::itemPicSound)
        .Field("letterTypingSound", &SoundManager::letterTypingSound)
        .Field("gotHitSounds", &SoundManager::gotHitSounds)
        .Field("deathSound", &SoundManager::deathSound)
        .Field("helpMeVO", &SoundManager::helpMeVO)
        .Field("terrifiedVO", &SoundManager::terrifiedVO)
        .Field("playerAlertsVO", &SoundManager::playerAlertsVO)
        .Field("fightExpressionsVO", &SoundManager::fightExpressionsVO)
        .Field("cutSceneMusic", &SoundManager::cutSceneMusic)
        .Field("dialogSwitchMusic", &SoundManager::dialogSwitchMusic)
        .Field("levelSuccessMusic", &SoundManager::levelSuccessMusic)
        .Field("levelFailMusic", &SoundManager::levelFailMusic)
        .Field("menuMusic", &SoundManager::menuMusic)
        .Field("gamePlayMusic", &SoundManager::gamePlayMusic)
        .Field("SoundAudioSource", &SoundManager::SoundAudioSource)
        .Field("MusicAudioSource", &SoundManager::MusicAudioSource)
        .Field("VoiceOverAudioSource", &SoundManager::VoiceOverAudioSource)
        .Field("MultipleVoiceOverAudioSource", &SoundManager::MultipleVoiceOverAudioSource)
        .Field("ExtraAudioSource", &SoundManager::ExtraAudioSource)
        .Method("PlayMusic", &SoundManager::PlayMusic)
        .Method("PlaySound", &SoundManager::PlaySound)
        .Method("PlayVoiceOverSound", &SoundManager::PlayVoiceOverSound)
        .Method("PlayMultipleVoiceOverSound", &SoundManager::PlayMultipleVoiceOverSound);
}

void VoiceOverCaptions::Announce(nb::Engine& engine, const std::string& clip, float seconds) {
    VoiceOverCaptions* captions = engine.services().Get<VoiceOverCaptions>();
    // The service is created on the first announcement if nobody has done so, so the count
    // includes lines spoken before a listener is attached.
    if (!captions) captions = &engine.services().Emplace<VoiceOverCaptions>();
    ++captions->announced;
    // The callback is optional; without one the line is counted and nothing else happens.
    if (captions->onVoiceOver) captions->onVoiceOver(clip, seconds);
}

void RegisterAudioGameTypes(nb::TypeRegistry& registry) {
    registry.Register<SoundManager>();
}
