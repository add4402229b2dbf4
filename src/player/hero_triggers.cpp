// The hero's reactions to the trigger volumes of a level, chosen by the name of the volume's
// object: water, goal rings, locked gates, the prisoners' cry for help, climbable spots and
// the arrow and star pickups.
#include <string>

#include "audio/sound_manager.h"
#include "core/game_constants.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "player/hero_ctrl.h"
#include "player/hero_hud.h"
#include "player/hero_sounds.h"
#include "player/level_triggers.h"

namespace {

constexpr int kVoiceHelpUs = 4;
constexpr int kPickupAmount = 10;
/// Thinner water volumes are authoring slips (a box left flat); swimming in them would hold
/// the hero at the floating depth below the ground.
constexpr float kMinWaterHeight = 0.05f;

bool Contains(const std::string& name, std::string_view part) {
    return name.find(part) != std::string::npos;
}

}  // namespace

void HeroCtrl::OnTriggerEnter(nb::Collider& other) {
    nb::GameObject& volume = other.gameObject();
    const std::string& name = volume.name();

    if (name == "WaterTrigger") {
        if (!canSwim || baseState == BaseState::PhysX) return;
        const nb::Bounds bounds = other.bounds();
        if (bounds.size().y < kMinWaterHeight) {
            nb::Log::Warning("WaterTrigger has no height; the hero stays out of the water");
            return;
        }
        // A climb or a ring may have left the body kinematic, which would hold him fast in
        // the water: the climb ends and the body moves freely again.
        if (baseState == BaseState::Climb) ExitClimb();
        rb->SetIsKinematic(false);
        distY = bounds.max.y;
        rb->SetUseGravity(false);
        SetVelocity(nb::Vec::down * 5.0f);
        if (animCtrl.swim) {
            a->SetRuntimeAnimatorController(animCtrl.swim);
            StartRoutine(JustHolster());
            baseState = BaseState::Swim;
        }
    } else if (Contains(name, "Ring")) {
        if (auto* ring = volume.GetComponent<RingTrigger>()) {
            ring->checkNextState(*this, SoundManager::Instance());
            // He stops in the ring only when it ends the level or opens a dialog (whose
            // closing frees him); a hand-over or a ring that judges nothing lets him walk on.
            if (GameConstants::currentGameState != GameConstants::GameState::GamePlay)
                rb->SetIsKinematic(true);
        } else {
            nb::Log::Info("ring " + name + " has no ring behaviour");
        }
    } else if (name == "LockupGate") {
        if (auto* door = volume.GetComponent<DoorTrigger>()) {
            door->OpenDoor(SoundManager::Instance());
        } else {
            nb::Log::Info("LockupGate has no door behaviour");
        }
    } else if (name == "HelpUs") {
        SoundManager::Instance().PlayVoiceOverSound(kVoiceHelpUs);
    } else if (name == "Climb") {
        if (HeroHud* hud = getHUD()) hud->setClimbBtnVisible(true);
    } else if (Contains(name, "Arrows") || Contains(name, "Surrikens")) {
        // The pickup's shape goes at once, so a second overlap in the same step adds nothing.
        if (auto* shape = volume.GetComponent<nb::SphereCollider>()) shape->SetEnabled(false);
        Destroy(&volume);
        if (Contains(name, "Arrows")) {
            maxArrowContains += kPickupAmount;
        } else {
            maxSurrikenContains += kPickupAmount;
        }
        PlaySound(hero_sounds::kItemPicked);
    }
}

void HeroCtrl::OnTriggerExit(nb::Collider& other) {
    const std::string& name = other.gameObject().name();
    if (name == "WaterTrigger") {
        if (!canSwim || baseState == BaseState::PhysX || other.bounds().size().y < kMinWaterHeight) return;
        distY = 0;
        rb->SetUseGravity(true);
        if (animCtrl.baseC) {
            rb->SetDrag(baseDrag);
            a->SetRuntimeAnimatorController(animCtrl.baseC);
            baseState = BaseState::Base;
        }
    } else if (name == "Climb") {
        if (HeroHud* hud = getHUD()) hud->setClimbBtnVisible(false);
    }
}
