#pragma once
// What a weapon hit may ask of the characters it strikes. Guards and civilians live in a
// module above the player, so the player's weapons reach them through these interfaces,
// found with GetComponent<...>() on the struck object; the characters implement them.

/// A guard as a weapon sees it (implemented by `EnemyAI`).
class EnemyHitTarget {
  public:
    virtual ~EnemyHitTarget() = default;
    /// Takes a hit of `healthReduce`; `isDefend` says the blow may be parried, `isArrow` that
    /// it came from an arrow.
    virtual void GotHit(int healthReduce, bool isDefend, bool isArrow) = 0;
    /// True when the guard carries a shield against arrows and stars
    /// (`EnemyAI.isArrowAndSurrikenAccepted`).
    virtual bool IsArrowAndSurrikenAccepted() const = 0;
    /// True while the guard still lives (a dead guard takes no more counted hits).
    virtual bool IsAlive() const = 0;
};

/// A civilian as a weapon sees it (implemented by `CivillionAI`): any hit kills.
class CivilianHitTarget {
  public:
    virtual ~CivilianHitTarget() = default;
    virtual void showDiedCivilion() = 0;
};
