#include "player/hero_ctrl.h"

// Set-up, frame step, root-motion step and after-frame step land here; the mode handlers
// follow in their own files.

// getHUD lands with the HUD class.

void HeroCtrl::Start() {}
void HeroCtrl::Update() {}
void HeroCtrl::OnAnimatorMove() {}
void HeroCtrl::LateUpdate() {}

void HeroCtrl::_Base() {}
void HeroCtrl::_Climb() {}
void HeroCtrl::_Swim() {}
void HeroCtrl::_Fly() {}
void HeroCtrl::_Combat() {}
void HeroCtrl::_PhysX() {}
void HeroCtrl::WallGround() {}
void HeroCtrl::WallRun() {}
nb::Routine HeroCtrl::WallRunCoolDown(float) { co_return; }
nb::Routine HeroCtrl::NavControllerInJump() { co_return; }
nb::Routine HeroCtrl::DoubleTap(float, float) { co_return; }
nb::Routine HeroCtrl::DoubleForward(float, float) { co_return; }
nb::Routine HeroCtrl::DoubleBack(float, float) { co_return; }
nb::Routine HeroCtrl::DoubleLeft(float, float) { co_return; }
nb::Routine HeroCtrl::DoubleRight(float, float) { co_return; }
void HeroCtrl::SetWeaponStatus() {}
void HeroCtrl::NextWeapon() {}
nb::Routine HeroCtrl::DrawHolster(float, nb::Ref<nb::MeshRenderer>, nb::Ref<nb::MeshRenderer>) { co_return; }
nb::Routine HeroCtrl::JustHolster() { co_return; }
nb::Routine HeroCtrl::showSurrikenThrow() { co_return; }
nb::Routine HeroCtrl::HideArrow() { co_return; }
void HeroCtrl::CheckClimb() {}
void HeroCtrl::StartRagdoll() {}
void HeroCtrl::GotHit(int) {}
void HeroCtrl::showShieldOnPlayer() {}

void HeroCtrl::Weapons::Describe(nb::TypeBuilder<Weapons>& t) {
    t.Field("sword_Hand", &Weapons::sword_Hand)
        .Field("sword_Holster", &Weapons::sword_Holster)
        .Field("bow_Hand", &Weapons::bow_Hand)
        .Field("bow_Holster", &Weapons::bow_Holster)
        .Field("bow_Quiver", &Weapons::bow_Quiver)
        .Field("bow_Arrow", &Weapons::bow_Arrow)
        .Field("rifle_Hand", &Weapons::rifle_Hand)
        .Field("rifle_Holster", &Weapons::rifle_Holster)
        .Field("pistol_Hand", &Weapons::pistol_Hand)
        .Field("pistol_Holster", &Weapons::pistol_Holster)
        .Field("surrikens", &Weapons::surrikens);
}

void HeroCtrl::AnimControllers::Describe(nb::TypeBuilder<AnimControllers>&) {}

std::vector<std::pair<std::string_view, HeroCtrl::BaseState>> nb::EnumNames<HeroCtrl::BaseState>::Get() {
    using S = HeroCtrl::BaseState;
    return {{"Base", S::Base}, {"Climb", S::Climb},   {"Swim", S::Swim},
            {"Fly", S::Fly},   {"Combat", S::Combat}, {"PhysX", S::PhysX}};
}
std::vector<std::pair<std::string_view, HeroCtrl::WeaponState>> nb::EnumNames<HeroCtrl::WeaponState>::Get() {
    using W = HeroCtrl::WeaponState;
    return {{"None", W::None}, {"Sword", W::Sword}, {"Bow", W::Bow}, {"Rifle", W::Rifle}, {"Pistol", W::Pistol}};
}
std::vector<std::pair<std::string_view, HeroCtrl::ClimbState>> nb::EnumNames<HeroCtrl::ClimbState>::Get() {
    using C = HeroCtrl::ClimbState;
    return {{"Climb", C::Climb}, {"Top", C::Top},   {"Corner", C::Corner}, {"Wall", C::Wall},
            {"Area", C::Area},   {"Edge", C::Edge}, {"None", C::None}};
}

void HeroCtrl::Describe(nb::TypeBuilder<HeroCtrl>& t) {
    t.Field("maxArrowContains", &HeroCtrl::maxArrowContains)
        .Field("maxSurrikenContains", &HeroCtrl::maxSurrikenContains)
        .Field("currentHealth", &HeroCtrl::currentHealth)
        .Field("groundLayers", &HeroCtrl::groundLayers)
        .Field("wallRunLayers", &HeroCtrl::wallRunLayers)
        .Field("canRotate", &HeroCtrl::canRotate)
        .Field("rotSpeed", &HeroCtrl::rotSpeed)
        .Field("baseDrag", &HeroCtrl::baseDrag)
        .Field("animSpeed", &HeroCtrl::animSpeed)
        .Field("moveSpeed", &HeroCtrl::moveSpeed)
        .Field("jumpHeight", &HeroCtrl::jumpHeight)
        .Field("groundedDistance", &HeroCtrl::groundedDistance)
        .Field("weapons", &HeroCtrl::weapons);
}

void RegisterPlayerTypes(nb::TypeRegistry& registry) { registry.Register<HeroCtrl>(); }
