// The armed hero: moving with a weapon drawn, sword combos chained by state name, the bow
// shot, his jump and evasion rules while armed, putting the weapon away (and drawing the next
// one), and the melee contact rule that hands a touch to the touching weapon.
#include "core/play_time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/trail_renderer.h"
#include "player/hero_ctrl.h"
#include "player/hero_hud.h"
#include "player/hero_sounds.h"
#include "player/player_weapon.h"
#include "player/weapon_kinds.h"

namespace {

/// Seconds between putting a weapon away and drawing the next one.
constexpr float kReselectDelay = 0.65f;
/// A combo strike passes on to the next only while its button is held past this play position.
constexpr float kComboHold = 0.4f;

}  // namespace

void HeroCtrl::_Combat() {
    if (doCombat && canDrawHolster) {
        const WeaponKind& kind = KindOf(weaponState);
        if (kind.hand) {
            StartRoutine(DrawHolster(kind.holsterTime, RendererOf(weapons.*kind.holster),
                                     RendererOf(weapons.*kind.hand)));
            SetBool(kind.animatorBool, false);
        }
        // The blade hurts only while drawn.
        SetSwordColliderEnabled(false);
        SetSwordTrail(false);
        baseState = BaseState::Base;
        StartRoutine(showNextWeapon(kReselectDelay));
    }

    if (canEvade && !isDoubleTap) StartRoutine(DoubleTap(doubleTapSpeed, 1.0f));

    st = a->GetCurrentAnimatorStateInfo(0);
    const float dt = Time().deltaTime;
    // The blade leaves its ribbon only while it swings.
    SetSwordTrail(baseState == BaseState::Combat && weaponState == WeaponState::Sword &&
                  (st.IsTag("Attack1") || st.IsTag("Attack2")));

    if (grounded) {
        if (doJumpDown && !st.IsTag("Jump") && !st.IsTag("Land")) {
            StartRoutine(NavControllerInJump());
            SetBool("Jump", true);
            PlaySound(hero_sounds::kJump);
            SetVelocity(hero->up() * jumpHeight);
        }
        // On the ground all horizontal motion comes from root motion.
        if (!IsKinematic()) SetVelocity({0, Velocity().y, 0});
        if (canRotate && !doLShift) hero->Rotate(nb::Vec::up, dt * mX * rotSpeed * 0.5f);

        if (doAtk1Down && !st.IsTag("Attack1")) {
            SetBool("Attack1", true);
            SetGait(nullptr);
            if (weaponState == WeaponState::Sword) {
                PlaySound(hero_sounds::kSwordSwing1);
            } else if (weaponState == WeaponState::Bow) {
                if (maxArrowContains < 1) {
                    doAtk1Down = false;
                    SetBool("Attack1", false);
                } else if (!isArrowReleased) {
                    // While a shot is under way a new press only restarts the animation.
                    PlaySound(hero_sounds::kBowRelease);
                    isArrowReleased = true;
                    StartRoutine(HideArrow());
                }
            }
        } else if (doAtk2Down && !st.IsTag("Attack2")) {
            SetBool("Attack2", true);
            SetGait(nullptr);
            if (weaponState == WeaponState::Sword) PlaySound(hero_sounds::kSwordSwing2);
        }
        GaitToggles(true);
        WallGround();
        LandingGate(dt);
    } else {
        AirTime(dt);
        if (canRotate) hero->Rotate(nb::Vec::up, dt * mX * rotSpeed * 0.5f);
        WallRun();
    }

    if (InTransition()) return;
    if (st.IsTag("Jump") || st.IsTag("LedgeJump")) SetBool("Jump", false);
    if (st.IsTag("Shoot") && !doAtk1) SetBool("Attack1", false);
    // A combo goes on to its next strike only while the button is still held late in this one;
    // the last strike of each chain always ends it.
    if (((st.IsName("SwordCombo_L.slash1") || st.IsName("SwordCombo_L.slash2")) &&
         st.normalizedTime > kComboHold && !doAtk1) ||
        st.IsName("SwordCombo_L.slash2.5")) {
        SetBool("Attack1", false);
    }
    if (((st.IsName("SwordCombo_R.slash3") || st.IsName("SwordCombo_R.slash4")) &&
         st.normalizedTime > kComboHold && !doAtk2) ||
        st.IsName("SwordCombo_R.slash5")) {
        SetBool("Attack2", false);
    }
    ClearEvasion();
    if (st.IsTag("WallRun") && grounded) ClearWallRuns();
}

void HeroCtrl::SetSwordTrail(bool on) {
    nb::GameObject* sword = weapons.sword_Hand.Get();
    if (nb::TrailRenderer* trail = sword ? sword->GetComponentInChildren<nb::TrailRenderer>(true) : nullptr)
        trail->emitting = on;
}

nb::Routine HeroCtrl::showNextWeapon(float delay) {
    if (HeroHud* hud = getHUD()) hud->HideControls();
    co_await play_time::Wait(Time(), delay);
    // A slow holster (the rifle's) may still be running: draw once it is done.
    co_await nb::WaitUntil([this] { return canDrawHolster; });
    if (baseState == BaseState::Base) {
        doCombat = true;
        _Base();
    } else if (HeroHud* hud = getHUD()) {
        // A climb or swim began meanwhile: no draw, but the buttons come back.
        hud->weaponSelected();
    }
}

void HeroCtrl::OnCollisionEnter(const nb::Collision& collision) {
    if (!st.IsTag("Attack1") && !st.IsTag("Attack2")) return;
    nb::GameObject* toucher = collision.gameObject;
    if (!toucher || toucher->tag() != "Enemy") return;
    for (const nb::ContactPoint& contact : collision.contacts) {
        nb::Collider* shape = contact.otherCollider;
        if (!shape || shape->gameObject().tag() != "Weapon") continue;
        if (PlayerWeapon* weapon = shape->gameObject().GetComponent<PlayerWeapon>()) {
            weapon->WeaponAttack(toucher);
            return;
        }
    }
}
