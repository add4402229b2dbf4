#pragma once
// While a cut scene plays the hero stands still whatever the keys say: his controller reads
// no controls until the scene gives them back.
class HUD;

namespace cut_scene_hold {

/// Holds the HUD's hero; true when this call did it (he was not held yet).
bool Hold(HUD* hud);
/// Gives control back after Hold returned true.
void Release(HUD* hud);

}  // namespace cut_scene_hold
