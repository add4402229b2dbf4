#pragma once
// What the hero, his camera and his weapons need of the in-level HUD. The HUD lives in a
// module above the player (it reads the hero to draw his weapons and counters), so the player
// reaches it only through this interface, found with GetComponent<HeroHud>() on the object
// tagged "HUD"; the HUD implements it.
#include <string>

namespace nb {
class MiniMap;
class TouchPad;
class TouchStick;
}  // namespace nb

class HeroHud {
  public:
    virtual ~HeroHud() = default;

    /// The movement stick the hero reads (may be null on a HUD under construction).
    virtual nb::TouchStick* movementStick() const = 0;
    /// The camera drag pad (may be null).
    virtual nb::TouchPad* cameraPad() const = 0;
    /// The mini-map that follows the hero (may be null).
    virtual nb::MiniMap* miniMap() const = 0;

    /// Refreshes the weapon and move buttons for the hero's drawn weapon.
    virtual void weaponSelected() = 0;
    /// Hides the weapon selection and action buttons until the next weaponSelected().
    virtual void HideControls() = 0;
    /// Shows a warning in the message layer (the first one of a level only).
    virtual void showWarnningForUser(const std::string& message) = 0;
    /// Shows the climb button while the hero is inside a "Climb" volume
    /// (`HUD.isClimbBtnVisible`).
    virtual void setClimbBtnVisible(bool visible) = 0;
};
