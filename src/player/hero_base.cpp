// The base mode: the unarmed hero walking and running by root motion, jumping, punching and
// kicking, starting a weapon draw, a star throw or a climb, and running along walls while
// airborne; plus the helpers the armed mode shares (gait toggles, landing gate, wall rays,
// wall-run cool-down, the navigation agent's pause during jumps, the double-tap watches).
#include <cmath>
#include <string_view>

#include "core/play_time.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"
#include "player/hero_hud.h"
#include "player/hero_sounds.h"
#include "player/weapon_kinds.h"

namespace {

constexpr int kBalanceLayer = 9;

}  // namespace

namespace {

/// The gait toggles: the request, the gait's state (tested by name in the base mode and by tag
/// when armed) and its animator bool.
struct Gait {
    // Pointer to a HeroCtrl member, so that one loop can read each request from the instance.
    bool HeroCtrl::*request;
    std::string_view state;
    std::string_view tag;
    std::string_view param;
};
// The order is the priority: with walk and sprint requested together, walk is handled. The params
// must stay null-terminated literals, because GaitToggles passes their data() on as a C string.
constexpr Gait kGaits[] = {
    {&HeroCtrl::doWalk, "WalkTree.TreeW", "WalkTree", "Walking"},
    {&HeroCtrl::doSprint, "SprintTree.TreeS", "SprintTree", "Sprinting"},
    {&HeroCtrl::doSneak, "SneakTree.TreeSn", "SneakTree", "Sneaking"},
};

}  // namespace

// Raises the one bool whose name equals param and lowers the others, so two gaits are never on
// together. "Sprinting" gives Walking false, Sprinting true, Sneaking false; nullptr lowers all
// three.
void HeroCtrl::SetGait(const char* param) {
    for (const Gait& g : kGaits) SetBool(g.param, param && g.param == param);
}

// A request for the gait already playing switches it off; otherwise it replaces the current gait.
// Only the first request found is served per call. The test reads st, so the caller must have
// refreshed it.
void HeroCtrl::GaitToggles(bool byTag) {
    for (const Gait& g : kGaits) {
        if (!(this->*g.request)) continue;
        const bool inGait = byTag ? st.IsTag(g.tag) : st.IsName(g.state);
        if (inGait) {
            SetBool(g.param, false);
        } else {
            SetGait(g.param.data());
        }
        return;
    }
}

// Grounded half of the groundTime counter that AirTime also uses. While CanLand is set the counter
// is held at 0, so a take-off starts counting from zero. While it is clear, the counter must reach
// 0.4 s before CanLand is set again.
void HeroCtrl::LandingGate(float dt) {
    if (GetBool("CanLand")) {
        groundTime = 0;
    } else {
        groundTime += dt;
        if (groundTime >= 0.4f) SetBool("CanLand", true);
    }
}

// From a counter of 0, a first airborne step of 0.02 s clears CanLand, and it returns once the sum
// reaches 0.2. Past 0.3 neither value is touched again until the hero is on the ground.
void HeroCtrl::AirTime(float dt) {
    // A fall counts as a landing after 0.2 s; counting stops after 0.3 s.
    if (groundTime <= 0.3f) {
        groundTime += dt;
        SetBool("CanLand", groundTime >= 0.2f);
    }
}

// Waits for the Evade state itself, so a bool just raised by a double tap is not lowered before
// its animation has begun.
void HeroCtrl::ClearEvasion() {
    if (!st.IsTag("Evade")) return;
    for (const char* b : {"Evade_F", "Evade_B", "Evade_L", "Evade_R"}) SetBool(b, false);
}

void HeroCtrl::ClearWallRuns() {
    for (const char* b : {"WallRunL", "WallRunR", "WallRunUp"}) SetBool(b, false);
}

// The sword collider goes off first and comes back only if the new selection is the sword. A kind
// without a hand member has nothing to draw and leaves baseState alone, but the HUD and the sound
// still follow.
void HeroCtrl::DrawNextWeapon() {
    NextWeapon();
    SetSwordColliderEnabled(false);
    const WeaponKind& kind = KindOf(weaponState);
    if (kind.hand) {
        StartRoutine(
            DrawHolster(kind.drawTime, RendererOf(weapons.*kind.hand), RendererOf(weapons.*kind.holster)));
        if (weaponState == WeaponState::Sword) {
            if (nb::GameObject* cover = SwordCover()) ShowRenderer(cover, true);
            SetSwordColliderEnabled(true);
        }
        SetBool(kind.animatorBool, true);
        baseState = BaseState::Combat;
    }
    if (HeroHud* hud = getHUD()) hud->weaponSelected();
    PlaySound(hero_sounds::kWeaponSelected);
}

// One step of the base mode. Requests and the ragdoll test work with the previous st; it is then
// read anew for movement, gaits and wall runs, and the animator bools are cleaned up last. The
// order matters, since several branches return early and skip all that follows.
void HeroCtrl::_Base() {
    // Action requests: the first one asked for this frame wins. A select that ends unarmed,
    // and a fly or climb that is not allowed, end the step here.
    if (doCombat && canDrawHolster) {
        DrawNextWeapon();
        // With a weapon drawn the step carries on to its end, although baseState is already
        // Combat.
        if (weaponState == WeaponState::None) return;
    } else if (doDance1) {
        SetBool("Dance", true);
        SetInteger("RandomM", 1);
    } else if (doDance2) {
        SetBool("Dance", true);
        SetInteger("RandomM", 2);
    } else if (doDance3) {
        SetBool("Dance", true);
        SetInteger("RandomM", 3);
    } else if (doPullLever) {
        SetBool("Pull", true);
    } else if (doPushButton) {
        SetBool("Push", true);
    } else if (doThrow && !isSurrikenThrow) {
        // With one star left, a throw takes the count to 0. A later request that gets here finds
        // none, so it is dropped and the Throw bool lowered.
        if (maxSurrikenContains >= 1) {
            --maxSurrikenContains;
            isSurrikenThrow = true;
            SetBool("Throw", true);
            PlaySound(hero_sounds::kStarThrow);
            StartRoutine(showSurrikenThrow());
        } else {
            doThrow = false;
            isSurrikenThrow = false;
            SetBool("Throw", false);
        }
    } else if (doFly) {
        if (!canFly) return;
        rb->SetUseGravity(false);
        SetBool("Jump", true);
        StartRoutine(NavControllerInJump());
        PlaySound(hero_sounds::kJump);
        SetVelocity(nb::Vec::up * 5.0f);
        if (animCtrl.fly) {
            a->SetRuntimeAnimatorController(animCtrl.fly);
            StartRoutine(JustHolster());
            baseState = BaseState::Fly;
        }
    } else if (doClimb) {
        if (!canClimb) return;
        CheckClimb();
        // Tested after CheckClimb; leaving the base mode takes both a climb state and a climb
        // controller.
        if (climbState != ClimbState::None && animCtrl.climb) {
            a->SetRuntimeAnimatorController(animCtrl.climb);
            StartRoutine(JustHolster());
            baseState = BaseState::Climb;
        }
    }

    // isDoubleTap allows one watch at a time. With no direction requested the routine ends without
    // waiting, so a new one can start on a later step.
    if (canEvade && !isDoubleTap) StartRoutine(DoubleTap(doubleTapSpeed, 1.0f));

    // A long fall hands over to the ragdoll (judged on last frame's state).
    if (canRagdoll) {
        if (st.IsTag("Fall") && a->IsEnabled()) {
            if (st.normalizedTime > startRagTime && !InTransition()) StartRagdoll();
        } else if (startRagdoll) {
            StartRagdoll();
        }
    }

    // This snapshot serves the rest of the step, helpers included; bools set below do not change
    // it.
    st = a->GetCurrentAnimatorStateInfo(0);
    const float dt = Time().deltaTime;

    if (grounded) {
        // The Jump and Land tags block a new jump until those animations are over. Of the velocity
        // set here only the y part survives, because the horizontal part is cleared right after.
        if (doJumpDown && canJump && !st.IsTag("Jump") && !st.IsTag("Land")) {
            StartRoutine(NavControllerInJump());
            SetBool("Jump", true);
            PlaySound(hero_sounds::kJump);
            // A vault takes its height from its own root motion.
            if (!st.IsTag("LedgeJump")) SetVelocity(hero->up() * jumpHeight);
        }
        // On the ground all horizontal motion comes from root motion.
        if (!IsKinematic()) SetVelocity({0, Velocity().y, 0});
        if (canRotate && !doLShift) hero->Rotate(nb::Vec::up, dt * mX * rotSpeed * 0.5f);
        // Bare hands and feet only: a drawn or merely selected weapon leaves them to the armed mode.
        if (weaponState == WeaponState::None) {
            // The state test keeps a new press from restarting the first strike while it plays.
            // With both buttons pressed the punch is tried first. A strike also switches every
            // gait off.
            if (doAtk1Down && !st.IsName("PunchCombo.Punch1")) {
                SetBool("Attack1", true);
                SetGait(nullptr);
                PlaySound(hero_sounds::kPunch);
            } else if (doAtk2Down && !st.IsName("KickCombo.Kick1")) {
                SetBool("Attack2", true);
                SetGait(nullptr);
                PlaySound(hero_sounds::kKick);
            }
        }
        GaitToggles(false);
        WallGround();
        // Judged again on each grounded step, so it falls as soon as the ground hit is another
        // layer or has no object.
        SetBool("Balancing", groundHit.gameObject && groundHit.gameObject->layer() == kBalanceLayer);
        LandingGate(dt);
    } else {
        AirTime(dt);
        if (canRotate) hero->Rotate(nb::Vec::up, dt * mX * rotSpeed * 0.5f);
        WallRun();
        // A one-shot request, consumed only in the air.
        if (jumpOffNext) {
            StartRoutine(NavControllerInJump());
            SetBool("Jump", true);
            jumpOffNext = false;
            PlaySound(hero_sounds::kJump);
        }
    }

    // Animator clean-up once the matching animation plays.
    if (InTransition()) return;
    // Bools raised above stay up through a transition and are lowered only when a settled state
    // carries the matching tag.
    if (st.IsTag("Jump") || st.IsTag("LedgeJump")) {
        SetBool("Jump", false);
    } else if (st.IsTag("Dance")) {
        SetBool("Dance", false);
    } else if (st.IsTag("Action")) {
        SetBool("Pull", false);
        SetBool("Push", false);
        SetBool("Throw", false);
    } else if (st.IsTag("StandUp")) {
        SetInteger("RandomM", 3);
        SetBool("StandUp", false);
    }
    // A held button late in the first strike chains the second; the second always ends it.
    if ((st.IsName("PunchCombo.Punch1") && st.normalizedTime > 0.7f && !doAtk1) ||
        st.IsName("PunchCombo.Punch2")) {
        SetBool("Attack1", false);
    }
    if ((st.IsName("KickCombo.Kick1") && st.normalizedTime > 0.7f && !doAtk2) ||
        st.IsName("KickCombo.Kick2")) {
        SetBool("Attack2", false);
    }
    ClearEvasion();
    // WallRun is not called on the ground, so a landing has to end the run here.
    if (st.IsTag("WallRun") && grounded) ClearWallRuns();
}

void HeroCtrl::WallGround() {
    if (v < 0.5f) {
        SetBool("WallLow", false);
        SetBool("WallHigh", false);
        return;
    }
    nb::PhysicsWorld& world = nb::PhysicsWorld::Of(scene());
    const nb::Vec3 pos = hero->position();
    const nb::Vec3 up = hero->up();
    const nb::Vec3 fwd = hero->forward();
    const float radius = col->radius();
    const bool high = world.Raycast(pos + up * 1.4f, fwd, radius * 1.6f, wallRunLayers);
    const bool low = world.Raycast(pos + up * 1.0f, fwd, radius * 1.5f, wallRunLayers);
    if (doJumpDown) SetInteger("RandomM", Random().Range(0, 3));
    SetBool("WallLow", low && !high);
    SetBool("WallHigh", high);
}

void HeroCtrl::WallRun() {
    if (!canWallRun || v < 0.2f) return;
    nb::PhysicsWorld& world = nb::PhysicsWorld::Of(scene());
    const nb::Vec3 origin = hero->position() + hero->up();
    const nb::Vec3 fwd = hero->forward();
    const nb::Vec3 right = hero->right();
    const float length = col->radius() + 0.2f;
    // The side rays lean forward by a quarter, about 14 degrees, so they meet the wall slightly
    // ahead of the hero.
    const bool left = world.Raycast(origin, -right + fwd / 4.0f, length, wallRunLayers);
    const bool rightHit = world.Raycast(origin, right + fwd / 4.0f, length, wallRunLayers);
    const bool front = world.Raycast(origin, fwd, length, wallRunLayers);

    if (InTransition() || IsKinematic()) return;

    // Written anew on each step beside a side wall, so gravity cannot build up. With v at 1 the
    // hero moves 1 forward and 3 up per second. A left wall wins over a right one, and both over a
    // wall in front.
    const nb::Vec3 alongWall = fwd * std::fabs(v) + hero->up() * 3.0f;
    if (left) {
        SetVelocity(alongWall);
        if (!st.IsName("WallRun.RunL")) {
            SetBool("WallRunL", true);
            StartRoutine(WallRunCoolDown(3));
        }
    } else if (rightHit) {
        SetVelocity(alongWall);
        if (!st.IsName("WallRun.RunR")) {
            SetBool("WallRunR", true);
            StartRoutine(WallRunCoolDown(3));
        }
    } else if (front) {
        SetVelocity(fwd / 2.0f);
        if (!st.IsName("WallRun.RunUp")) {
            SetBool("WallRunUp", true);
            StartRoutine(WallRunCoolDown(3));
        }
    }
    if ((left || rightHit || front) && doJumpDown) {
        StartRoutine(NavControllerInJump());
        SetBool("Jump", true);
        PlaySound(hero_sounds::kJump);
    }
    // The bools follow the rays, so losing the wall ends its run on the next step that gets this
    // far.
    SetBool("WallRunL", left);
    SetBool("WallRunR", rightHit);
    SetBool("WallRunUp", front);
}

// With sec at 3 the run lasts 0.75 s, then wall runs are barred for 3 s and allowed again.
nb::Routine HeroCtrl::WallRunCoolDown(float sec) {
    canWallRun = true;
    co_await play_time::Wait(Time(), sec * 0.25f);
    canWallRun = false;
    ClearWallRuns();
    co_await play_time::Wait(Time(), sec);
    canWallRun = true;
}

nb::Routine HeroCtrl::NavControllerInJump() {
    nb::Ref<nb::NavAgent> agent = GetComponent<nb::NavAgent>();
    if (!agent) co_return;
    agent->SetEnabled(false);
    co_await play_time::Wait(Time(), jumpDelay.seconds);
    // Tested again because the agent may have gone during the wait.
    if (agent) agent->SetEnabled(true);
}

// Watches the first requested direction, in the order forward, back, left, right. isDoubleTap
// stays set through the whole watch, its cool-down included, and must be cleared at the end or no
// other watch could start.
nb::Routine HeroCtrl::DoubleTap(float tapSpeed, float coolDown) {
    isDoubleTap = true;
    if (doFwd && !is2Fwd) {
        co_await DoubleForward(tapSpeed, coolDown);
    } else if (doBack && !is2Back) {
        co_await DoubleBack(tapSpeed, coolDown);
    } else if (doLeft && !is2Left) {
        co_await DoubleLeft(tapSpeed, coolDown);
    } else if (doRight && !is2Right) {
        co_await DoubleRight(tapSpeed, coolDown);
    }
    isDoubleTap = false;
}

// Waits 0.1 s, then polls for the request until dTapSpeed is used up; the first wait is not
// counted. evadeBool is a view kept across the waits, so its text must outlive the routine, as the
// callers' literals do.
nb::Routine HeroCtrl::DirectionWatch(bool HeroCtrl::*watching, bool HeroCtrl::*request,
                                     std::string_view evadeBool, float dTapSpeed, float coolDown) {
    this->*watching = true;
    float t = 0;
    co_await play_time::Wait(Time(), 0.1f);
    for (;;) {
        if (t >= dTapSpeed) {
            this->*watching = false;
            co_return;
        }
        t += play_time::Delta(Time());
        co_await play_time::Wait(Time(), 0.01f);
        // Tested after the wait and before the next time check, so a request in the last pass
        // still counts. The watch flag stays set through the cool-down.
        if (this->*request) {
            SetBool(evadeBool, true);
            co_await play_time::Wait(Time(), coolDown);
            this->*watching = false;
            co_return;
        }
    }
}

nb::Routine HeroCtrl::DoubleForward(float dTapSpeed, float coolDown) {
    return DirectionWatch(&HeroCtrl::is2Fwd, &HeroCtrl::doFwd, "Evade_F", dTapSpeed, coolDown);
}
nb::Routine HeroCtrl::DoubleBack(float dTapSpeed, float coolDown) {
    return DirectionWatch(&HeroCtrl::is2Back, &HeroCtrl::doBack, "Evade_B", dTapSpeed, coolDown);
}
nb::Routine HeroCtrl::DoubleLeft(float dTapSpeed, float coolDown) {
    return DirectionWatch(&HeroCtrl::is2Left, &HeroCtrl::doLeft, "Evade_L", dTapSpeed, coolDown);
}
nb::Routine HeroCtrl::DoubleRight(float dTapSpeed, float coolDown) {
    return DirectionWatch(&HeroCtrl::is2Right, &HeroCtrl::doRight, "Evade_R", dTapSpeed, coolDown);
}
