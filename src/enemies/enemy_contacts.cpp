// The guard's contact rule: its own strike shapes landing on the player, and thrown weapons
// landing on the guard.
#include "enemies/enemy_ai.h"
#include "platform/anim/clip_player.h"
#include "platform/physics/collider.h"

void EnemyAI::OnCollisionEnter(const nb::Collision& collision) {
    nb::GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag("Player") &&
        IsPlayingAny({"punch01", "punch02", "kicking01", "kicking02", "sword01", "sword02"})) {
        for (const nb::ContactPoint& point : collision.contacts) {
            if (point.thisCollider && point.thisCollider->CompareTag("Weapon")) {
                isAlwaysTracking = true;
                break;
            }
        }
    }
    if (other->CompareTag("Weapon")) {
        Destroy(other);
        isAlwaysTracking = true;
    }
}
