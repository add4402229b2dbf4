#pragma once
// What a prisoner asks of its cell door. Doors live in a module above the civilians, so a
// prisoner reaches its door through this interface, found with GetComponent<CellGate>() on the
// door's object; `Door` implements it.

/// A cell door as a prisoner sees it.
class CellGate {
  public:
    virtual ~CellGate() = default;
    /// True once the gate has opened (`Door.isGateOpen`).
    virtual bool IsGateOpen() const = 0;
};
