// Entry points of the hero's armed mode and of his damage and shield reactions. Their
// behaviour comes with their own work; until then each is a no-op that leaves the hero as he
// is: the armed mode does nothing, hits cost nothing.
#include "player/hero_ctrl.h"

void HeroCtrl::_Combat() {}

void HeroCtrl::GotHit(int) {}
void HeroCtrl::showShieldOnPlayer() {}
