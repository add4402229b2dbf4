// Entry points of the hero's damage and shield reactions. Their behaviour comes with their
// own work; until then each is a no-op that leaves the hero as he is: hits cost nothing.
#include "player/hero_ctrl.h"

void HeroCtrl::GotHit(int) {}
void HeroCtrl::showShieldOnPlayer() {}
