// The guard's fighting: the strike rhythm, taking hits (parries, health bar, blood), death and
// its shut-down, and the caught guard's capture of the player.
#include <array>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "core/play_time.h"
#include "enemies/enemy_ai.h"
#include "platform/anim/clip_player.h"
#include "platform/assets/instantiate.h"
#include "platform/kits/indicators/objective_indicator.h"
#include "platform/kits/minimap/mini_map.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "player/blood_burst.h"
#include "player/hero_ctrl.h"

namespace {

// Sound ids.
constexpr int kSoundSword = 2;
constexpr int kSoundPunch = 4;
constexpr int kSoundKick = 5;
constexpr int kSoundArrowHit = 9;
constexpr int kVoiceHitTaken = 2;
constexpr int kVoiceDeath = 3;
constexpr int kVoiceParried = 11;

/// The death clips end on the ground by then; the body stops there.
constexpr float kDeathShutDownDelay = 1.2f;
/// The capture: slow motion at this scale for this long in game time (5 s of real time).
constexpr float kCaptureTimeScale = 0.1f;
constexpr float kCaptureDuration = 0.5f;

}  // namespace

// ---- strike rhythm ---------------------------------------------------------------------------

nb::Routine EnemyAI::HittingToPlayerWithWeapon() {
    return StrikeLoop(true);
}

nb::Routine EnemyAI::HittingToPlayerWithoutWeapon() {
    return StrikeLoop(false);
}

nb::Routine EnemyAI::StrikeLoop(bool armed) {
    // A blow every 2D seconds while the guard stands at the player; its shapes stay live for
    // D after each blow.
    for (;;) {
        co_await play_time::Wait(Time(), attackingDelayTime);
        WeaponActivated(false);
        co_await play_time::Wait(Time(), attackingDelayTime);
        if (PlayerIsDead()) {
            if (mPlayerController) {
                isReached = false;
                isPatrolling = true;
                isStartTracking = false;
            }
        } else if (isReached && !isDied && !isGotHit &&
                   GameConstants::currentGameState == GameConstants::GameState::GamePlay) {
            WeaponActivated(true);
            isBlowLanded = false;
            const int a = Random().Range(0, 10000);
            const int b = Random().Range(0, 1000);
            const std::string variant = std::to_string(b % 2 + 1);
            if (a % 2 == 1) {
                Play((armed ? "sword0" : "punch0") + variant);
                Sound(armed ? kSoundSword : kSoundPunch);
            } else {
                Play("kicking0" + variant);
                Sound(kSoundKick);
            }
        }
    }
}

void EnemyAI::WeaponActivated(bool isActivated) {
    for (const auto& c : weaponColliders)
        if (nb::BoxCollider* box = c.Get()) box->SetEnabled(isActivated);
}

// ---- hits --------------------------------------------------------------------------------------

void EnemyAI::GotHit(int healthReduce, bool isDefend, bool isArrow) {
    if (isDied) return;
    isAlwaysTracking = true;

    if (Random().Range(0, 10000) % 6 == 3 && isDefend) {
        Play("defend");
        VoiceOver(kVoiceParried);
        return;
    }
    if (isArrow) Sound(kSoundArrowHit);

    if (!isHealthBarAttached && healthBar) {
        isHealthBarAttached = true;
        nb::GameObject* bar = nb::Instantiate(*healthBar, &transform());
        healthBar =
            bar && bar->transform().childCount() > 0 ? &bar->transform().GetChild(0)->gameObject() : nullptr;
    }

    Play("gothit0" + std::to_string(Random().Range(0, 10000) % 2 + 1));
    VoiceOver(kVoiceHitTaken);

    ShowBloodBurst(*this, bloodParticle);

    currentHealth -= healthReduce;
    if (currentHealth <= 0) {
        isDied = true;
        // Another guard may hold the hero's lock; only this guard's own lock goes with it.
        if (HeroCtrl* hero = mPlayerController.Get(); hero && hero->ememyForTarget == &gameObject())
            hero->ememyForTarget = nullptr;
        ++GameConstants::EnemyDiedCounter;
        if (auto* box = GetComponent<nb::BoxCollider>()) box->SetEnabled(false);
        if (isHealthBarAttached && healthBar) {
            if (nb::Transform* root = healthBar->transform().parent()) root->gameObject().SetActive(false);
        }
        showDeathAnimation(false);
        if (auto* icon = GetComponent<nb::MapItem>()) icon->RemoveIcon();
    } else if (isHealthBarAttached && healthBar) {
        const float left =
            1.0f - static_cast<float>(totalHealth - currentHealth) / static_cast<float>(totalHealth);
        healthBar->transform().SetLocalScale({2, 2, left});
    }
}

// ---- death -------------------------------------------------------------------------------------

void EnemyAI::showDeathAnimation(bool /*pIsLegHit*/) {
    Play("death0" + std::to_string(Random().Range(0, 1000) % 5 + 1));
    VoiceOver(kVoiceDeath);
    // The corpse must not glide on along its path while it falls.
    if (nav && nav->IsEnabled()) nav->Stop();
    StartRoutine("DisableNavigation", DisableNavigation());
}

nb::Routine EnemyAI::DisableNavigation() {
    co_await play_time::Wait(Time(), kDeathShutDownDelay);
    if (reg) {
        reg->SetUseGravity(false);
        reg->SetIsKinematic(true);
    }
    if (auto* box = GetComponent<nb::BoxCollider>()) box->SetEnabled(false);
    if (auto* indicator = GetComponent<nb::ObjectiveIndicator>()) indicator->SwitchOff();
    SetNavEnabled(false);
}

// ---- capture -----------------------------------------------------------------------------------

nb::Routine EnemyAI::showLevelFailed() {
    for (nb::GameObject* go : engine().FindGameObjectsWithTag("Enemy"))
        if (auto* guard = go->GetComponent<EnemyAI>()) guard->isAlwaysTracking = true;
    Time().timeScale = kCaptureTimeScale;
    co_await play_time::Wait(Time(), kCaptureDuration);
    Time().timeScale = 1;
    // The level may have ended otherwise meanwhile; a capture never overrides that.
    if (GameConstants::currentGameState == GameConstants::GameState::GamePlay)
        GameConstants::currentGameState = GameConstants::GameState::LevelFailed;
}

// ---- sound ---------------------------------------------------------------------------------------

void EnemyAI::VoiceOver(int id) {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlayVoiceOverSound(id);
}

void EnemyAI::Sound(int id) {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlaySound(id);
}
