// Climbing: the hero hangs from ledges, shimmies along them and round corners, pulls himself
// over the top, climbs wall faces and lets go. The body is kinematic throughout: each step
// places him from the climbable object's position and axes (its origin on the ledge line,
// local x along the ledge with the ends at +-0.5, local z into the wall), and the climb clips
// play in place.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/hero_ctrl.h"

namespace {

using nb::Vec3;

/// Angle in degrees between two directions, accurate near zero (a corner ends at 0.01 deg,
/// below what acos of a float dot product can tell apart).
float AxisAngle(const Vec3& a, const Vec3& b) {
    return glm::degrees(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)));
}

/// A climbable object is measured in its own local units, so it needs a non-zero scale on
/// every axis and a shape with extent.
bool HasSize(const nb::Transform& t, const nb::Collider* shape) {
    constexpr float kMin = 1e-4f;
    const Vec3 s = t.lossyScale();
    if (std::fabs(s.x) < kMin || std::fabs(s.y) < kMin || std::fabs(s.z) < kMin) return false;
    if (!shape) return true;
    const Vec3 size = shape->bounds().size();
    return size.x >= kMin && size.y >= kMin && size.z >= kMin;
}

}  // namespace

void HeroCtrl::CheckClimb() {
    if (!canClimb || !doClimb) return;
    bool upward = false;
    if (v > 0.2f) {
        upward = true;
    } else if (v >= -0.2f) {
        return;
    }

    // Airborne in the base mode the hands only reach what is right above them.
    climbCheckDistance = !grounded && baseState == BaseState::Base ? 0.4f : cacheDist;

    const Vec3 up = hero->up();
    const Vec3 fwd = hero->forward();
    const Vec3 centre = hero->position() + up * heightOffsetToEdge;
    nb::RaycastHit hit;
    if (!nb::PhysicsWorld::Of(scene()).CapsuleCast(centre + fwd, centre - fwd, climbCheckRadius,
                                                   upward ? up : -up, hit, climbCheckDistance, climbLayers)) {
        return;
    }
    nb::Transform& found = hit.gameObject->transform();
    if (!HasSize(found, hit.collider)) {
        nb::Log::Warningf("climbable object {} has a zero-size shape; no climb", found.gameObject().name());
        return;
    }
    if (AxisAngle(hero->right(), found.right()) >= 60.0f) return;
    if (upward && isTop) return;

    if (&found != curT.Get()) {
        curT = &found;
        nextPoint = hit.point;
    }

    const Vec3 e = curT->eulerAngles();
    if (upward) {
        hero->SetRotation(nb::Euler(e.x, e.y, 0));
    } else {
        hero->SetRotation(nb::Euler(0, e.y, 0));
        isTop = false;
        SetBool("Top", false);
    }
    SetInteger("RandomM", Random().Range(0, 3));

    const std::string& name = curT->gameObject().name();
    auto start = [this](ClimbState state) {
        rb->SetIsKinematic(true);
        climbState = state;
    };
    if (name == "climbObject") {
        start(ClimbState::Climb);
    } else if (name == "climbObjectOh") {
        start(ClimbState::Climb);
        isOverhang = true;
    } else if (name == "climbObjectTop") {
        start(ClimbState::Climb);
        isTop = true;
    } else if (name == "climbObjectTopOh") {
        start(ClimbState::Climb);
        isTop = true;
        isOverhang = true;
    } else if (name == "climbWall") {
        if (upward) {
            start(grounded ? ClimbState::Wall : ClimbState::Area);
            isTop = true;
        } else {
            climbState = ClimbState::None;  // a wall is not entered from above
        }
    } else if (name == "climbArea") {
        start(ClimbState::Area);
    } else {
        climbState = ClimbState::None;
    }

    isClimb = true;
    climbUp = upward;
    climbLong = hit.distance > 1.0f;
}

void HeroCtrl::_Climb() {
    st = a->GetCurrentAnimatorStateInfo(0);
    switch (climbState) {
        case ClimbState::Climb:
        case ClimbState::Area:
            ClimbTo();
            reset = false;
            break;
        case ClimbState::Top:
            isTop = false;
            PullUp();
            reset = false;
            break;
        case ClimbState::Corner:
            CornerLerp(climbSpeed);
            reset = false;
            break;
        case ClimbState::Wall:
            WallClimb();
            reset = false;
            break;
        case ClimbState::Edge:
            EdgeClimb();
            reset = false;
            break;
        case ClimbState::None:
            if (!reset) {
                ExitClimb();
            } else {
                CheckClimb();
            }
            break;
    }

    // Jump lets go; with the stick deflected the base mode jumps once he is airborne.
    if (doJumpDown) {
        climbState = ClimbState::None;
        jumpOffNext = v != 0;
    }

    if (!InTransition()) {
        if (st.IsTag("Jump")) SetBool("Jump", false);
        if (st.IsTag("Oh")) {
            SetBool("Overhang", false);
            isOverhang = false;
        }
    }
}

void HeroCtrl::ClimbTo() {
    if (isClimb) {
        const char* move =
            climbUp ? (climbLong ? "Climb" : "ClimbShort") : (climbLong ? "ClimbDown" : "ClimbDownShort");
        SetBool(move, true);
        isClimb = false;
    }
    if (grounded && v < 0) climbState = ClimbState::None;  // pulling back on the ground cancels
    if (st.IsTag("Pre")) return;

    const Vec3 target = nextPoint - hero->up() * heightOffsetToEdge - hero->forward() * climbOffsetToWall;
    hero->SetPosition(nb::Lerp(hero->position(), target, Time().deltaTime * climbSpeed * 11.0f));

    if (glm::distance(hero->position(), target) < 0.1f) {
        SetBool("Climb", false);
        SetBool("ClimbShort", false);
        SetBool("ClimbDown", false);
        SetBool("ClimbDownShort", false);
        if (isOverhang) SetBool("Overhang", true);
        const std::string& name = curT->gameObject().name();
        climbState = name == "climbArea" || name == "climbWall" ? ClimbState::Wall : ClimbState::Edge;
    }
}

void HeroCtrl::EdgeClimb() {
    const Vec3 local = curT->InverseTransformPoint(hero->position());
    MatchP(std::fabs(local.z), climbOffsetToWall, nb::Vec::forward, nb::Vec::back);
    MatchP(std::fabs(local.y), heightOffsetToEdge, nb::Vec::up, nb::Vec::down);
    if (isOverhang) SetBool("Overhang", true);

    const float dt = Time().deltaTime;
    if (!st.IsTag("Oh") && !InTransition()) {
        if (h != 0) {
            const Vec3 probe =
                hero->position() + hero->forward() * climbOffsetToWall + hero->up() * heightOffsetToEdge;
            const bool right = h > 0;
            nb::RaycastHit hit;
            if (nb::PhysicsWorld::Of(scene()).SphereCast(probe, 0.2f, right ? hero->right() : -hero->right(),
                                                         hit, 0.4f, climbLayers) &&
                HasSize(hit.gameObject->transform(), hit.collider)) {
                nextPoint = hit.point;
                curT = &hit.gameObject->transform();
                SetBool(right ? "CornerR" : "CornerL", true);
                cornerReach = right ? 0.4f : -0.4f;
                climbState = ClimbState::Corner;
            }
            // The shimmy clip reaches in one half of its cycle and draws the body after in
            // the other; the body keeps pace with it.
            const float p = st.normalizedTime - std::floor(st.normalizedTime);
            const float step = right ? dt * (p < 0.5f ? 0.9f : 0.3f) : -dt * (p < 0.5f ? 0.3f : 0.9f);
            hero->Translate(curT->right() * step, nb::Space::World);
        }
        if (isTop && doClimb) {
            SetBool("Top", true);
            climbState = ClimbState::Top;
        }
    }

    if (local.x >= 0.44f) {
        SetBool("HangR", true);
        if (local.x >= 0.5f) climbState = ClimbState::None;
    } else if (local.x <= -0.44f) {
        SetBool("HangL", true);
        if (local.x <= -0.5f) climbState = ClimbState::None;
    } else {
        SetBool("HangL", false);
        SetBool("HangR", false);
        if (!InTransition()) CheckClimb();
    }
}

void HeroCtrl::CornerLerp(float speed) {
    const Vec3 target = nextPoint + hero->right() * cornerReach - hero->forward() * climbOffsetToWall -
                        hero->up() * heightOffsetToEdge;
    const float angle = AxisAngle(hero->right(), curT->right());
    const float rate = angle > 15.0f ? 4.0f : 15.0f;
    SetBool("HangL", false);
    SetBool("HangR", false);

    const float f = rate * speed * Time().deltaTime;
    hero->SetPositionAndRotation(nb::Lerp(hero->position(), target, f),
                                 nb::NLerp(hero->rotation(), curT->rotation(), f));

    if (angle <= 0.01f) {
        const Vec3 local = curT->InverseTransformPoint(hero->position());
        MatchP(std::fabs(local.z), climbOffsetToWall, nb::Vec::forward, nb::Vec::back);
        SetBool("CornerL", false);
        SetBool("CornerR", false);
        climbState = ClimbState::Edge;
    }
}

void HeroCtrl::WallClimb() {
    if (grounded && v < 0) climbState = ClimbState::None;
    const Vec3 local = curT->InverseTransformPoint(hero->position());
    SetBool("WallClimb", true);
    if (std::fabs(local.y) < heightOffsetToEdge * 1.1f) {
        // At the top edge: hang from it.
        SetBool("WallClimb", false);
        climbState = ClimbState::Edge;
        return;
    }
    MatchP(std::fabs(local.z), climbOffsetToWall, nb::Vec::forward, nb::Vec::back);

    const Vec3 pos = hero->position();
    Vec3 target = pos;
    if (v > 0) {
        target = pos + hero->up();
    } else if (v < 0) {
        target = pos - hero->up();
        const bool wallAhead =
            nb::PhysicsWorld::Of(scene()).Raycast(pos, hero->forward(), climbOffsetToWall, climbLayers);
        if (!wallAhead || grounded) climbState = ClimbState::None;
    }
    hero->SetPosition(nb::Lerp(pos, target, Time().deltaTime * climbSpeed * 1.3f));
}

void HeroCtrl::PullUp() {
    if (!st.IsTag("Top") || InTransition()) return;
    const float t = st.normalizedTime;
    const float dt = Time().deltaTime;
    if (t > 1.0f) {
        // Cleared here too: the base controller keeps "Top", and a later climb would start
        // with the pull-up.
        SetBool("Top", false);
        climbState = ClimbState::None;
        return;
    }
    if (t <= 0.4f) {
        hero->Translate(nb::Vec::up * (dt * climbSpeed * 8.0f));
        return;
    }
    if (t <= 0.6f) {
        hero->Translate(nb::Vec::forward * (dt * climbSpeed * 2.5f));
    } else if (IsKinematic()) {
        rb->SetIsKinematic(false);
    }
    if (!IsKinematic()) SetVelocity({0, Velocity().y, 0});
}

void HeroCtrl::MatchP(float dist, float desiredDist, nb::Vec3 positive, nb::Vec3 negative) {
    // Within a centimetre counts as there (compared as the two-decimal figures).
    if (fmt::format("{:.2f}", dist) == fmt::format("{:.2f}", desiredDist)) return;
    const float step = climbSpeed * Time().deltaTime;
    if (dist > desiredDist + 0.1f) {
        hero->Translate(positive * (step * 2.0f * smoothDistanceSpeed));
    } else if (dist > desiredDist) {
        hero->Translate(positive * (step / (smoothDistanceSpeed / 1.5f)));
    } else if (dist < desiredDist) {
        hero->Translate(negative * (step * 2.0f * smoothDistanceSpeed));
    }
}

void HeroCtrl::ExitClimb() {
    if (!animCtrl.climb) return;
    rb->SetIsKinematic(false);
    isTop = false;
    isOverhang = false;
    const float yaw = curT ? curT->eulerAngles().y : hero->eulerAngles().y;
    hero->SetRotation(nb::Euler(0, yaw, 0));
    curT = nullptr;
    climbState = ClimbState::None;
    a->SetRuntimeAnimatorController(animCtrl.baseC);
    baseState = BaseState::Base;
    reset = true;
}
