/*
 * Records weapon hits and shows them as a decaying rocking motion. A collision goes through the
 * weapon's WeaponAttack, which calls back into GotHit unless a shield refuses it; GotHit adds to
 * rock_, and Update plays that out around the rotation stored in Start.
 */
#include "player/target_dummy.h"

#include <cmath>

#include "platform/render/particle_system.h"
#include "player/destory_weapon.h"
#include "player/player_weapon.h"

void TargetDummy::Describe(nb::TypeBuilder<TargetDummy>& t) {
    t.Field("shielded", &TargetDummy::shielded)
        .Field("hitEffect", &TargetDummy::hitEffect)
        .Field("rockPerHit", &TargetDummy::rockPerHit)
        .Field("rockDamping", &TargetDummy::rockDamping);
}

void TargetDummy::Start() {
    restRotation_ = transform().localRotation();
}

void TargetDummy::GotHit(int healthReduce, bool isDefend, bool isArrow) {
    ++hits;
    totalDamage += healthReduce;
    lastPower = healthReduce;
    lastIsDefend = isDefend;
    lastIsArrow = isArrow;
    // Quick hits add up only to three hits' worth: with 12 per hit, 12, 24, then 36 at most.
    rock_ = std::min(rock_ + rockPerHit, 3 * rockPerHit);
    if (nb::ParticleSystem* sparks = hitEffect.Get()) sparks->Play();
}

void TargetDummy::Update() {
    if (rock_ <= 0.01f) return;
    // Exponential decay keeps the fade independent of frame rate: at damping 4, about 37% is left
    // after 0.25 s.
    rock_ *= std::exp(-rockDamping * Time().deltaTime);
    // Rocks back and forth on its post as the swing dies away.
    const float swing = rock_ * std::cos(static_cast<float>(Time().time) * 14.0f);
    transform().SetLocalRotation(restRotation_ * nb::Euler(swing, 0, 0));
}

void TargetDummy::OnCollisionEnter(const nb::Collision& collision) {
    nb::GameObject* other = collision.gameObject;
    if (!other || other->tag() != "Weapon") return;
    PlayerWeapon* weapon = other->GetComponent<PlayerWeapon>();
    if (!weapon) return;
    weapon->WeaponAttack(&gameObject());
    // Removal comes after the attack, which still needs the weapon, and happens even when a shield
    // refused the hit.
    if (other->GetComponent<DestoryWeapon>()) Destroy(other);
}
