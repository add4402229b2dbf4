// The hero's clips: locomotion, jumps and vaults, unarmed and armed attacks, reactions,
// deaths and stand-ups, climbing, swimming and flying.
#include <cmath>

#include "clips.h"

namespace gen {

namespace {

constexpr float kPi = 3.14159265f;
// Emit joins this folder, the clip's name and ".json", so "idle" goes to clips/hero/idle.json. The
// name is therefore also the file name, and two clips of one name would be written to one path.
const std::string kDir = "clips/hero";

// --- shared poses ------------------------------------------------------------------------------

/// Fighting stance: left foot forward, fists up.
Pose Ready(const Skeleton& s) {
    Pose p = Stand(s);
    // The hips drop 0.07 while both ankle goals stay at ankle height, so the knees have to bend.
    // The feet stand 0.3 apart along z, turned out by 15 and 30 degrees.
    p.hips.y -= 0.07f;
    p.foot[0] = FootGoal{{-0.13f, s.ankleHeight(), 0.15f}, -15, 0};
    p.foot[1] = FootGoal{{0.13f, s.ankleHeight(), -0.15f}, 30, 0};
    // Yaw adds up along the trunk: 18 + 4 + 6 turns the shoulders 28 degrees to the right, and the
    // head takes 26 of that back, so the face still looks almost straight ahead. Change one of
    // these and the head's share has to follow.
    p.Set(Hips, 4, 18, 0).Set(Spine, 4, 4, 0).Set(Chest, 4, 6, 0).Set(Head, -6, -26, 0);
    p.Set(LUpperArm, -50, 0, -28)
        .Set(LLowerArm, -115, 0, 0)
        .Set(RUpperArm, -35, 0, 30)
        .Set(RLowerArm, -125, 0, 0);
    p.Set(LHand, 10, 0, 0).Set(RHand, 10, 0, 0);
    return p;
}

/// Sword held forward in the right hand, left hand guarding.
Pose SwordReady(const Skeleton& s) {
    Pose p = Ready(s);
    // Set replaces the arm angles that Ready gave; the feet, hips and trunk stay Ready's. The
    // sword clips rely on that, since they move foot[0] and foot[1] and need both foot goals
    // present.
    p.Set(RUpperArm, -40, -10, 18).Set(RLowerArm, -55, 0, 0).Set(RHand, -20, 0, 0);
    p.Set(LUpperArm, -25, 0, -22).Set(LLowerArm, -90, 0, 0);
    return p;
}

/// Bow carried low in the left hand.
Pose BowReady(const Skeleton& s) {
    Pose p = Stand(s, 0.12f);
    p.hips.y -= 0.03f;
    p.Set(LUpperArm, -22, 0, -12)
        .Set(LLowerArm, -35, 0, 0)
        .Set(RUpperArm, 5, 0, 10)
        .Set(RLowerArm, -20, 0, 0);
    return p;
}

// One extreme of a breath: amount runs from -1 (out) to 1 (in), so the hips travel 0.008 in all
// and the head tips against the chest to keep the gaze steady. The pose comes in by value and the
// angles are added, so any stance can be passed and the caller's copy stays as it was.
Pose Breathe(Pose p, float amount) {
    p.hips.y += 0.004f * amount;
    p.Add(Chest, -1.5f * amount, 0, 0).Add(Head, 1.2f * amount, 0, 0);
    p.Add(LUpperArm, 0, 0, -1.0f * amount).Add(RUpperArm, 0, 0, 1.0f * amount);
    return p;
}

/// A breathing loop around a pose.
ClipSpec Idle(const std::string& name, const Pose& base, float length = 2.0f) {
    // Just the two extremes are keyed, breathed out at 0 and breathed in at half the length. The
    // way back to the first pose is left to the looping Keyed, so no key is needed at the end.
    Keyed k(length, true);
    k.Key(0, Breathe(base, -1)).Key(length * 0.5f, Breathe(base, 1));
    return Keys(name, length, true, k, 15);
}

/// Legs by angles for poses whose feet leave the ground.
Pose FreeLegs(Pose p, float lThigh, float lKnee, float rThigh, float rKnee) {
    // Clearing the foot goals hands the legs over to the angles below; with a goal left in place
    // the leg would still reach for its foothold. The call also resets both thighs, shins and
    // feet, so a caller that wants its own foot pitch or leg splay must set it afterwards, as
    // LeapStride and the dive do. Negative thigh angles swing the leg forward, positive knee
    // angles fold the shin back.
    p.foot = {};
    p.Set(LUpperLeg, lThigh, 0, -3)
        .Set(LLowerLeg, lKnee, 0, 0)
        .Set(RUpperLeg, rThigh, 0, 3)
        .Set(RLowerLeg, rKnee, 0, 0);
    p.Set(LFoot, 10, 0, 0).Set(RFoot, 10, 0, 0);
    return p;
}

// A crouch scaled by one depth in metres. At 0.2 the hips sink 0.2 and move 0.07 back to stay over
// the feet, the trunk pitches 12 + 5 + 3 = 20 degrees forward, and the head tips 14 back to look
// ahead. The feet keep Stand's goals, so the knees take up the drop; callers that need the legs in
// the air pass the result through FreeLegs.
Pose Crouched(const Skeleton& s, float depth) {
    Pose p = Stand(s, 0.13f);
    p.hips.y -= depth;
    p.hips.z -= depth * 0.35f;
    p.Set(Hips, depth * 60, 0, 0)
        .Set(Spine, depth * 25, 0, 0)
        .Set(Chest, depth * 15, 0, 0)
        .Set(Head, -depth * 70, 0, 0);
    p.Arms(LUpperArm, -20, 0, 12).Arms(LLowerArm, -45, 0, 0);
    return p;
}

/// Hanging by the hands from a ledge 2.12 above the feet and 0.2 ahead.
Pose Hang(const Skeleton& s) {
    Pose p;
    p.hips = {0, s.hipsHeight() + 0.02f, -0.02f};
    p.Set(Spine, -3, 0, 0).Set(Chest, -4, 0, 0).Set(Head, -12, 0, 0);
    // The hands are held by goals, not by arm angles, so the grip stays put while the body sways
    // below it. FreeLegs clears the foot goals alone, so these survive the return.
    p.hand[0] = Vec3(-0.22f, 2.1f, 0.2f);
    p.hand[1] = Vec3(0.22f, 2.1f, 0.2f);
    p.Set(LHand, -20, 0, 0).Set(RHand, -20, 0, 0);
    return FreeLegs(p, -10, 18, -6, 12);
}

Pose LieBack(const Skeleton&) {
    // On the back, feet toward +z: the trunk points back along -z.
    Pose p;
    // Here the origin lies under the hips. The deaths, which start standing at the origin, shift
    // hips.z afterwards so that the body comes down behind or in front of the feet.
    p.hips = {0, 0.12f, 0};
    p.Set(Hips, -90, 0, 0).Set(Head, 8, 0, 0);
    p.Arms(LUpperArm, 0, 0, 18).Arms(LLowerArm, -10, 0, 0);
    return FreeLegs(p, -2, 4, 2, 3);
}

Pose LieFront(const Skeleton&) {
    // Face down, head toward +z.
    Pose p;
    // The arms reach past the head here; the forward death and the stand-up from the front replace
    // that, the first with other arm angles, the second with hand goals on the floor.
    p.hips = {0, 0.13f, 0};
    p.Set(Hips, 90, 0, 0).Set(Head, -25, 0, 0);
    p.Arms(LUpperArm, -160, 0, 30).Arms(LLowerArm, -30, 0, 0);
    return FreeLegs(p, 3, 6, 3, 6);
}

// --- locomotion -----------------------------------------------------------------------------------

GaitSpec Strafe(const std::string& name, float speed, nb::Vec2 dir, float cycle) {
    GaitSpec g;
    g.name = name;
    g.speed = speed;
    g.dir = dir;
    g.cycle = cycle;
    g.stance = 0.6f;
    // Heel strike and toe-off belong to forward steps, so sideways and backward gaits switch them
    // off and put the foot down flat.
    g.rocker = false;
    g.spread = 0.14f;
    g.pelvisYaw = 2;
    g.chestYaw = 3;
    g.armSwing = 6;
    g.lean = 1;
    return g;
}

// A walk along -z, leaning 2 degrees back. Fields not set here keep the GaitSpec defaults, and
// RunLike or the sneak lambda may overwrite some of those that are.
GaitSpec Backward(const std::string& name, float speed, float cycle) {
    GaitSpec g;
    g.name = name;
    g.speed = speed;
    g.dir = {0, -1};
    g.cycle = cycle;
    g.stance = 0.62f;
    g.rocker = false;
    g.lean = -2;
    g.armSwing = 10;
    return g;
}

// Turns a walking spec into a running one, keeping its name, speed, direction and cycle. With a
// stance of 0.42 the two feet cover at most 84 % of the cycle, which leaves at least 16 % in
// flight; that is what makes it a run. The arm swing is raised to 16 if it is smaller, as it is
// for Strafe (6) and Backward (10).
GaitSpec RunLike(GaitSpec g) {
    g.stance = 0.42f;
    g.lift = 0.14f;
    g.kick = 0.08f;
    g.armSwing = std::max(g.armSwing, 16.0f);
    g.elbow = 70;
    g.runBob = true;
    g.bob = 0.025f;
    return g;
}

void Locomotion(Output& out, const Skeleton& s) {
    Emit(out, s, kDir, Idle("idle", Stand(s)));
    Emit(out, s, kDir, Gait(s, HeroWalk()));
    Emit(out, s, kDir, Gait(s, Backward("walk_back", 1.0f, 1.1f)));
    Emit(out, s, kDir, Gait(s, Strafe("walk_left", 1.0f, {-1, 0}, 1.0f)));
    Emit(out, s, kDir, Gait(s, Strafe("walk_right", 1.0f, {1, 0}, 1.0f)));
    Emit(out, s, kDir, Gait(s, HeroRun()));
    Emit(out, s, kDir, Gait(s, RunLike(Backward("run_back", 2.2f, 0.7f))));
    Emit(out, s, kDir, Gait(s, RunLike(Strafe("run_left", 2.6f, {-1, 0}, 0.7f))));
    Emit(out, s, kDir, Gait(s, RunLike(Strafe("run_right", 2.6f, {1, 0}, 0.7f))));
    Emit(out, s, kDir, Gait(s, HeroSprint()));

    // Sneaking: crouched, arms forward, slow steps.
    auto sneak = [](GaitSpec g) {
        // The spec is a copy that has already been through Backward or Strafe, so the lean and arm
        // swing set here win over theirs. The crouch of 0.27 equals the depth given to Crouched
        // for sneak_idle; change the two together, or the hips jump in height when the hero starts
        // to move.
        g.crouch = 0.27f;
        g.lean = 24;
        g.lift = 0.08f;
        g.armSwing = 6;
        g.upper = [](Pose& p, float) { p.Arms(LUpperArm, -35, 0, 14).Arms(LLowerArm, -60, 0, 0); };
        return g;
    };
    Emit(out, s, kDir, Idle("sneak_idle", Crouched(s, 0.27f)));
    GaitSpec sn;
    sn.name = "sneak_fwd";
    sn.speed = 1.0f;
    sn.cycle = 1.2f;
    sn.stance = 0.66f;
    Emit(out, s, kDir, Gait(s, sneak(sn)));
    Emit(out, s, kDir, Gait(s, sneak(Backward("sneak_back", 0.8f, 1.2f))));
    Emit(out, s, kDir, Gait(s, sneak(Strafe("sneak_left", 0.8f, {-1, 0}, 1.1f))));
    Emit(out, s, kDir, Gait(s, sneak(Strafe("sneak_right", 0.8f, {1, 0}, 1.1f))));

    // Balancing on a beam: feet on one line, arms out and wavering.
    auto balanceArms = [](Pose& p, float phase) {
        // Both arms get the same signed offset, so they tip like one pole: at phase 0.25, w is 8
        // and the arms go to -70 and 86 instead of -78 and 78. The chest rolls 2.4 degrees the
        // other way to balance them.
        const float w = 8 * std::sin(2 * kPi * phase);
        p.Set(LUpperArm, -5, 0, -78 + w).Set(RUpperArm, -5, 0, 78 + w).Arms(LLowerArm, -12, 0, 0);
        p.Add(Chest, 0, 0, -w * 0.3f);
    };
    Pose bal = Stand(s);
    // Writing through the arrow needs a foot goal to be there, which Stand provides. A pose that
    // has been through FreeLegs has none and could not be edited this way.
    bal.foot[0]->ankle = {-0.02f, s.ankleHeight(), 0.12f};
    bal.foot[1]->ankle = {0.02f, s.ankleHeight(), -0.12f};
    bal.foot[0]->yaw = -12;
    bal.foot[1]->yaw = 12;
    // Phase 0 gives w = 0, so the chest, which is added to and not set, stays as it was. The
    // copies a and b below then get a clean 2.4 degrees either way; any other phase here would be
    // carried into both.
    balanceArms(bal, 0);
    {
        Keyed k(2.4f, true);
        Pose a = bal, b = bal;
        balanceArms(a, 0.25f);
        balanceArms(b, 0.75f);
        k.Key(0, a).Key(1.2f, b);
        Emit(out, s, kDir, Keys("balance_idle", 2.4f, true, k, 15));
    }
    // A stance of 0.7 keeps both feet on the beam for at least 40 % of the cycle, and a spread of
    // 0.025 puts them 0.05 apart. The arm swing is 0 because balanceArms sets the upper arms
    // itself.
    GaitSpec bw;
    bw.name = "balance_walk";
    bw.speed = 0.7f;
    bw.cycle = 1.4f;
    bw.stance = 0.7f;
    bw.spread = 0.025f;
    bw.lift = 0.07f;
    bw.armSwing = 0;
    bw.sway = 0.01f;
    bw.upper = balanceArms;
    Emit(out, s, kDir, Gait(s, bw));
    // Copied after bw is complete, so the arms, stance and narrow spread carry over; what changes
    // is the name, the pace, the direction and the rocker.
    GaitSpec bb = bw;
    bb.name = "balance_back";
    bb.speed = 0.5f;
    bb.dir = {0, -1};
    bb.rocker = false;
    Emit(out, s, kDir, Gait(s, bb));

    // Turning on the spot: the root turns steadily while the feet step round it.
    for (int side = 0; side < 2; ++side) {
        const float turn = side == 0 ? -60.0f : 60.0f;
        const float T = 0.8f;
        ClipSpec c;
        c.name = side == 0 ? "turn_left" : "turn_right";
        c.length = T;
        c.loop = true;
        c.fps = 30;
        const Skeleton sk = s;
        // The root turns evenly, 60 degrees in 0.8 s, while the feet move in two separate steps.
        // The foot goals are placed in the frame the clip starts in, so a foot that is not
        // stepping stays still on the ground as the root turns above it.
        c.root = [turn, T](float t) { return RootPose{{0, 0, 0}, turn * t / T}; };
        c.pose = [sk, turn, T](float t) {
            Pose p = Stand(sk);
            for (int f = 0; f < 2; ++f) {
                // Each foot steps once a cycle from the old facing to the new one.
                const float start = f == (turn > 0 ? 1 : 0) ? 0.1f : 0.45f;
                // The foot on the side of the turn steps from 0.1 to 0.4 of the cycle and the
                // other from 0.45 to 0.75, so one foot is down at all times. Turning right at t =
                // 0.2, the right foot has u = 0.5: it faces 30 degrees and is 0.08 up, while the
                // root has reached 15.
                const float u = std::clamp((t / T - start) / 0.3f, 0.0f, 1.0f);
                const float e = 0.5f - 0.5f * std::cos(kPi * u);
                const float facing = turn * e;
                const float x = f == 0 ? -0.1f : 0.1f;
                // The foothold is the standing one turned about the root. At the end of the loop
                // both feet and the root have turned by the full angle, so the last pose is the
                // first one seen from the new facing and the cycle repeats without a jump.
                const Vec3 at = nb::AngleAxis(facing, nb::Vec::up) * Vec3(x, sk.ankleHeight(), 0);
                p.foot[static_cast<std::size_t>(f)] =
                    FootGoal{at + Vec3(0, 0.08f * std::sin(kPi * u), 0), facing + (f == 0 ? -6.0f : 6.0f), 0};
            }
            p.Set(Head, 0, turn * 0.15f, 0).Set(Chest, 0, turn * 0.1f, 0);
            return p;
        };
        Emit(out, s, kDir, c);
    }
}

// --- stances with weapons ------------------------------------------------------------------------------

void WeaponStances(Output& out, const Skeleton& s) {
    // The base angles are those of SwordReady, so the upper body hardly changes between sword_idle
    // and the sword runs; edit them together. The two upper arms swing by 6 degrees in opposite
    // directions.
    auto swordArms = [](Pose& p, float phase) {
        const float sw = 6 * std::sin(2 * kPi * phase);
        p.Set(RUpperArm, -40 + sw, -10, 18).Set(RLowerArm, -55, 0, 0).Set(RHand, -20, 0, 0);
        p.Set(LUpperArm, -25 - sw, 0, -22).Set(LLowerArm, -90, 0, 0);
    };
    // The left arm alone is overridden, with BowReady's angles as the base; the right arm keeps
    // the swing the gait gives it.
    auto bowArms = [](Pose& p, float phase) {
        const float sw = 5 * std::sin(2 * kPi * phase);
        p.Set(LUpperArm, -22 + sw, 0, -12).Set(LLowerArm, -35, 0, 0);
    };
    Emit(out, s, kDir, Idle("sword_idle", SwordReady(s)));
    Emit(out, s, kDir, Idle("bow_idle", BowReady(s)));
    struct Dir {
        const char* suffix;
        GaitSpec g;
    };
    // The names stay empty because the loop below fills them in. Each direction yields two clips
    // from one spec, and both the name and the upper-body function have to be replaced before the
    // second Emit, or the bow clip would carry sword arms or the sword's file name.
    const Dir dirs[] = {{"fwd", HeroRun()},
                        {"back", RunLike(Backward("", 2.2f, 0.7f))},
                        {"left", RunLike(Strafe("", 2.6f, {-1, 0}, 0.7f))},
                        {"right", RunLike(Strafe("", 2.6f, {1, 0}, 0.7f))}};
    for (const Dir& d : dirs) {
        GaitSpec g = d.g;
        g.name = std::string("sword_run_") + d.suffix;
        g.upper = swordArms;
        Emit(out, s, kDir, Gait(s, g));
        g.name = std::string("bow_run_") + d.suffix;
        g.upper = bowArms;
        Emit(out, s, kDir, Gait(s, g));
    }
}

// --- jumps, falls, vaults ----------------------------------------------------------------------------------

/// Mid-flight of a leap: the `front` leg's knee driven up ahead, the other trailing with its
/// shin folded, the opposite arm forward and the trunk leaning into the leap. Mirrored
/// strides alternate in the air loop, so the legs keep "running" through the flight.
Pose LeapStride(const Skeleton& s, int front, float vigour) {
    // Vigour opens the stride: at 0 the leading thigh is raised 30 degrees with the knee at 55, at
    // 1 it is raised 65 with the knee at 90. The trailing shin folds from 55 up to 100.
    const float leadThigh = -(30 + 35 * vigour), leadKnee = 55 + 35 * vigour;
    const float trailThigh = 4 + 14 * vigour, trailKnee = 55 + 45 * vigour;
    // FreeLegs takes the left leg first, so the two pairs of angles swap places when the right leg
    // leads.
    const bool rightLeads = front == 1;
    Pose p = rightLeads ? FreeLegs(Stand(s), trailThigh, trailKnee, leadThigh, leadKnee)
                        : FreeLegs(Stand(s), leadThigh, leadKnee, trailThigh, trailKnee);
    // The trailing foot points its toes; the leading one hangs under its knee.
    p.Set(rightLeads ? LFoot : RFoot, 25 + 10 * vigour, 0, 0);
    // The lean is shared out 0.4, 0.3 and 0.3 over hips, spine and chest, so the shares must add
    // up to 1. The twist turns the hips one way and the chest the other; its parts, 1 - 0.5 - 1 +
    // 0.5, cancel out, which keeps the face pointing ahead in both mirrored strides.
    const float lean = 6 + 8 * vigour, twist = (rightLeads ? 1.0f : -1.0f) * (4 + 6 * vigour);
    p.Set(Hips, lean * 0.4f, twist, 0).Set(Spine, lean * 0.3f, -twist * 0.5f, 0);
    p.Set(Chest, lean * 0.3f, -twist, 0).Set(Head, -lean * 0.7f, twist * 0.5f, 0);
    const float reach = -(35 + 35 * vigour), back = 15 + 25 * vigour, out = 14 + 12 * vigour;
    p.Set(LUpperArm, rightLeads ? reach : back, 0, -out).Set(RUpperArm, rightLeads ? back : reach, 0, out);
    p.Set(LLowerArm, rightLeads ? -45.0f : -75.0f, 0, 0).Set(RLowerArm, rightLeads ? -75.0f : -45.0f, 0, 0);
    return p;
}

/// A clip whose root moves straight ahead at `speed` (a constant pace, so a blend into or out
/// of the gait it continues keeps the speed).
ClipSpec Ahead(ClipSpec c, float speed) {
    // Replaces any root motion the clip had. The path has no height: at the run's 3.5 m/s the 0.3
    // s take-off covers 1.05 forward and 0 up, so the rise and fall of the jump are not in these
    // clips.
    c.root = [speed](float t) { return RootPose{{0, 0, speed * t}, 0}; };
    return c;
}

/// A jump at a gait's pace: push-off from the run with the right knee coming through, then
/// mirrored strides in the air. The take-off lasts as long as the standing one, so the
/// controller's timing holds for both.
void Leap(Output& out, const Skeleton& s, const LeapSpec& l) {
    const float v = l.vigour;
    // The left leg has just pushed off behind; the left arm swings forward with the right knee.
    Pose push = FreeLegs(Stand(s), 18 + 6 * v, 15, -(15 + 15 * v), 70 + 20 * v);
    push.Set(LFoot, 30, 0, 0);
    push.Set(Hips, 4 + 4 * v, 4, 0).Set(Chest, 4 + 4 * v, -6, 0).Set(Head, -6 - 4 * v, 0, 0);
    push.Set(LUpperArm, -(25 + 20 * v), 0, -10).Set(RUpperArm, 20 + 15 * v, 0, 10);
    push.Set(LLowerArm, -50, 0, 0).Set(RLowerArm, -70, 0, 0);
    push.hips.y -= 0.02f;
    // The knee drive peaks while the pushing leg is still folding up behind.
    const Pose flight = LeapStride(s, 1, v);
    // The drive overshoots the flight pose by 0.15 of vigour, capped at 1, so the sprint has no
    // overshoot in the leading leg. The left leg is then set again: for the run its knee is at 56
    // degrees here and at 84 in flight, which is the folding still to come.
    Pose drive = LeapStride(s, 1, std::min(1.0f, v + 0.15f));
    drive.Set(LUpperLeg, 14 + 10 * v, 0, -3).Set(LLowerLeg, 40 + 25 * v, 0, 0);
    Keyed k(0.3f, false);
    // The last take-off key is the same pose as the first key of the air loop below. That shared
    // pose lets one clip follow the other without a jump, so both must keep using flight.
    k.Key(0, push).Key(0.15f, drive).Key(0.3f, flight);
    Emit(out, s, kDir,
         Ahead(Keys("jump_" + l.name + "_start", 0.3f, false, k, 30, {Cue(0.25f, "OnJump")}), l.speed));
    Keyed air(kJumpAirLoop, true);
    // The mirrored stride sits at half the loop, 0.3 s in, and the loop leads back to the first.
    // Both times come from kJumpAirLoop, which the controller also counts with, so don't write the
    // length out here.
    air.Key(0, flight).Key(kJumpAirLoop * 0.5f, LeapStride(s, 0, v));
    Emit(out, s, kDir, Ahead(Keys("jump_" + l.name + "_air", kJumpAirLoop, true, air, 20), l.speed));
}

/// Touch-down from a running jump: the run's own strides with the knees giving under the
/// landing and coming back up, so the hero runs on at the run's pace without a stop.
ClipSpec LandRunning(const Skeleton& s) {
    // The copy brings the run's root motion along, so 0.4 s of landing still covers about 1.4 m.
    // It plays a little over half of the 0.7 s run cycle and therefore must not loop.
    const ClipSpec run = Gait(s, HeroRun());
    ClipSpec c = run;
    c.name = "jump_land_run";
    c.length = 0.4f;
    c.loop = false;
    // The run's pose function is copied into the lambda and called for every sample, and the
    // landing is added on top. The give is 0.5 at 0.05 s, 1 at 0.1 s with the hips 0.11 lower, 0.5
    // again at 0.225 s and 0 from 0.35 s, so the clip ends on the plain run.
    c.pose = [stride = run.pose](float t) {
        // Down to the deepest give at 0.1 s, back up by 0.35 s.
        const float give = t < 0.1f    ? 0.5f - 0.5f * std::cos(kPi * t / 0.1f)
                           : t < 0.35f ? 0.5f + 0.5f * std::cos(kPi * (t - 0.1f) / 0.25f)
                                       : 0.0f;
        Pose p = stride(t);
        p.hips.y -= 0.11f * give;
        p.Add(Spine, 6 * give, 0, 0).Add(Chest, 6 * give, 0, 0).Add(Head, -8 * give, 0, 0);
        p.Add(LUpperArm, 0, 0, -15 * give).Add(RUpperArm, 0, 0, 15 * give);
        return p;
    };
    // Assigning the list drops whatever events were copied from the run, so the landing and the
    // one footstep given here are all this clip fires.
    c.events = {Cue(0.02f, "OnLand"), Cue(0.35f, "OnFootstep", 1)};
    return c;
}

void Airborne(Output& out, const Skeleton& s) {
    {
        Pose a = Stand(s), b = Crouched(s, 0.16f), c = Stand(s);
        b.Arms(LUpperArm, 35, 0, 12).Arms(LLowerArm, -20, 0, 0);
        c.hips.y += 0.03f;
        // Pitch 35 with the ankles raised by 0.07 puts the hero on his toes, the last contact
        // before he leaves the ground. The OnJump cue at 0.25 s comes just before this key.
        c.foot[0]->pitch = c.foot[1]->pitch = 35;
        c.foot[0]->ankle.y += 0.07f;
        c.foot[1]->ankle.y += 0.07f;
        c.Arms(LUpperArm, -70, 0, 15).Arms(LLowerArm, -40, 0, 0).Set(Head, -10, 0, 0);
        Keyed k(0.3f, false);
        k.Key(0, a).Key(0.13f, b).Key(0.3f, c);
        Emit(out, s, kDir, Keys("jump_start", 0.3f, false, k, 30, {Cue(0.25f, "OnJump")}));
    }
    {
        // The legs trade places between the two keys, one knee rising as the other sinks, so a
        // standing jump keeps some life in the air without a running stride.
        Pose a = FreeLegs(Stand(s), -45, 60, -20, 35), b = FreeLegs(Stand(s), -25, 40, -40, 55);
        a.Arms(LUpperArm, -80, 0, 25).Arms(LLowerArm, -35, 0, 0).Set(Chest, 6, 0, 0);
        b.Arms(LUpperArm, -95, 0, 35).Arms(LLowerArm, -30, 0, 0).Set(Chest, 4, 0, 0);
        Keyed k(kJumpAirLoop, true);
        k.Key(0, a).Key(kJumpAirLoop * 0.5f, b);
        Emit(out, s, kDir, Keys("jump_air", kJumpAirLoop, true, k, 20));
    }
    {
        // The knees give most at 0.12 s and the clip ends in the plain standing pose. LandRunning
        // has the same 0.4 s length and the same OnLand time, so both landings have one timing.
        Pose a = Stand(s), b = Crouched(s, 0.2f), c = Stand(s);
        a.hips.y -= 0.02f;
        a.Arms(LUpperArm, -70, 0, 25);
        b.Arms(LUpperArm, -45, 0, 30).Arms(LLowerArm, -50, 0, 0);
        Keyed k(0.4f, false);
        k.Key(0, a).Key(0.12f, b).Key(0.4f, c);
        Emit(out, s, kDir, Keys("jump_land", 0.4f, false, k, 30, {Cue(0.02f, "OnLand")}));
    }
    for (const LeapSpec& l : HeroLeaps()) Leap(out, s, l);
    Emit(out, s, kDir, LandRunning(s));
    {
        // A long fall: flailing, not looped (the ragdoll takes over at 40 %).
        Keyed k(2.5f, false);
        // Seven keys, about 0.42 s apart, swap the limbs each time: with w = 1 the thighs are at
        // -10 and -50, with w = -1 at -50 and -10. The takeover at 40 % comes 1 s into the clip,
        // so the later keys matter when the fall is played on past that point.
        for (int i = 0; i <= 6; ++i) {
            const float t = 2.5f * static_cast<float>(i) / 6.0f;
            const float w = i % 2 == 0 ? 1.0f : -1.0f;
            Pose p = FreeLegs(Stand(s), -30 + 20 * w, 50 - 20 * w, -30 - 20 * w, 50 + 20 * w);
            p.Set(LUpperArm, -150 + 30 * w, 0, -60)
                .Set(RUpperArm, -150 - 30 * w, 0, 60)
                .Arms(LLowerArm, -30, 0, 0);
            p.Set(Chest, -10, 0, 5 * w).Set(Head, -20, 0, 0);
            k.Key(t, p);
        }
        Emit(out, s, kDir, Keys("fall", 2.5f, false, k, 15));
    }
    // Vaults and climb-overs: root motion carries the hero over the wall.
    struct Vault {
        // The height `up` is that of the root's path 40 % of the way through, while `endUp` is
        // where it finishes: 0 for the vaults that come down on the far side, 1.75 for the one
        // that ends on top. `tuck` is the thigh angle, in degrees, that draws the legs up.
        const char* name;
        float length, up, forward, endUp;
        float tuck;
    };
    const Vault vaults[] = {{"vault0", 0.8f, 1.3f, 1.8f, 0.0f, 60},
                            {"vault1", 0.8f, 1.25f, 2.0f, 0.0f, 30},
                            {"vault2", 1.0f, 1.9f, 0.9f, 1.75f, 80}};
    for (const Vault& v : vaults) {
        Keyed k(v.length, false);
        Pose a = FreeLegs(Stand(s), 0, 5, 0, 5);
        Pose b = FreeLegs(Stand(s), -v.tuck, v.tuck + 20, -v.tuck * 0.6f, v.tuck);
        b.Arms(LUpperArm, -100, 0, 20).Arms(LLowerArm, -20, 0, 0).Set(Chest, 25, 0, 0);
        Pose c = FreeLegs(Stand(s), -v.tuck * 0.8f, v.tuck, -v.tuck * 0.4f, v.tuck * 0.8f);
        c.Arms(LUpperArm, -40, 0, 45).Arms(LLowerArm, -10, 0, 0).Set(Chest, 10, 0, 0);
        Pose d = FreeLegs(Stand(s), -15, 25, -5, 15);
        d.hips.y -= 0.08f;
        k.Key(0, a).Key(v.length * 0.35f, b).Key(v.length * 0.65f, c).Key(v.length, d);
        // For vault0 the root is at height 1.3 and 0.81 forward after 0.32 s, at 0.75 and 1.44
        // after 0.56 s, and back at 0 and 1.8 forward at the end. For vault2 the third key is
        // 1.925, still above the final 1.75, so the body comes down onto the top and not up
        // through its edge.
        k.Root(0, {}).Root(v.length * 0.4f, {{0, v.up, v.forward * 0.45f}, 0});
        k.Root(v.length * 0.7f, {{0, (v.up + v.endUp) * 0.5f + 0.1f, v.forward * 0.8f}, 0});
        k.Root(v.length, {{0, v.endUp, v.forward}, 0});
        Emit(out, s, kDir, Keys(v.name, v.length, false, k, 30));
    }
}

// --- unarmed attacks
// ------------------------------------------------------------------------------------------

/// A blow from the ready stance: wind-up, impact at `hit`, back to ready; the front foot steps
/// with the lunge.
ClipSpec Blow(const Skeleton& s, const std::string& name, float length, float hit, float lunge, Pose wind,
              Pose impact, const std::string& limb) {
    // Foot goals stay in the frame the clip starts in while the hips ride with the root, so both
    // feet must end moved by the same lunge as the root. Then the hero stands in Ready over his
    // new place and the next blow can start from there.
    Pose a = Ready(s), e = Ready(s);
    e.foot[0]->ankle.z += lunge;
    e.foot[1]->ankle.z += lunge;
    // The poses arrive by value, so shifting their feet doesn't touch the caller's. With a lunge
    // of 0.3 the front foot is at 0.09 in the wind-up and 0.3 at impact; the back foot follows
    // with 0.18 at impact. The tests on foot[0] and foot[1] let a caller pass a pose with a leg
    // posed by angles.
    for (Pose* p : {&wind, &impact}) {
        if (p->foot[0]) p->foot[0]->ankle.z += lunge * (p == &impact ? 1.0f : 0.3f);
        if (p->foot[1]) p->foot[1]->ankle.z += lunge * (p == &impact ? 0.6f : 0.0f);
    }
    Keyed k(length, false);
    k.Key(0, a).Key(hit * 0.5f, wind).Key(hit, impact).Key(length, e);
    k.Root(0, {}).Root(hit, {{0, 0, lunge * 0.8f}, 0}).Root(length, {{0, 0, lunge}, 0});
    // The cue sits at the same time as the impact key and names the striking limb, so moving `hit`
    // moves the pose, the lunge and the strike together.
    return Keys(name, length, false, k, 30, {Cue(hit, "OnStrike", limb)});
}

void Unarmed(Output& out, const Skeleton& s) {
    {
        // The power comes from the trunk: yaw over hips, spine and chest is 18 + 4 + 22 = 44 in
        // the wind-up and -12 + 4 - 24 = -32 at impact, a swing of 76 degrees that brings the
        // right shoulder forward. The head turns against it to keep the eyes on the target.
        Pose wind = Ready(s), hit = Ready(s);
        wind.Set(RUpperArm, -10, 0, 35).Set(RLowerArm, -135, 0, 0).Set(Chest, 4, 22, 0);
        hit.Set(RUpperArm, -88, 8, 8)
            .Set(RLowerArm, -5, 0, 0)
            .Set(Chest, 6, -24, 0)
            .Set(Hips, 6, -12, 0)
            .Set(Head, -4, 8, 0);
        Emit(out, s, kDir, Blow(s, "punch1", 0.6f, 0.25f, 0.3f, wind, hit, "RightHand"));
    }
    {
        // The mirror of the idea above with a bent arm: the trunk goes from 4 to 62 degrees, to
        // the right this time, and the elbow stays folded at 80 so the fist comes round in a hook.
        Pose wind = Ready(s), hit = Ready(s);
        wind.Set(LUpperArm, -40, 0, -60).Set(LLowerArm, -100, 0, 0).Set(Chest, 4, -18, 0);
        hit.Set(LUpperArm, -85, -40, -40)
            .Set(LLowerArm, -80, 0, 0)
            .Set(Chest, 6, 30, 0)
            .Set(Hips, 6, 28, 0)
            .Set(Head, -4, -30, 0);
        Emit(out, s, kDir, Blow(s, "punch2", 0.6f, 0.25f, 0.2f, wind, hit, "LeftHand"));
    }
    for (int kick = 0; kick < 2; ++kick) {
        // The kicking (right) leg leaves the ground: angles; the standing leg stays planted.
        Pose base = Ready(s);
        // Only the right foot loses its goal. The wind-up, hit and end poses are all copied from
        // base, so the right leg is posed by angles in each key and the left one stands on its
        // goal throughout.
        base.foot[1] = {};
        base.Set(RUpperLeg, 22, 0, 6).Set(RLowerLeg, 12, 0, 0).Set(RFoot, 5, 0, 0);
        Pose wind = base, hit = base, end = base;
        if (kick == 0) {
            wind.Set(RUpperLeg, -75, 0, 5).Set(RLowerLeg, 110, 0, 0).Set(Chest, -6, 10, 0);
            hit.Set(RUpperLeg, -95, 0, 4)
                .Set(RLowerLeg, 8, 0, 0)
                .Set(RFoot, -20, 0, 0)
                .Set(Chest, -14, 12, 0)
                .Set(Hips, -8, 10, 0);
        } else {
            wind.Set(RUpperLeg, -50, 0, 55)
                .Set(RLowerLeg, 120, 0, 0)
                .Set(Hips, 0, -40, 0)
                .Set(Chest, -8, 30, 0);
            hit.Set(RUpperLeg, -30, 0, 95)
                .Set(RLowerLeg, 10, 0, 0)
                .Set(Hips, 0, -70, -10)
                .Set(Chest, -15, 45, 10)
                .Set(Head, 0, 60, -10);
        }
        hit.Arms(LUpperArm, -30, 0, 45).Arms(LLowerArm, -90, 0, 0);
        hit.hips.y -= 0.02f;
        Keyed k(0.7f, false);
        // The wind-up pose is used twice, so the knee folds again after the kick before the leg
        // comes down, instead of dropping straight from full stretch.
        k.Key(0, base).Key(0.15f, wind).Key(0.3f, hit).Key(0.45f, wind).Key(0.7f, end);
        k.Root(0, {}).Root(0.3f, {{0, 0, 0.12f}, 0}).Root(0.7f, {{0, 0, 0.2f}, 0});
        Emit(out, s, kDir,
             Keys(kick == 0 ? "kick1" : "kick2", 0.7f, false, k, 30,
                  {Cue(0.3f, "OnStrike", std::string("RightFoot"))}));
    }
    {
        // Star throw: the right arm cocks back across the body and whips forward flat.
        Pose a = Ready(s), b = Ready(s), c = Ready(s);
        // The chest and hips turn from -40 degrees in the wind-up to 50 at 0.3 s. The OnRelease
        // cue falls on that second key, so the star leaves the hand when the arm is straight.
        b.Set(RUpperArm, -80, -60, 40).Set(RLowerArm, -140, 0, 0).Set(Chest, 4, -30, 0).Set(Hips, 4, -10, 0);
        c.Set(RUpperArm, -90, 20, 20).Set(RLowerArm, -10, 0, 0).Set(Chest, 6, 25, 0).Set(Hips, 4, 25, 0);
        Keyed k(0.6f, false);
        k.Key(0, a).Key(0.18f, b).Key(0.3f, c).Key(0.6f, Ready(s));
        Emit(out, s, kDir, Keys("throw_star", 0.6f, false, k, 30, {Cue(0.3f, "OnRelease")}));
    }
}

// --- sword and bow
// --------------------------------------------------------------------------------------------

void Armed(Output& out, const Skeleton& s) {
    // Draw: the right hand goes to the hilt over the right shoulder and brings the sword out.
    {
        Pose a = Stand(s), b = Stand(s), c = SwordReady(s);
        b.Set(RUpperArm, -150, 0, 35).Set(RLowerArm, -120, 0, 0).Set(Head, 0, 15, 0);
        Keyed k(0.3f, false);
        // The cue to show the sword falls on the middle key, when the hand is at the hilt, so the
        // sword appears in the grip and not in an empty, moving hand. Holstering plays the same
        // three poses backwards and hides it at that same pose.
        k.Key(0, a).Key(0.15f, b).Key(0.3f, c);
        Emit(out, s, kDir, Keys("sword_draw", 0.3f, false, k, 30, {Cue(0.15f, "OnWeaponShow")}));
        Keyed h(0.3f, false);
        h.Key(0, c).Key(0.15f, b).Key(0.3f, a);
        Emit(out, s, kDir, Keys("sword_holster", 0.3f, false, h, 30, {Cue(0.15f, "OnWeaponHide")}));
    }
    {
        Pose a = Stand(s), b = Stand(s), c = BowReady(s);
        b.Set(LUpperArm, -160, 0, -30).Set(LLowerArm, -120, 0, 0);
        Keyed k(0.3f, false);
        k.Key(0, a).Key(0.15f, b).Key(0.3f, c);
        Emit(out, s, kDir, Keys("bow_draw", 0.3f, false, k, 30, {Cue(0.15f, "OnWeaponShow")}));
        // Putting the bow away takes twice as long as drawing it, so the middle key and its cue
        // move to 0.3 s. Keep the two at one time.
        Keyed h(0.6f, false);
        h.Key(0, c).Key(0.3f, b).Key(0.6f, a);
        Emit(out, s, kDir, Keys("bow_holster", 0.6f, false, h, 30, {Cue(0.3f, "OnWeaponHide")}));
    }
    // Six slashes, 0.5 s each, the blade's impact at 0.2 s.
    struct Slash {
        // Wind and hit angles for the sword arm and chest are whole Euler triples, written
        // straight into the pose below. The rest of the body comes from SwordReady. `lunge` is how
        // far the hero steps forward, in metres.
        const char* name;
        Vec3 windArm, windFore, hitArm, hitFore, windChest, hitChest;
        float lunge;
    };
    const Slash slashes[] = {
        {"slash1", {-90, -60, 60}, {-60, 0, 0}, {-80, 70, 10}, {-10, 0, 0}, {4, -35, 0}, {8, 35, 0}, 0.15f},
        {"slash2", {-80, 60, 10}, {-30, 0, 0}, {-85, -60, 60}, {-15, 0, 0}, {6, 35, 0}, {8, -35, 0}, 0.15f},
        {"slash2_5", {-175, 0, 20}, {-60, 0, 0}, {-60, 0, 15}, {-5, 0, 0}, {-12, 0, 0}, {25, 0, 0}, 0.3f},
        {"slash3", {20, 0, 40}, {-40, 0, 0}, {-150, 30, 30}, {-10, 0, 0}, {10, -20, 0}, {-10, 20, 0}, 0.15f},
        {"slash4", {-120, -70, 70}, {-40, 0, 0}, {-40, 60, 5}, {-20, 0, 0}, {0, -40, 0}, {20, 40, 0}, 0.2f},
        {"slash5", {-60, 0, 15}, {-130, 0, 0}, {-95, 0, 5}, {0, 0, 0}, {0, -15, 0}, {10, 10, 0}, 0.35f},
    };
    for (const Slash& sl : slashes) {
        Pose wind = SwordReady(s), hit = SwordReady(s);
        wind.e[RUpperArm] = sl.windArm;
        wind.e[RLowerArm] = sl.windFore;
        wind.e[Chest] = sl.windChest;
        hit.e[RUpperArm] = sl.hitArm;
        hit.e[RLowerArm] = sl.hitFore;
        hit.e[Chest] = sl.hitChest;
        // The hips follow the chest with 40 % of its yaw: 35 degrees of chest in slash1 gives 14
        // of hips. This replaces the 18 degrees of the ready stance, so a slash with no chest yaw
        // has the hips square.
        hit.Set(Hips, 6, sl.hitChest.y * 0.4f, 0);
        hit.hips.y -= 0.03f;
        Pose a = SwordReady(s), e = SwordReady(s);
        e.foot[0]->ankle.z += sl.lunge;
        e.foot[1]->ankle.z += sl.lunge;
        // At impact the front foot has made the whole step and the back foot half of it; by the
        // end both are moved by the full lunge, matching the root. Without that the hero would
        // finish with his feet behind his body.
        hit.foot[0]->ankle.z += sl.lunge;
        hit.foot[1]->ankle.z += sl.lunge * 0.5f;
        Keyed k(0.5f, false);
        k.Key(0, a).Key(0.1f, wind).Key(0.2f, hit).Key(0.5f, e);
        k.Root(0, {}).Root(0.2f, {{0, 0, sl.lunge * 0.8f}, 0}).Root(0.5f, {{0, 0, sl.lunge}, 0});
        Emit(out, s, kDir, Keys(sl.name, 0.5f, false, k, 30, {Cue(0.2f, "OnStrike", std::string("Sword"))}));
    }
    {
        // Bow shot: nock at 0.2 s, full draw by 0.7 s, release at 1.0 s, recover.
        Pose a = BowReady(s), nock = BowReady(s), draw = BowReady(s), loose = BowReady(s);
        nock.Set(RUpperArm, -170, 0, 20)
            .Set(RLowerArm, -110, 0, 0)
            .Set(LUpperArm, -60, 0, -10)
            .Set(LLowerArm, -30, 0, 0);
        draw.Set(LUpperArm, -88, 25, -5)
            .Set(LLowerArm, -5, 0, 0)
            .Set(RUpperArm, -88, 60, 75)
            .Set(RLowerArm, -150, 0, 0);
        // The body turns side-on, 25 + 50 = 75 degrees to the left, and the head turns 60 back, so
        // he looks along the left arm to the target.
        draw.Set(Chest, 0, -50, 0).Set(Hips, 0, -25, 0).Set(Head, 0, 60, 0);
        // The release starts from the finished draw, so the body and bow arm stay still and the
        // right arm alone moves. It has to be copied after the last change to draw.
        loose = draw;
        loose.Set(RUpperArm, -80, 70, 90).Set(RLowerArm, -60, 0, 0);
        Keyed k(1.3f, false);
        // Keying the draw at 0.7 s and again at 0.98 s holds the aim still. The release cue at 1.0
        // s comes 0.02 s after that hold ends, as the right hand starts to open away.
        k.Key(0, a).Key(0.2f, nock).Key(0.7f, draw).Key(0.98f, draw).Key(1.06f, loose).Key(1.3f, a);
        Emit(out, s, kDir,
             Keys("bow_shoot", 1.3f, false, k, 30, {Cue(0.2f, "OnNock"), Cue(1.0f, "OnRelease")}));
    }
}

// --- walls, hits, deaths, stand-ups
// -------------------------------------------------------------------------------

void Reactions(Output& out, const Skeleton& s) {
    // Wall runs play in place (the code pushes the body along an upright capsule). On a side
    // wall the feet keep the run's cycle but step on the wall face, the trunk leans in and the
    // near hand is laid flat on the wall; running up one, the arms reach for the top.
    for (int w = 0; w < 3; ++w) {
        GaitSpec g = HeroRun();
        g.name = w == 0 ? "wall_run_left" : w == 1 ? "wall_run_right" : "wall_run_up";
        g.cycle = 0.75f;
        g.stance = 0.4f;
        // Runs on each pose after the gait has placed the feet. For the run up the wall it just
        // leans the hips 15 degrees back and lifts the arms; the feet keep the plain run's steps.
        g.upper = [w](Pose& p, float) {
            if (w == 2) {
                p.Add(Hips, -15.0f, 0, 0);
                p.Arms(LUpperArm, -120, 0, 30);
                return;
            }
            // The wall's side (-x on the left) and its face, just past the capsule's edge.
            const float side = w == 0 ? -1.0f : 1.0f, face = 0.36f;
            // Both feet go to the same x, the wall's face at 0.36 to the side, and 0.32 higher,
            // while their z and timing stay the run's. The loop writes through the goals without a
            // test, so it needs a gait that gives both feet one.
            for (auto& foot : p.foot) {
                foot->ankle.x = side * face;
                foot->ankle.y += 0.32f;
                foot->yaw = 0;
            }
            p.hips.x -= side * 0.06f;
            // Euler z rolls the trunk towards -x for positive values.
            p.Add(Hips, 0, 0, -side * 8.0f).Add(Spine, 0, 0, -side * 10.0f).Add(Chest, 0, 0, -side * 12.0f);
            p.Add(Head, 0, 0, side * 14.0f);
            p.hand[w == 0 ? 0 : 1] = Vec3(side * (face + 0.02f), 1.3f, 0.12f);
            // The far arm swings wide for balance.
            p.Add(w == 0 ? RUpperArm : LUpperArm, 0, 0, -side * 35.0f);
        };
        // InPlace stops the root from being written but leaves the gait's speed alone, so the feet
        // still sweep back at 3.5 m/s to match a body that the code pushes.
        Emit(out, s, kDir, InPlace(Gait(s, g)));
    }
    {
        Pose a = Ready(s), b = Ready(s);
        b.Set(Chest, -22, 10, 6).Set(Spine, -8, 0, 0).Set(Head, -25, 15, 0).Lift(-0.05f);
        b.Set(LUpperArm, -70, 0, -40).Set(RUpperArm, -60, 0, 45).Arms(LLowerArm, -100, 0, 0);
        Keyed k(0.5f, false);
        k.Key(0, a).Key(0.12f, b).Key(0.5f, Ready(s));
        k.Root(0, {}).Root(0.15f, {{0, 0, -0.15f}, 0}).Root(0.5f, {{0, 0, -0.2f}, 0});
        Emit(out, s, kDir, Keys("got_hit", 0.5f, false, k, 30));
    }
    {
        Pose a = Ready(s), b = Ready(s);
        b.Set(LUpperArm, -95, 0, -10)
            .Set(LLowerArm, -110, 0, 0)
            .Set(RUpperArm, -95, 0, 10)
            .Set(RLowerArm, -110, 0, 0);
        b.Set(Chest, 8, 0, 0).Set(Head, 10, 0, 0).Lift(-0.06f);
        Keyed k(0.5f, false);
        // The guard is up at 0.1 s and held until 0.35 s by keying the same pose twice. OnBlock
        // fires as the guard comes up, not when the clip begins.
        k.Key(0, a).Key(0.1f, b).Key(0.35f, b).Key(0.5f, Ready(s));
        Emit(out, s, kDir, Keys("defend", 0.5f, false, k, 30, {Cue(0.1f, "OnBlock")}));
    }
    // Deaths: the knees give way over planted feet, the body falls and lies still (the end
    // is held).
    for (int v = 0; v < 2; ++v) {
        const bool back = v == 0;
        Pose down = back ? LieBack(s) : LieFront(s);
        down.hips.z = back ? -0.6f : 0.55f;
        if (!back) down.Arms(LUpperArm, -100, 0, 60);
        // LieBack and LieFront pose the legs by angles and leave no foot goals, but the loop below
        // reads down's ankles. PlantFeet has to supply them, and it has to run after the hips are
        // shifted, since the feet lie where the hips put them.
        down = PlantFeet(s, down);
        Pose a = Stand(s), b = Stand(s), c = down;
        b.hips = {0, back ? 0.7f : 0.6f, back ? -0.12f : 0.12f};
        b.Set(Hips, back ? -20.0f : 25.0f, 0, 0).Set(Chest, back ? -15.0f : 20.0f, 0, 0).Set(Head, -20, 0, 0);
        b.Arms(LUpperArm, back ? -60.0f : -40.0f, 0, 40);
        // At the buckling key the ankles have slid just 15 % of the way to where they will lie, so
        // the feet still look planted while the knees give way.
        for (int side = 0; side < 2; ++side)
            b.foot[static_cast<std::size_t>(side)]->ankle =
                nb::Lerp(b.foot[static_cast<std::size_t>(side)]->ankle,
                         down.foot[static_cast<std::size_t>(side)]->ankle, 0.15f);
        c.hips = {0, 0.35f, back ? -0.5f : 0.45f};
        c.Set(Hips, back ? -60.0f : 65.0f, 0, 0).Arms(LUpperArm, -90, 0, 60);
        Keyed k(1.6f, false);
        // The lying pose is keyed at 1.15 s and again at 1.6 s, so the body is still for the last
        // 0.45 s and the end can be held. The fall cue at 1.1 s comes just before the body is
        // flat.
        k.Key(0, a).Key(back ? 0.35f : 0.3f, b).Key(0.8f, c).Key(1.15f, down).Key(1.6f, down);
        Emit(out, s, kDir, Keys(back ? "death01" : "death02", 1.6f, false, k, 20, {Cue(1.1f, "OnBodyFall")}));
    }
    // Getting up. From the back: sit up, pull the feet in, rise onto them (ending facing the
    // feet). From the front: push up, knees under, rise (ending facing the head).
    auto standFromBack = [&s](float length) {
        const float ah = s.ankleHeight();
        Pose lie = LieBack(s);
        // The lying legs get foot goals, toes up at pitch -80, because the later keys stand on
        // goals. With goals in all four poses the feet are drawn in along the ground from 0.9 to
        // 0.45.
        lie.foot[0] = FootGoal{{-0.1f, 0.06f, 0.9f}, 0, -80};
        lie.foot[1] = FootGoal{{0.1f, 0.06f, 0.9f}, 0, -80};
        Pose sit = lie;
        sit.hips = {0, 0.14f, 0.05f};
        sit.Set(Hips, -25, 0, 0).Set(Chest, 20, 0, 0).Set(Head, 10, 0, 0).Arms(LUpperArm, -20, 0, 30);
        sit.foot[0] = FootGoal{{-0.12f, ah, 0.45f}, -5, 0};
        sit.foot[1] = FootGoal{{0.12f, ah, 0.45f}, 5, 0};
        Pose crouch = sit;
        crouch.hips = {0, 0.42f, 0.25f};
        crouch.Set(Hips, 55, 0, 0)
            .Set(Spine, 20, 0, 0)
            .Set(Chest, 10, 0, 0)
            .Set(Head, -40, 0, 0)
            .Arms(LUpperArm, -50, 0, 20);
        Pose up = Stand(s);
        up.foot[0]->ankle.z = up.foot[1]->ankle.z = 0.45f;
        Keyed k(length, false);
        // Times are shares of the length: getting up in 2 s sits at 0.6 s and crouches at 1.2 s,
        // while "realive" in 2.5 s does so at 0.75 s and 1.5 s.
        k.Key(0, lie).Key(length * 0.3f, sit).Key(length * 0.6f, crouch).Key(length, up);
        // The root ends at 0.45, exactly where the feet were pulled in to, and the hips ride with
        // it. So the last pose stands upright over its feet; change one 0.45 and the other must
        // follow.
        k.Root(0, {}).Root(length * 0.55f, {{0, 0, 0.2f}, 0}).Root(length, {{0, 0, 0.45f}, 0});
        return k;
    };
    Emit(out, s, kDir, Keys("standup0", 2.0f, false, standFromBack(2.0f), 20));
    Emit(out, s, kDir, Keys("realive", 2.5f, false, standFromBack(2.5f), 20));
    {
        const float ah = s.ankleHeight();
        Pose lie = LieFront(s);
        lie.foot[0] = FootGoal{{-0.1f, 0.05f, -0.88f}, 0, 80};
        lie.foot[1] = FootGoal{{0.1f, 0.05f, -0.88f}, 0, 80};
        lie.hand[0] = Vec3(-0.28f, 0.05f, 0.5f);
        lie.hand[1] = Vec3(0.28f, 0.05f, 0.5f);
        // Each pose here is a copy of the one before, so an angle that isn't set again carries on:
        // the head stays bent 25 degrees back from lying through pushing and is reset in the
        // kneel. Changing an early pose therefore changes the later ones.
        Pose push = lie;
        push.hips = {0, 0.35f, -0.1f};
        push.Set(Hips, 70, 0, 0).Set(Chest, 5, 0, 0);
        push.hand[0] = Vec3(-0.28f, 0.05f, 0.35f);
        push.hand[1] = Vec3(0.28f, 0.05f, 0.35f);
        push.foot[0] = FootGoal{{-0.12f, 0.06f, -0.55f}, 0, 70};
        push.foot[1] = FootGoal{{0.12f, 0.06f, -0.55f}, 0, 70};
        Pose kneel = push;
        kneel.hips = {0, 0.55f, -0.2f};
        kneel.Set(Hips, 30, 0, 0).Set(Chest, 10, 0, 0).Set(Head, -10, 0, 0);
        kneel.foot[0] = FootGoal{{-0.13f, ah, -0.05f}, -5, 0};
        kneel.foot[1] = FootGoal{{0.13f, ah, -0.25f}, 5, 20};
        kneel.hand[0] = Vec3(-0.25f, 0.55f, 0.25f);
        kneel.hand[1] = Vec3(0.25f, 0.55f, 0.25f);
        Pose up = Stand(s);
        // Standing hands get goals beside the thighs so that all four keys have hand goals, and
        // the hands travel from floor to knee to side without switching to arm angles on the way.
        up.hand[0] = Vec3(-0.22f, 0.8f, 0.02f);
        up.hand[1] = Vec3(0.22f, 0.8f, 0.02f);
        // This clip has no root keys, so the hips and both feet move back by the same 0.12 to keep
        // the body over its feet.
        up.hips.z = -0.12f;
        up.foot[0]->ankle.z = up.foot[1]->ankle.z = -0.12f;
        Keyed k(2.0f, false);
        k.Key(0, lie).Key(0.6f, push).Key(1.2f, kneel).Key(2.0f, up);
        Emit(out, s, kDir, Keys("standup1", 2.0f, false, k, 20));
    }
    // Evasion rolls (dormant in this game): a dive roll and three quick dodges.
    {
        Keyed k(0.8f, false);
        Pose a = FreeLegs(Crouched(s, 0.2f), -60, 90, -60, 90);
        k.Key(0, FreeLegs(Stand(s), 0, 5, 0, 5));
        // The hips pitch through 90, 180, 270 and 360 degrees at 0.2, 0.35, 0.5 and 0.65 s, an
        // even turn that ends upright. The root moves on until 0.8 s.
        for (int i = 1; i <= 4; ++i) {
            Pose p = a;
            p.hips = {0, 0.45f, 0};
            p.Set(Hips, 90.0f * static_cast<float>(i), 0, 0).Set(Chest, 30, 0, 0).Set(Head, 40, 0, 0);
            p.Arms(LUpperArm, -90, 0, 20).Arms(LLowerArm, -60, 0, 0);
            // The last step is rebuilt as a low crouch, and its pitch is then set to 360 in place
            // of the crouch's own. The angle has to finish the count upwards; a small value here
            // could unwind the roll.
            if (i == 4) p = FreeLegs(Crouched(s, 0.15f), -40, 70, -40, 70), p.Set(Hips, 360, 0, 0);
            k.Key(0.15f * static_cast<float>(i) + 0.05f, p);
        }
        k.Root(0, {}).Root(0.8f, {{0, 0, 2.5f}, 0});
        Emit(out, s, kDir, Keys("evade_fwd", 0.8f, false, k, 30));
    }
    struct Dodge {
        const char* name;
        Vec3 move;
        Vec3 lean;
    };
    for (const Dodge& d :
         {Dodge{"evade_back", {0, 0, -2.0f}, {-20, 0, 0}}, Dodge{"evade_left", {-2.0f, 0, 0}, {0, 0, 25}},
          Dodge{"evade_right", {2.0f, 0, 0}, {0, 0, -25}}}) {
        Pose a = FreeLegs(Stand(s), 0, 5, 0, 5), b = FreeLegs(Crouched(s, 0.2f), -50, 80, -30, 60);
        // The lean is added to the 12 degrees of pitch the crouch already has, so evade_back ends
        // up leaning 8 degrees back, not 20. The side dodges keep the forward pitch and add a
        // roll.
        b.e[Hips] += d.lean;
        b.Arms(LUpperArm, -60, 0, 40);
        Keyed k(0.8f, false);
        k.Key(0, a).Key(0.35f, b).Key(0.8f, a);
        k.Root(0, {}).Root(0.6f, {d.move * 0.9f, 0}).Root(0.8f, {d.move, 0});
        Emit(out, s, kDir, Keys(d.name, 0.8f, false, k, 30));
    }
    // Dances, lever and button (dormant).
    for (int i = 1; i <= 3; ++i) {
        // One formula gives three dances: the number scales the arm movement, the second alone
        // sways the hips sideways and the third twists the chest fully. Keys fall at 0, 0.5, 1 and
        // 1.5 s with w switching sign, and the loop supplies the step back to the first.
        Keyed k(2.0f, true);
        const float f = static_cast<float>(i);
        for (int j = 0; j < 4; ++j) {
            Pose p = Stand(s, 0.14f);
            const float w = j % 2 == 0 ? 1.0f : -1.0f;
            p.hips.y -= 0.04f * (1 + w) * 0.5f;
            p.hips.x = 0.05f * w * (i == 2 ? 1.0f : 0.0f);
            p.Set(LUpperArm, -90 - 40 * w * f / 3, 0, -40 - 30 * f * 0.3f)
                .Set(RUpperArm, -90 + 40 * w * f / 3, 0, 40 + 9 * f);
            p.Arms(LLowerArm, -40 - 20 * w, 0, 0)
                .Set(Chest, 0, 15 * w * (i == 3 ? 1.0f : 0.4f), 8 * w)
                .Set(Head, 0, -10 * w, 0);
            k.Key(0.5f * static_cast<float>(j), p);
        }
        Emit(out, s, kDir, Keys("dance" + std::to_string(i), 2.0f, true, k, 15));
    }
    for (int push = 0; push < 2; ++push) {
        Pose a = Stand(s), b = Stand(s);
        if (push == 0) {
            b.hand[0] = Vec3(-0.1f, 1.45f, 0.45f);
            b.hand[1] = Vec3(0.1f, 1.45f, 0.45f);
            a.hand = b.hand;
            a.hand[0] = Vec3(-0.1f, 1.75f, 0.4f);
            a.hand[1] = Vec3(0.1f, 1.75f, 0.4f);
            b.Lift(-0.1f).Set(Chest, 15, 0, 0);
        } else {
            a.hand[0] = Vec3(-0.15f, 1.15f, 0.2f);
            a.hand[1] = Vec3(0.15f, 1.15f, 0.2f);
            b.hand[0] = Vec3(-0.15f, 1.25f, 0.6f);
            b.hand[1] = Vec3(0.15f, 1.25f, 0.6f);
            b.Set(Chest, 10, 0, 0).Set(Hips, 8, 0, 0);
        }
        // The start pose gets hand goals at the sides because the other two poses have them, so
        // the hands move on goals all the way. OnAction fires at 0.7 s, when the hands reach the
        // end of the pull or push.
        Pose start = Stand(s);
        start.hand = {Vec3(-0.25f, 0.75f, 0.05f), Vec3(0.25f, 0.75f, 0.05f)};
        Keyed k(1.2f, false);
        k.Key(0, start).Key(0.3f, a).Key(0.7f, b).Key(1.2f, start);
        Emit(out, s, kDir, Keys(push == 0 ? "pull" : "push", 1.2f, false, k, 20, {Cue(0.7f, "OnAction")}));
    }
}

// --- climbing (in place: the code moves the body)
// ------------------------------------------------------------

void Climbing(Output& out, const Skeleton& s) {
    Emit(out, s, kDir, Idle("climb_idle", Stand(s), 1.0f));
    {
        // Ends in the same 0.2 crouch that the climb_up clips begin from, with the arms back and
        // the head up towards the ledge.
        Pose a = Stand(s), b = Crouched(s, 0.2f);
        b.Arms(LUpperArm, 20, 0, 15).Set(Head, -30, 0, 0);
        Keyed k(0.3f, false);
        k.Key(0, a).Key(0.3f, b);
        Emit(out, s, kDir, Keys("pre_climb", 0.3f, false, k, 30));
        Pose c = Crouched(s, 0.3f);
        c.Set(Head, 35, 0, 0).Arms(LUpperArm, -30, 0, 25);
        Keyed d(0.3f, false);
        d.Key(0, a).Key(0.3f, c);
        Emit(out, s, kDir, Keys("pre_climb_down", 0.3f, false, d, 30));
    }
    // Up onto a ledge: arms reach up while the legs tuck, ending in the hang.
    for (int v = 0; v < 3; ++v) {
        Pose start = FreeLegs(Crouched(s, 0.2f), -50, 90, -50, 90);
        start.foot = {};
        // The three variants differ a little: the left thigh rises to 30, 40 or 50 degrees, the
        // left arm eases from -170 to -150, and in the second the right arm reaches lower.
        Pose reach = FreeLegs(Stand(s), -30 - 10.0f * static_cast<float>(v), 50, -10, 30);
        reach.Set(LUpperArm, -170 + 10.0f * static_cast<float>(v), 0, -15)
            .Set(RUpperArm, v == 1 ? -120.0f : -170.0f, 0, 15);
        reach.Arms(LLowerArm, -10, 0, 0).Set(Head, -30, 0, 0);
        Pose end = Hang(s);
        // The start and reach poses have no hand goals, so the hang drops its own and raises the
        // arms by angles instead. The whole clip then runs on one method and the arms don't snap
        // at the last key.
        end.hand = {};
        end.Set(LUpperArm, -165, 0, -12).Set(RUpperArm, -165, 0, 12).Arms(LLowerArm, -12, 0, 0);
        Keyed k(0.8f, false);
        k.Key(0, start).Key(0.35f, reach).Key(0.8f, end);
        Emit(out, s, kDir, Keys("climb_up" + std::to_string(v), 0.8f, false, k, 30));
    }
    // The hang with its arms posed by angles, for clips whose other keys have no hand goals, such
    // as the climbs down, the pull-up and the jump off. Clips that stay on the ledge use Hang
    // itself, where the goals hold the grip.
    auto hangFk = [&s](float sway) {
        Pose p = Hang(s);
        p.hand = {};
        p.Set(LUpperArm, -165, 0, -12).Set(RUpperArm, -165, 0, 12).Arms(LLowerArm, -12, 0, 0);
        p.Add(Hips, sway, 0, 0);
        return p;
    };
    {
        Pose start = FreeLegs(Stand(s), -20, 30, -10, 20);
        Pose reach = FreeLegs(Stand(s), -35, 60, -20, 40);
        reach.Set(LUpperArm, -160, 0, -20).Set(RUpperArm, -160, 0, 20);
        Keyed k(0.6f, false);
        k.Key(0, start).Key(0.25f, reach).Key(0.6f, hangFk(0));
        Emit(out, s, kDir, Keys("climb_up_short", 0.6f, false, k, 30));
        // Down from the top: from standing, lower into the hang.
        Pose top = FreeLegs(Crouched(s, 0.35f), -80, 110, -80, 110);
        top.Set(Head, 40, 0, 0).Arms(LUpperArm, -40, 0, 20);
        Pose mid = FreeLegs(Stand(s), -50, 70, -40, 60);
        mid.Set(LUpperArm, -120, 0, -20).Set(RUpperArm, -120, 0, 20).Set(Chest, 20, 0, 0);
        Keyed d(0.8f, false);
        d.Key(0, top).Key(0.4f, mid).Key(0.8f, hangFk(0));
        Emit(out, s, kDir, Keys("climb_down", 0.8f, false, d, 30));
        Keyed ds(0.6f, false);
        ds.Key(0, top).Key(0.3f, mid).Key(0.6f, hangFk(0));
        Emit(out, s, kDir, Keys("climb_down_short", 0.6f, false, ds, 30));
    }
    {
        Keyed k(2.0f, true);
        Pose a = Hang(s), b = Hang(s);
        // The hips rock 3 degrees each way, and since both poses keep Hang's hand goals the hands
        // stay fixed and the body swings from them.
        a.Add(Hips, 3, 0, 0).Add(LUpperLeg, -4, 0, 0);
        b.Add(Hips, -3, 0, 0).Add(RUpperLeg, -4, 0, 0);
        k.Key(0, a).Key(1.0f, b);
        Emit(out, s, kDir, Keys("hang", 2.0f, true, k, 15));
    }
    // Shimmy: the body moves fast in one half of the cycle and slowly in the other (the code
    // reads the phase); the hands stay on the ledge except while they reach.
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 1;
        ClipSpec c;
        c.name = right ? "shimmy_right" : "shimmy_left";
        c.length = 1.0f;
        c.loop = true;
        const Skeleton sk = s;
        c.pose = [sk, right](float t) {
            const float sign = right ? 1.0f : -1.0f;
            // Body travel along the ledge (character x), as the code moves it.
            auto body = [&](float u) {
                // The body travels 0.45 in the fast half and 0.15 in the slow half, 0.6 in all.
                // The right shimmy is fast first, the left one slow first. If these speeds change,
                // the 0.6 that the hands reach must change with them, or the hands drift from
                // cycle to cycle.
                return right ? (u < 0.5f ? 0.9f * u : 0.45f + 0.3f * (u - 0.5f))
                             : -(u < 0.5f ? 0.3f * u : 0.15f + 0.9f * (u - 0.5f));
            };
            // The clamp holds a hand still outside its own half: before its start the ease is 0,
            // after its end 1.
            auto ease = [](float u) { return 0.5f - 0.5f * std::cos(kPi * std::clamp(u, 0.0f, 1.0f)); };
            // Leading hand moves during the fast half, trailing hand during the slow one.
            const float leadStart = right ? 0.0f : 0.5f, trailStart = right ? 0.5f : 0.0f;
            const float lead = 0.6f * ease((t - leadStart) / 0.5f);
            const float trail = 0.6f * ease((t - trailStart) / 0.5f);
            const float b = body(t);
            Pose p = Hang(sk);
            const int leadHand = right ? 1 : 0, trailHand = right ? 0 : 1;
            const float lift = [&] {
                const float u = (t - leadStart) / 0.5f;
                return u > 0 && u < 1 ? 0.06f * std::sin(kPi * u) : 0.0f;
            }();
            // The clip has no root motion, so the body's travel is taken off the hands to keep
            // them still on the ledge. Going right, the leading hand is at 0.22, then 0.22 + 0.6 -
            // 0.45 = 0.37 at half time, then 0.22 again; the trailing one goes from -0.22 to -0.67
            // and back. Both end where they began, which closes the loop.
            p.hand[static_cast<std::size_t>(leadHand)] =
                Vec3(sign * 0.22f + sign * lead - b, 2.1f + lift, 0.2f);
            p.hand[static_cast<std::size_t>(trailHand)] = Vec3(-sign * 0.22f + sign * trail - b, 2.1f, 0.2f);
            p.Add(Hips, 0, 0, -sign * 4 * std::sin(2 * kPi * t));
            p.Set(LUpperLeg, -10 - 6 * std::sin(2 * kPi * t), 0, -3 - sign * 5)
                .Set(RUpperLeg, -6 + 6 * std::sin(2 * kPi * t), 0, 3 + sign * 5);
            return p;
        };
        Emit(out, s, kDir, c);
    }
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        Keyed k(1.2f, true);
        Pose a = Hang(s);
        // The hand on the side where the ledge ends reaches out to 0.3 instead of 0.22. The body
        // rolls a little more in the second key while the head looks round from 45 to 60 degrees.
        a.hand[side == 0 ? 0u : 1u] = Vec3(sign * 0.3f, 2.1f, 0.2f);
        a.Add(Hips, 0, 0, -sign * 8).Set(Head, -10, sign * 45, 0);
        Pose b = a;
        b.Add(Hips, 0, 0, -sign * 4).Set(Head, -5, sign * 60, 0);
        k.Key(0, a).Key(0.6f, b);
        Emit(out, s, kDir, Keys(side == 0 ? "hang_end_left" : "hang_end_right", 1.2f, true, k, 15));
        Keyed c(0.5f, false);
        Pose start = Hang(s), mid = Hang(s), end = Hang(s);
        mid.hand[0] = Vec3(sign * 0.05f, 2.12f, 0.3f);
        mid.hand[1] = Vec3(sign * 0.35f, 2.12f, 0.1f);
        mid.Add(Hips, 0, sign * 30, 0).Add(Chest, 0, sign * 15, 0);
        c.Key(0, start).Key(0.25f, mid).Key(0.5f, end);
        Emit(out, s, kDir, Keys(side == 0 ? "corner_left" : "corner_right", 0.5f, false, c, 30));
    }
    {
        Keyed k(0.8f, false);
        Pose a = Hang(s), b = Hang(s), c = Hang(s);
        b = FreeLegs(b, -60, 30, -55, 25);
        b.hand = a.hand;
        b.Add(Hips, -15, 0, 0);
        c = FreeLegs(c, 25, 15, 20, 20);
        c.hand = a.hand;
        c.Add(Hips, 10, 0, 0);
        // The legs swing forward under the overhang, then back, and the clip ends in the pose it
        // began with, so it can return to the hang. The three poses share their hand goals, so the
        // grip stays put.
        k.Key(0, a).Key(0.25f, b).Key(0.55f, c).Key(0.8f, a);
        Emit(out, s, kDir, Keys("overhang_swing", 0.8f, false, k, 30));
    }
    {
        // Pull-up: pull, press over the edge, knee up, stand (the code lifts and carries him).
        Pose hang = hangFk(0);
        Pose pull = FreeLegs(Stand(s), -20, 40, -10, 30);
        pull.Set(LUpperArm, -120, 0, -30)
            .Set(RUpperArm, -120, 0, 30)
            .Arms(LLowerArm, -120, 0, 0)
            .Set(Chest, 10, 0, 0);
        Pose press = FreeLegs(Stand(s), -70, 100, -10, 30);
        press.Set(LUpperArm, 10, 0, -15)
            .Set(RUpperArm, 10, 0, 15)
            .Arms(LLowerArm, -5, 0, 0)
            .Set(Chest, 35, 0, 0)
            .Set(Hips, 25, 0, 0);
        Pose stand = FreeLegs(Stand(s), 0, 5, 0, 5);
        Keyed k(1.2f, false);
        // All four poses use arm and leg angles without goals, because the body is lifted by code
        // and a hand fixed relative to the body would not stay on the ledge anyway.
        k.Key(0, hang).Key(0.35f, pull).Key(0.65f, press).Key(1.2f, stand);
        Emit(out, s, kDir, Keys("pull_up", 1.2f, false, k, 20));
    }
    // Wall face: hands and feet alternate up (or down) the wall 0.25 ahead.
    for (int dir = -1; dir <= 1; ++dir) {
        const char* name = dir > 0 ? "wall_climb_up" : dir < 0 ? "wall_climb_down" : "wall_climb_idle";
        Keyed k(0.8f, true);
        for (int j = 0; j < 2; ++j) {
            // The hands sit at 2.1 and 1.8 and swap at the second key; the foot opposite the high
            // hand is the high one, 0.5 against 0.2. The idle uses 15 % of that, a shift of about
            // 0.02. The sign of dir picks the name alone, so up and down share their poses and the
            // code decides which way the body goes.
            const float w = (j == 0 ? 1.0f : -1.0f) * (dir == 0 ? 0.15f : 1.0f);
            Pose p;
            p.hips = {0, s.hipsHeight() - 0.05f, -0.05f};
            p.Set(Hips, -6, 0, 0).Set(Chest, -4, 0, 0).Set(Head, -25, 0, 0);
            p.hand[0] = Vec3(-0.22f, 1.95f + 0.15f * w, 0.25f);
            p.hand[1] = Vec3(0.22f, 1.95f - 0.15f * w, 0.25f);
            p.foot[0] = FootGoal{{-0.12f, 0.35f - 0.15f * w, 0.22f}, 0, 20};
            p.foot[1] = FootGoal{{0.12f, 0.35f + 0.15f * w, 0.22f}, 0, 20};
            k.Key(0.4f * static_cast<float>(j), p);
        }
        Emit(out, s, kDir, Keys(name, 0.8f, true, k, 20));
    }
    {
        Pose a = hangFk(0);
        Pose b = FreeLegs(Stand(s), -70, 100, -70, 100);
        b.Set(LUpperArm, -150, 0, -30).Set(RUpperArm, -150, 0, 30).Set(Chest, -10, 0, 0);
        Pose c = FreeLegs(Stand(s), 10, 10, 5, 10);
        c.Set(LUpperArm, -60, 0, -60).Set(RUpperArm, -60, 0, 60).Set(Chest, -20, 0, 0).Set(Head, -20, 0, 0);
        Keyed k(0.5f, false);
        k.Key(0, a).Key(0.2f, b).Key(0.5f, c);
        Emit(out, s, kDir, Keys("jump_off", 0.5f, false, k, 30));
    }
}

// --- water and air (in place: the code moves the body)
// ---------------------------------------------------------

void WaterAndAir(Output& out, const Skeleton& s) {
    {
        Keyed k(1.6f, true);
        for (int j = 0; j < 2; ++j) {
            const float w = j == 0 ? 1.0f : -1.0f;
            // The legs pedal in turn: the thighs are at -40 and -10 degrees in the first key and
            // swap in the second, while both arms open and close together.
            Pose p = FreeLegs(Stand(s), -25 - 15 * w, 50 + 20 * w, -25 + 15 * w, 50 - 20 * w);
            p.hips.y = s.hipsHeight() + 0.05f;
            p.Set(LUpperArm, -30, 0, -55 - 15 * w)
                .Set(RUpperArm, -30, 0, 55 + 15 * w)
                .Arms(LLowerArm, -30, 0, 0);
            p.Set(Head, -10, 0, 0);
            k.Key(0.8f * static_cast<float>(j), p);
        }
        Emit(out, s, kDir, Keys("tread", 1.6f, true, k, 15));
    }
    // Strokes: the body lies along the surface, back and head just out of the water (the code
    // holds the feet 1.6 below it, so the hips ride at about that height).
    struct Stroke {
        const char* name;
        float pitch, roll;
    };
    for (const Stroke& st : {Stroke{"swim_fwd", 80, 0}, Stroke{"swim_back", -80, 0},
                             Stroke{"swim_left", 80, 50}, Stroke{"swim_right", 80, -50}}) {
        Keyed k(1.2f, true);
        for (int j = 0; j < 4; ++j) {
            // Four keys a quarter cycle apart. The left arm goes through -90, -180, -90 and 0
            // degrees, the right arm through -90, 0, -90 and -180, so one is stretched ahead as
            // the other is down by the side. The head turns 25 degrees to either side in the keys
            // between.
            const float ph = kPi * 0.5f * static_cast<float>(j);
            const float a = std::sin(ph), b = std::cos(ph);
            Pose p = FreeLegs(Stand(s), -10 + 15 * a, 15, -10 - 15 * a, 15);
            p.hips = {0, 1.62f, 0};
            p.Set(Hips, st.pitch, 0, st.roll + 8 * a).Set(Head, st.pitch > 0 ? -50.0f : 30.0f, 25 * b, 0);
            p.Set(LUpperArm, -180 * (0.5f + 0.5f * a), 0, -20)
                .Set(RUpperArm, -180 * (0.5f - 0.5f * a), 0, 20);
            p.Arms(LLowerArm, -20, 0, 0);
            k.Key(0.3f * static_cast<float>(j), p);
        }
        Emit(out, s, kDir, Keys(st.name, 1.2f, true, k, 20));
    }
    {
        Keyed k(1.4f, true);
        Pose glide = FreeLegs(Stand(s), 0, 5, 0, 5);
        glide.hips = {0, 1.0f, 0};
        glide.Set(Hips, 85, 0, 0).Set(Head, -40, 0, 0).Set(LUpperArm, -175, 0, -8).Set(RUpperArm, -175, 0, 8);
        // Sweep is built from glide, so it keeps the hips' height and pitch. FreeLegs brings the
        // thighs together, which is why they are set again on the next line to spread by 35
        // degrees.
        Pose sweep = FreeLegs(glide, -60, 110, -60, 110);
        sweep.Set(LUpperLeg, -60, 0, -35).Set(RUpperLeg, -60, 0, 35);
        sweep.Set(LUpperArm, -30, 0, -80).Set(RUpperArm, -30, 0, 80).Arms(LLowerArm, -60, 0, 0);
        // The glide is keyed at 0 and again at 0.9 s, so after the kick the body stays stretched
        // out for the last 0.5 s of the loop before the next stroke.
        k.Key(0, glide).Key(0.5f, sweep).Key(0.9f, glide);
        Emit(out, s, kDir, Keys("dive", 1.4f, true, k, 20));
    }
    {
        Keyed k(2.0f, true);
        Pose a = FreeLegs(Stand(s), -15, 30, -5, 15), b = FreeLegs(Stand(s), -10, 25, -10, 25);
        a.Set(LUpperArm, -10, 0, -35).Set(RUpperArm, -10, 0, 35);
        b.Set(LUpperArm, -15, 0, -30).Set(RUpperArm, -15, 0, 30).Lift(0.03f);
        k.Key(0, a).Key(1.0f, b);
        Emit(out, s, kDir, Keys("fly_hover", 2.0f, true, k, 15));
    }
    struct Flight {
        const char* name;
        float pitch, roll;
    };
    for (const Flight& f : {Flight{"fly_fwd", 75, 0}, Flight{"fly_back", -20, 0}, Flight{"fly_left", 40, 30},
                            Flight{"fly_right", 40, -30}}) {
        Keyed k(1.0f, true);
        Pose a = FreeLegs(Stand(s), 0, 8, 0, 12), b = FreeLegs(Stand(s), 0, 12, 0, 8);
        for (Pose* p : {&a, &b}) {
            p->hips = {0, 1.1f, 0};
            // The head takes back 70 % of the body's pitch: flying forward at 75 it bends 52.5
            // back to see ahead, and flying backward at -20 it bends 14 down.
            p->Set(Hips, f.pitch, 0, f.roll).Set(Head, -f.pitch * 0.7f, 0, 0);
            p->Set(RUpperArm, -170, 0, 10).Set(LUpperArm, 0, 0, -20).Set(RLowerArm, -5, 0, 0);
        }
        b.Add(Hips, 0, 0, 3);
        k.Key(0, a).Key(0.5f, b);
        Emit(out, s, kDir, Keys(f.name, 1.0f, true, k, 15));
    }
}

}  // namespace

// Fields not set here keep the defaults in GaitSpec. Changing the speed also changes the walking
// leap, since HeroLeaps reads it from here.
GaitSpec HeroWalk() {
    GaitSpec g;
    g.name = "walk_fwd";
    g.speed = 1.4f;
    g.cycle = 1.0f;
    g.stance = 0.6f;
    return g;
}

// The base for much more than its own clip: the sprint, the forward runs with sword and bow, the
// wall runs, the running leap's speed and the running landing all start from it. A change here
// shows in all of those.
GaitSpec HeroRun() {
    GaitSpec g;
    g.name = "run_fwd";
    g.speed = 3.5f;
    g.cycle = 0.7f;
    // While a foot is down the body passes over it by speed times cycle times stance: 3.5 * 0.7 *
    // 0.36 = 0.88 m. That distance has to stay within the reach of the legs, so a faster gait
    // needs a shorter stance or cycle.
    g.stance = 0.36f;
    g.lift = 0.15f;
    g.kick = 0.16f;
    g.strikeUp = 4;
    g.toeOff = 35;
    g.lean = 9;
    g.armSwing = 40;
    g.elbow = 80;
    g.elbowSwing = 10;
    g.bob = 0.03f;
    g.runBob = true;
    g.pelvisYaw = 9;
    g.chestYaw = 14;
    g.sway = 0.012f;
    return g;
}

GaitSpec HeroSprint() {
    GaitSpec g = HeroRun();
    g.name = "sprint_fwd";
    g.speed = 5.65f;
    g.cycle = 0.62f;
    // With the run's stance of 0.36 the planted foot would have to cover 5.65 * 0.62 * 0.36 = 1.26
    // m; at 0.28 it is 0.98 m. At least 44 % of the cycle is flight.
    g.stance = 0.28f;
    g.lift = 0.2f;
    g.kick = 0.25f;
    g.lean = 15;
    g.armSwing = 55;
    g.elbow = 85;
    g.bob = 0.035f;
    return g;
}

std::vector<LeapSpec> HeroLeaps() {
    // The speeds are read from the gaits, so a leap leaves the ground at the pace the hero was
    // running and stays in step when a gait is retuned.
    return {{"walk", HeroWalk().speed, 0.2f},
            {"run", HeroRun().speed, 0.65f},
            {"sprint", HeroSprint().speed, 1.0f}};
}

void Emit(Output& out, const Skeleton& s, const std::string& dir, const ClipSpec& spec) {
    out.Clip(dir + "/" + spec.name + ".json", BuildClip(s, spec));
}

ClipSpec Keys(const std::string& name, float length, bool loop, const Keyed& k, float fps,
              std::vector<nb::AnimationEvent> events) {
    ClipSpec c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.fps = fps;
    // The keys are copied into the lambdas, so the clip stays valid after the caller's Keyed is
    // gone; callers declare theirs in short local blocks.
    c.pose = [k](float t) { return k.At(t); };
    // The root function is set just when the keys hold a root path. Otherwise it stays empty,
    // which marks a clip without root motion, and Ahead can still give it one afterwards.
    if (k.HasRoot()) c.root = [k](float t) { return k.RootAt(t); };
    c.events = std::move(events);
    return c;
}

ClipSpec InPlace(ClipSpec spec) {
    // The root function and its speed stay in the spec; turning off the flag alone keeps the feet
    // moving as they do for a travelling body.
    spec.writeRoot = false;
    return spec;
}

// Each group needs only the skeleton and writes its own clips; none uses what another has
// produced, so a new group can be added anywhere in the list as long as its clip names are new.
void HeroClips(Output& out, const Skeleton& s) {
    Locomotion(out, s);
    WeaponStances(out, s);
    Airborne(out, s);
    Unarmed(out, s);
    Armed(out, s);
    Reactions(out, s);
    Climbing(out, s);
    WaterAndAir(out, s);
}

}  // namespace gen
