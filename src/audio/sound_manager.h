#pragma once
// The one component through which the game makes sound: music, effects, voice-overs and the
// footstep loop, each asked for by a small integer id. The first manager created becomes the
// process-wide instance and survives every scene change; later copies destroy themselves.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/core.h"

class SoundManager : public nb::Component {
    NB_COMPONENT(SoundManager)

    using Clip = nb::Asset<nb::AudioClip>;
    using Clips = std::vector<Clip>;

    Clip buttonClickSound;
    Clip footStepsSound;
    Clip switchWeaponSound;
    Clip weaponSelectionSound;
    Clip punchSound;
    Clip kickSound;
    Clip jumpSound;
    Clip defendSound;
    Clip swordHitSound01;
    Clip swordHitSound02;
    Clip closedDoorSound;
    Clip surrikenThrowSound;
    Clip arrowReleaseSound;
    Clip arrowHitSound;
    Clip itemPicSound;
    Clip letterTypingSound;
    Clips gotHitSounds;
    Clips deathSound;
    Clips helpMeVO;
    Clips terrifiedVO;
    Clips playerAlertsVO;
    Clips fightExpressionsVO;
    Clip cutSceneMusic;
    Clip dialogSwitchMusic;
    Clip levelSuccessMusic;
    Clip levelFailMusic;
    Clip menuMusic;
    Clip gamePlayMusic;
    nb::Ref<nb::AudioSource> SoundAudioSource;
    nb::Ref<nb::AudioSource> MusicAudioSource;
    nb::Ref<nb::AudioSource> VoiceOverAudioSource;
    nb::Ref<nb::AudioSource> MultipleVoiceOverAudioSource;
    nb::Ref<nb::AudioSource> ExtraAudioSource;
    int mSoundPreviousID = 0;
    int mSoundCurrentID = 0;
    bool isVoiceOverPlaying = false;
    bool isMultipleVoiceOverPlaying = false;
    bool isSoundPlayed = false;
    /// The player's volume settings (0..1), on top of each clip's own volume: music for the
    /// music source, effects for every other source.
    float musicVolume = 1;
    float effectsVolume = 1;

    /// The single live manager; empty until the first one is created.
    static inline SoundManager* soundInitializer = nullptr;
    /// The live manager. Without one the caller's hook is abandoned for the frame, as with any
    /// missing reference.
    static SoundManager& Instance();

    void Awake() override;
    void OnDestroy() override;

    void PlayMusic(int pMusicID);
    /// The id of the music last started with PlayMusic, or -1 before any.
    int CurrentMusic() const { return currentMusic_; }
    /// Sets the player's volumes; the music playing now follows at once.
    void SetPlayerVolumes(float music, float effects);
    void PlaySound(int pSoundID);
    void PlayVoiceOverSound(int pSoundID);
    void PlayExtraSound(int pSoundID, float pitch);
    void PlaySoundWithAudioSource(nb::AudioSource* audioSource, int soundID);
    void PlayMultipleVoiceOverSound(int pSoundID);

    nb::Routine PlaySoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum);
    nb::Routine PlaySoundWithDelay(nb::Ref<nb::AudioSource> pAudioSource, Clip pSound, float pDelay,
                                   bool pLooped, float pPitch, float volum);
    nb::Routine PlayVoiceOverSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch,
                                            float volum);
    nb::Routine PlayExtraSoundWithDelay(Clip pSound, float pDelay, bool pLooped, float pPitch, float volum);
    nb::Routine PlayVoiceOverSoundsWithDelay(Clips pSound, float pDelay, int pLooped, float pPitch,
                                             float volum);

    static void Describe(nb::TypeBuilder<SoundManager>& t);

  private:
    /// A typed letter's tick: like PlaySoundWithDelay without a delay, but it leaves the
    /// effect gate to whoever holds it.
    nb::Routine PlayTypingSound(Clip pSound);
    /// Entry r mod length of a random r below `bound`, or nothing for an empty list.
    const Clip* Draw(const Clips& clips, int bound);
    void StartClip(nb::AudioSource& source, const Clip& clip, bool looped, float pitch, float volume);
    /// The own volume of the music clip playing now, before the player's music volume.
    float musicClipVolume_ = 1;
    int currentMusic_ = -1;
};

void RegisterAudioGameTypes(nb::TypeRegistry& registry);
