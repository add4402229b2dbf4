// The guard's contact rule: its own strike shapes landing on the player while a blow plays, and
// thrown weapons (arrows, stars) landing on the guard.
#include "enemies/enemy_ai.h"
#include "platform/anim/clip_player.h"
#include "platform/physics/collider.h"
#include "player/player_weapon.h"

void EnemyAI::OnCollisionEnter(const nb::Collision& collision) {
    nb::GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag("Player") && !isBlowLanded &&
        IsPlayingAny({"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"})) {
        for (const nb::ContactPoint& point : collision.contacts) {
            nb::Collider* own = point.thisCollider;
            if (!own || !own->CompareTag("Weapon")) continue;
            isBlowLanded = true;
            if (PlayerWeapon* weapon = own->gameObject().GetComponent<PlayerWeapon>())
                weapon->WeaponAttack(other);
            isAlwaysTracking = true;
            break;
        }
    }
    if (other->CompareTag("Weapon")) {
        if (PlayerWeapon* weapon = other->GetComponent<PlayerWeapon>()) weapon->WeaponAttack(&gameObject());
        Destroy(other);
        isAlwaysTracking = true;
    }
}
