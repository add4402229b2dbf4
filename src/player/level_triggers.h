#pragma once
// What the hero's trigger rules ask of the level objects he walks into. Rings and doors live
// in a module above the player, so the hero reaches them through these interfaces, found with
// GetComponent<...>() on the volume's object; the level components implement them. A volume
// whose object carries none of them is ignored.

class HeroCtrl;
class SoundManager;

/// A goal ring or collectible as the hero sees it (implemented by `Ring`).
class RingTrigger {
  public:
    virtual ~RingTrigger() = default;
    /// The hero has entered the ring: judge the level's objective. Afterwards the hero's body
    /// is made kinematic if the game state has left GamePlay (he stops in the ring).
    virtual void checkNextState(HeroCtrl& hero, SoundManager& sound) = 0;
};

/// A locked cell gate as the hero sees it (implemented by `Door`).
class DoorTrigger {
  public:
    virtual ~DoorTrigger() = default;
    /// The hero is at the gate: it opens if the level has granted its key.
    virtual void OpenDoor(SoundManager& sound) = 0;
};
