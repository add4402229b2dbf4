#pragma once
// A straw training dummy of the yard: it takes weapon hits the way a guard does (tag "Enemy",
// through EnemyHitTarget), counts them, rocks on its post and throws sparks, and never dies.
// Thrown weapons that strike it are removed, as a guard removes them. It lets the bow, stars
// and blades be tried and tested where no guard stands.
#include "platform/core/core.h"
#include "player/weapon_targets.h"

namespace nb {
class ParticleSystem;
}

class TargetDummy : public nb::Component, public EnemyHitTarget {
    NB_COMPONENT(TargetDummy)

    /// The dummy wears a shield against arrows and stars (to try the refusal).
    bool shielded = false;
    /// Sparks played at each hit (optional).
    nb::Ref<nb::ParticleSystem> hitEffect;
    /// Degrees the dummy rocks back per hit; the rock dies away by `rockDamping` per second.
    float rockPerHit = 12;
    float rockDamping = 4;

    // ---- What it has taken (run time) ----------------------------------------------------------
    int hits = 0;
    int totalDamage = 0;
    int lastPower = 0;
    bool lastIsDefend = false;
    bool lastIsArrow = false;

    void GotHit(int healthReduce, bool isDefend, bool isArrow) override;
    bool IsArrowAndSurrikenAccepted() const override { return shielded; }
    bool IsAlive() const override { return true; }

    void Start() override;
    void Update() override;
    /// A body tagged "Weapon" striking the dummy deals its hit; a thrown one is removed.
    void OnCollisionEnter(const nb::Collision& collision) override;

    static void Describe(nb::TypeBuilder<TargetDummy>& t);

  private:
    nb::Quat restRotation_{1, 0, 0, 0};
    float rock_ = 0;
};
