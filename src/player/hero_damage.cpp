// What happens to the hero when he is struck: the hit reaction and blood, the two-second
// recovery, the loss of health and death (which loses the level), the priest's shield that
// blocks hits meanwhile, and the revival at the starting point.
#include <string>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "core/play_time.h"
#include "platform/anim/animator.h"
#include "platform/assets/instantiate.h"
#include "platform/physics/rigidbody.h"
#include "player/blood_burst.h"
#include "player/hero_ctrl.h"
#include "player/hero_sounds.h"

namespace {

/// The shield bubble shows this high above the hero's feet.
constexpr float kShieldHeight = 1.12f;
/// The grant effect plays this long before the bubble shows.
constexpr float kShieldBubbleDelay = 2.0f;
constexpr float kReviveGetUpTime = 3.0f;

/// Damage must land even where no sound manager runs (a bare test scene).
void Sound(int id) {
    if (SoundManager* sound = SoundManager::soundInitializer) sound->PlaySound(id);
}

}  // namespace

void HeroCtrl::GotHit(int hittingAmount) {
    // A corpse takes no more hits: it neither flinches nor dies a second time.
    if (isDied) return;
    const bool shielded = GameConstants::isShieldVisible;
    StartRoutine(DeActiveActions());
    if (shielded) {
        if (a) {
            a->SetTrigger("defendTig");
            a->SetBool("defend", false);
        }
        return;
    }
    if (a) {
        a->SetBool("isDied01", false);
        a->SetBool("isDied02", false);
        a->SetTrigger("gotHit");
        a->SetBool("Attack1", false);
        a->SetBool("Attack2", false);
    }
    Sound(hero_sounds::kHitTaken);
    ShowBloodBurst(*this, bloodParticle);
    currentHealth -= hittingAmount;
    if (currentHealth <= 0) {
        currentHealth = 0;
        isDied = true;
        if (GameConstants::currentGameState == GameConstants::GameState::GamePlay)
            GameConstants::currentGameState = GameConstants::GameState::LevelFailed;
        Died();
    }
}

nb::Routine HeroCtrl::DeActiveActions() {
    isGotHit = true;
    co_await play_time::Wait(Time(), delayGotHit.seconds);
    if (a) {
        a->SetBool("Attack1", false);
        a->SetBool("Attack2", false);
        a->SetBool("defend", false);
    }
    isGotHit = false;
}

void HeroCtrl::Died() {
    Sound(hero_sounds::kDeath);
    if (rb) rb->SetIsKinematic(true);
    const std::string death = "isDied0" + std::to_string(Random().Range(0, 10000) % 2 + 1);
    if (a) a->SetBool(death, true);
}

void HeroCtrl::showShieldOnPlayer() {
    GameConstants::isShieldVisible = true;
    if (shieldParticle) nb::Instantiate(*shieldParticle, transform().localPosition(), nb::kIdentity);
    StartRoutine(showShieldEffectOnPlayer());
}

nb::Routine HeroCtrl::showShieldEffectOnPlayer() {
    co_await play_time::Wait(Time(), kShieldBubbleDelay);
    if (shieldIndicator) {
        const nb::Vec3 at = transform().localPosition() + nb::Vec3{0, kShieldHeight, 0};
        if (nb::GameObject* bubble = nb::Instantiate(*shieldIndicator, at, nb::kIdentity)) {
            bubble->transform().SetParent(&transform(), true);
            shield = bubble;
        }
    }
    co_await play_time::Wait(Time(), GameConstants::Shield_Time);
    GameConstants::isShieldVisible = false;
    if (shield) Destroy(shield.Get());
    shield = nullptr;
}

void HeroCtrl::ResetPlayerAllStates() {
    Time().timeScale = 1;
    isDied = false;
    if (a) a->SetBool("isRealive", true);
    transform().SetLocalPosition(startingPosition);
    if (rb) rb->SetIsKinematic(false);
    StartRoutine(offAliveStatus());
}

nb::Routine HeroCtrl::offAliveStatus() {
    co_await play_time::Wait(Time(), kReviveGetUpTime);
    if (a) a->SetBool("isRealive", false);
}
