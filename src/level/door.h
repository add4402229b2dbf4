#pragma once
// A cell gate ("LockupGate"). When the hero reaches it and the level grants its key, the
// solid gate stops blocking, the gate swings a quarter turn about its hinge (the object's
// origin) and creaks; the prisoners behind it see isGateOpen and leave.
#include "civilians/cell_gate.h"
#include "platform/core/core.h"
#include "player/level_triggers.h"

class Door : public nb::Component, public DoorTrigger, public CellGate {
    NB_COMPONENT(Door)

    /// Whether this gate can be opened in the level.
    bool isKeyExist = false;
    /// Set once the gate has opened; it stays open.
    bool isGateOpen = false;
    /// Seconds the swing takes (0: at once).
    float swingTime = 0.8f;

    void OpenDoor(SoundManager& sound) override;
    bool IsGateOpen() const override { return isGateOpen; }

    static void Describe(nb::TypeBuilder<Door>& t);

  private:
    nb::Routine Swing(nb::Quat from, nb::Quat to);
};
