// Entry points of the hero's other modes and reactions: climbing, swimming, flying, the
// ragdoll, damage and the shield. Their behaviour comes with their own
// controllers and components; until then each is a no-op that leaves the hero as he is:
// no climbable surface is ever found, no ragdoll starts, hits cost nothing. A mode that
// needs an animator controller is only entered when that controller is assigned, so the
// empty handlers below are only reached by a hero whose scene provides it.
#include "player/hero_ctrl.h"

void HeroCtrl::_Climb() {}
void HeroCtrl::_Swim() {}
void HeroCtrl::_Fly() {}
void HeroCtrl::_PhysX() {}

void HeroCtrl::CheckClimb() {
    climbState = ClimbState::None;
}
void HeroCtrl::StartRagdoll() {}
void HeroCtrl::DiveRotation(float) {}

void HeroCtrl::GotHit(int) {}
void HeroCtrl::showShieldOnPlayer() {}
