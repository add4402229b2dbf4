// Clip-player clips of guards, civilians, the priest and the cheering bystanders. They play
// in place: the navigation agent moves these characters, at the speeds the walks are made for.
#include <cmath>

#include "clips.h"

namespace gen {

namespace {

constexpr float kPi = 3.14159265f;

// Drops both foot goals so that the given angles take effect; while a goal is set, Solve
// overwrites the leg rotations. A negative thigh pitch swings the leg forward, a positive knee
// pitch folds the shin back, and the 3 degree rolls splay the legs outward.
Pose FreeLegs(Pose p, float lThigh, float lKnee, float rThigh, float rKnee) {
    p.foot = {};
    p.Set(LUpperLeg, lThigh, 0, -3)
        .Set(LLowerLeg, lKnee, 0, 0)
        .Set(RUpperLeg, rThigh, 0, 3)
        .Set(RLowerLeg, rKnee, 0, 0);
    p.Set(LFoot, 10, 0, 0).Set(RFoot, 10, 0, 0);
    return p;
}

// Runs from a = -1 to a = 1, over which the hips rise 8 mm in total. The head pitches against the
// chest to keep the gaze nearly level, and feet with goals stay where they are because the knees
// absorb the movement.
Pose Breathe(Pose p, float a) {
    p.hips.y += 0.004f * a;
    p.Add(Chest, -1.5f * a, 0, 0).Add(Head, 1.0f * a, 0, 0).Add(LUpperArm, 0, 0, -a).Add(RUpperArm, 0, 0, a);
    return p;
}

// Two keys are enough for a loop: Interp repeats the first one a length later. With length 2 the
// keys lie at 0 and 1 s, and the second half leads back to the first pose.
ClipSpec Idle(const std::string& name, const Pose& base, float length) {
    Keyed k(length, true);
    k.Key(0, Breathe(base, -1)).Key(length * 0.5f, Breathe(base, 1));
    return Keys(name, length, true, k, 12);
}

/// Guard's fighting-ready stance: left foot forward, hands up.
Pose GuardReady(const Skeleton& s) {
    Pose p = Stand(s, 0.12f);
    // Only the hips drop; the foot goals stay at ankle height, so the solver bends the knees to
    // make up the 6 cm.
    p.hips.y -= 0.06f;
    p.foot[0] = FootGoal{{-0.14f, s.ankleHeight(), 0.16f}, -15, 0};
    p.foot[1] = FootGoal{{0.14f, s.ankleHeight(), -0.16f}, 28, 0};
    // The yaws 15 + 5 - 20 add up to zero, so the face points ahead while the trunk stands turned.
    p.Set(Hips, 4, 15, 0).Set(Chest, 4, 5, 0).Set(Head, -5, -20, 0);
    p.Set(LUpperArm, -45, 0, -25)
        .Set(LLowerArm, -100, 0, 0)
        .Set(RUpperArm, -30, 0, 25)
        .Set(RLowerArm, -95, 0, 0);
    return p;
}

/// Five falls to the ground within 1.2 s; the last key is held.
void Deaths(Output& out, const Skeleton& s, const std::string& dir) {
    // One row per fall. The sign of hipsPitch decides the ending: negative lies on the back,
    // positive on the face. restHips is where the hips come to rest, before the small lift added
    // below.
    struct Fall {
        float hipsPitch, hipsYaw, hipsRoll;
        Vec3 restHips;
        float armUp;
    };
    const Fall falls[] = {
        {-88, 0, 0, {0, 0.12f, -0.6f}, 30},        // backward
        {88, 0, 0, {0, 0.13f, 0.55f}, -120},       // forward on the face
        {-80, 70, 20, {-0.3f, 0.12f, -0.4f}, 60},  // twisting back to the left
        {85, -40, 0, {0.1f, 0.13f, 0.5f}, -60},    // knees first, then forward
        {80, 60, 15, {-0.3f, 0.13f, 0.45f}, -90},  // turning away, face down
    };
    for (int i = 0; i < 5; ++i) {
        const Fall& f = falls[i];
        // Feet stay planted while the knees give way; the body ends laid out on the ground.
        Pose a = Stand(s);
        Pose down = FreeLegs(Stand(s), -4, 6, 3, 8);
        down.hips = f.restHips;
        // Face-down falls tip the head back and stretch the arms past it; falls on the back leave
        // the arms beside the body.
        down.Set(Hips, f.hipsPitch, f.hipsYaw, f.hipsRoll).Set(Head, f.hipsPitch > 0 ? -25.0f : 10.0f, 20, 0);
        down.Arms(LUpperArm, f.hipsPitch > 0 ? -150.0f : 0.0f, 0, 40).Arms(LLowerArm, -25, 0, 0);
        down.hips.y += 0.03f;
        // Turns the free legs back into foot goals, after the hips have their final height. The
        // standing key has foot goals, and Keyed::Key throws when the poses of one clip differ in
        // which goals they use.
        down = PlantFeet(s, down);
        Pose mid = Stand(s);
        // The hips have covered 30 percent of the horizontal way. The first fall, with z = -0.6,
        // passes through z = -0.18 at a height of 0.62.
        mid.hips = {f.restHips.x * 0.3f, 0.62f, f.restHips.z * 0.3f};
        mid.Set(Hips, f.hipsPitch * 0.3f, f.hipsYaw * 0.5f, f.hipsRoll * 0.3f)
            .Set(Chest, f.hipsPitch * 0.15f, 0, 0);
        mid.Arms(LUpperArm, -f.armUp, 0, 35).Arms(LLowerArm, -40, 0, 0);
        for (int side = 0; side < 2; ++side) {
            FootGoal& g = *mid.foot[static_cast<std::size_t>(side)];
            // The ankles slide only a fifth of the way to their final place, and the feet keep
            // their standing yaw and pitch, so the body folds over nearly fixed feet.
            g.ankle = nb::Lerp(g.ankle, down.foot[static_cast<std::size_t>(side)]->ankle, 0.2f);
        }
        Keyed k(1.2f, false);
        k.Key(0, a).Key(0.4f, mid).Key(0.95f, down).Key(1.2f, down);
        Emit(out, s, dir,
             Keys("death0" + std::to_string(i + 1), 1.2f, false, k, 20, {Cue(0.9f, "OnBodyFall")}));
    }
}

// Builds a blow from the guard stance through wind-up and impact and back, so it starts and ends
// in the pose the guard's idle is built around. For hit = 0.35 and length = 0.8 the keys fall at
// 0, 0.1925, 0.35, 0.5 and 0.8 s. Key times must rise, so length has to exceed hit + 0.15. The cue
// carries the limb name and fires on the impact key.
ClipSpec Strike(const Skeleton& s, const std::string& name, float length, float hit, const Pose& wind,
                const Pose& impact, const std::string& limb) {
    Keyed k(length, false);
    k.Key(0, GuardReady(s))
        .Key(hit * 0.55f, wind)
        .Key(hit, impact)
        .Key(hit + 0.15f, impact)
        .Key(length, GuardReady(s));
    return Keys(name, length, false, k, 30, {Cue(hit, "OnStrike", limb)});
}

/// A blow reaching about 1.2 m ahead: the guard leans and steps into it.
Pose Lunge(Pose p, float forward) {
    // The left foot travels 1.4 times as far as the hips, so the step lands ahead of the weight:
    // 0.3 moves the hips 0.3 m and the foot from 0.16 to 0.58. The right foot keeps its goal and
    // stays planted.
    p.hips.z += forward;
    p.hips.y -= 0.04f;
    if (p.foot[0]) p.foot[0]->ankle.z += forward * 1.4f;
    return p;
}

}  // namespace

// Fields not set here keep the defaults of GaitSpec. Speed times cycle is the ground covered per
// cycle, 1.5 * 1.1 = 1.65 m; as the clip plays in place, the agent has to move at this speed or
// the feet appear to slide.
GaitSpec GuardWalk() {
    GaitSpec g;
    g.name = "walking";
    g.speed = 1.5f;
    g.cycle = 1.1f;
    g.stance = 0.6f;
    g.armSwing = 14;
    g.spread = 0.11f;
    return g;
}

// CivilianRun starts from a copy of this, so changes to lift, kick, lean, elbow or bob here alter
// the civilians' run as well.
GaitSpec GuardRun() {
    GaitSpec g;
    g.name = "run";
    g.speed = 3.0f;
    g.cycle = 0.7f;
    g.stance = 0.38f;
    g.lift = 0.14f;
    g.kick = 0.12f;
    g.strikeUp = 5;
    g.toeOff = 32;
    g.lean = 8;
    g.armSwing = 35;
    g.elbow = 75;
    g.runBob = true;
    g.bob = 0.028f;
    g.spread = 0.11f;
    return g;
}

// Also the base of the priest's walk, which overrides some of these values but keeps the speed.
GaitSpec CivilianWalk() {
    GaitSpec g;
    g.name = "walking";
    g.speed = 1.0f;
    g.cycle = 1.1f;
    g.stance = 0.62f;
    g.armSwing = 12;
    return g;
}

GaitSpec CivilianRun() {
    GaitSpec g = GuardRun();
    g.name = "run";
    g.speed = 2.0f;
    g.cycle = 0.7f;
    g.stance = 0.42f;
    g.spread = 0.1f;
    g.armSwing = 30;
    return g;
}

void GuardClips(Output& out, const Skeleton& s) {
    const std::string dir = "clips/guard";
    Emit(out, s, dir, Idle("idle", GuardReady(s), 2.0f));
    {
        // Keys sit at 0, 1, 2 and 3 s of a 4 s loop, and the last second leads back to the first.
        // The right arm alternates between pitches -60 and -20 at the shoulder while the elbow
        // goes between -60 and -100.
        Keyed k(4.0f, true);
        for (int j = 0; j < 4; ++j) {
            Pose p = Stand(s, 0.12f);
            const float w = j % 2 == 0 ? 1.0f : -1.0f;
            p.Set(RUpperArm, -40 - 20 * w, 0, 20).Set(RLowerArm, -80 + 20 * w, 0, 0).Set(RHand, 0, 0, 20 * w);
            // The left hand joins in on the third key only, so the gesture repeats every 4 s and
            // not every 2.
            p.Set(LUpperArm, j == 2 ? -30.0f : 0.0f, 0, -10).Set(LLowerArm, j == 2 ? -70.0f : -15.0f, 0, 0);
            p.Set(Head, 5 * w, 30 + 10 * w, 0).Set(Chest, 0, 12, 0);
            k.Key(static_cast<float>(j), p);
        }
        Emit(out, s, dir, Keys("talking", 4.0f, true, k, 10));
    }
    for (int v = 0; v < 2; ++v) {
        // Seated on a bench 0.45 high: thighs forward, shins down.
        Keyed k(4.0f, true);
        for (int j = 0; j < 2; ++j) {
            const float w = j == 0 ? 1.0f : -1.0f;
            Pose p;
            // The pose does not start from Stand, so the hips have to be placed here. They sit 5
            // cm above the bench, and the foot goals below let the solver find the thigh and shin
            // angles.
            p.hips = {0, 0.5f, -0.1f};
            p.Set(Hips, v == 0 ? -2.0f : -12.0f, 0, 0)
                .Set(Spine, v == 0 ? 8.0f : 0.0f, 0, 0)
                .Set(Head, 5 + 3 * w, 10 * w, 0);
            p.foot[0] = FootGoal{{-0.15f, s.ankleHeight(), 0.35f}, -8, 0};
            p.foot[1] = FootGoal{{0.15f, s.ankleHeight(), v == 0 ? 0.35f : 0.5f}, 8, 0};
            if (v == 0) {
                p.Set(LUpperArm, -35, 0, -10)
                    .Set(LLowerArm, -60, 0, 0)
                    .Set(RUpperArm, -35, 0, 10)
                    .Set(RLowerArm, -60, 0, 0);
            } else {
                p.Set(LUpperArm, -40, 20, -25)
                    .Set(LLowerArm, -120, 0, 0)
                    .Set(RUpperArm, -40, -20, 25)
                    .Set(RLowerArm, -120, 0, 0);
            }
            p.hips.y += 0.004f * w;
            k.Key(2.0f * static_cast<float>(j), p);
        }
        Emit(out, s, dir, Keys(v == 0 ? "sitting01" : "sitting02", 4.0f, true, k, 10));
    }
    // InPlace is applied to each gait because the agent supplies the travel; root motion in the
    // clip would move the guard twice.
    Emit(out, s, dir, InPlace(Gait(s, GuardWalk())));
    Emit(out, s, dir, InPlace(Gait(s, GuardRun())));
    {
        Pose block = GuardReady(s);
        block.Set(RUpperArm, -110, 30, 20)
            .Set(RLowerArm, -70, 0, 0)
            .Set(LUpperArm, -80, 0, -20)
            .Set(LLowerArm, -110, 0, 0);
        block.Set(Chest, -6, -10, 0).Lift(-0.05f);
        Keyed k(0.6f, false);
        // The arms are up after 0.15 s, where the cue fires, and stay about there until 0.4 s
        // before returning to the stance.
        k.Key(0, GuardReady(s)).Key(0.15f, block).Key(0.4f, block).Key(0.6f, GuardReady(s));
        Emit(out, s, dir, Keys("defend", 0.6f, false, k, 30, {Cue(0.15f, "OnBlock")}));
    }
    for (int v = 0; v < 2; ++v) {
        Pose hit = GuardReady(s);
        // The first reaction throws head and chest back, the second twists them aside.
        if (v == 0)
            hit.Set(Chest, -20, 10, 0).Set(Head, -25, 10, 0).Lift(-0.04f);
        else
            hit.Set(Chest, 5, -30, 15).Set(Head, 5, -35, 10).Set(Hips, 4, -10, 8);
        // Only the hips are pushed back; the foot goals keep both feet in place, so the guard
        // rocks without sliding.
        hit.hips.z -= 0.08f;
        Keyed k(0.5f, false);
        k.Key(0, GuardReady(s)).Key(0.12f, hit).Key(0.5f, GuardReady(s));
        Emit(out, s, dir, Keys("gothit0" + std::to_string(v + 1), 0.5f, false, k, 30));
    }
    Deaths(out, s, dir);
    {
        // Punches: impact at 0.35 s, the fist about 1.2 m ahead of the guard's centre.
        Pose wind = GuardReady(s), hit = Lunge(GuardReady(s), 0.3f);
        wind.Set(RUpperArm, -10, 0, 35).Set(RLowerArm, -130, 0, 0).Set(Chest, 4, 20, 0);
        // Hips and chest turn to negative yaw, which carries the right shoulder forward behind the
        // nearly straight arm; the wind-up turns the chest the other way. The second punch mirrors
        // these signs for the left arm.
        hit.Set(RUpperArm, -88, 8, 6).Set(RLowerArm, -4, 0, 0).Set(Chest, 10, -28, 0).Set(Hips, 10, -18, 0);
        Emit(out, s, dir, Strike(s, "punch01", 0.8f, 0.35f, wind, hit, "Right_Hand"));
        Pose wind2 = GuardReady(s), hit2 = Lunge(GuardReady(s), 0.3f);
        wind2.Set(LUpperArm, -30, 0, -50).Set(LLowerArm, -110, 0, 0).Set(Chest, 4, -15, 0);
        hit2.Set(LUpperArm, -88, -10, -6).Set(LLowerArm, -4, 0, 0).Set(Chest, 10, 25, 0).Set(Hips, 10, 20, 0);
        Emit(out, s, dir, Strike(s, "punch02", 0.8f, 0.35f, wind2, hit2, "Left_Hand"));
    }
    for (int v = 0; v < 2; ++v) {
        Pose base = GuardReady(s);
        // The kicking leg loses its goal so that its angles apply, while the other foot stays
        // planted. Each key below is copied from base, which gives them all the same set of goals,
        // as Keyed::Key demands.
        base.foot[v == 0 ? 1 : 0] = {};
        const Bone up = v == 0 ? RUpperLeg : LUpperLeg, low = v == 0 ? RLowerLeg : LLowerLeg;
        const float side = v == 0 ? 1.0f : -1.0f;
        base.Set(up, 20, 0, 5 * side).Set(low, 12, 0, 0);
        Pose wind = base, hit = base;
        // The knee is drawn up first: thigh almost level at -80, shin folded by 110. The kick then
        // opens the knee to 6 degrees while the trunk leans back against the leg's weight.
        wind.Set(up, -80, 0, 4 * side).Set(low, 110, 0, 0).Set(Chest, -5, 0, 0);
        hit.Set(up, -95, 0, 3 * side).Set(low, 6, 0, 0).Set(Chest, -16, 0, 0).Set(Hips, -10, 0, 0);
        hit.hips.z += 0.15f;
        Keyed k(0.9f, false);
        // The folded pose is used again at 0.7 s, so the leg is pulled in before it goes down and
        // does not drop while straight.
        k.Key(0, base).Key(0.22f, wind).Key(0.4f, hit).Key(0.55f, hit).Key(0.7f, wind).Key(0.9f, base);
        Emit(out, s, dir,
             Keys("kicking0" + std::to_string(v + 1), 0.9f, false, k, 30,
                  {Cue(0.4f, "OnStrike", v == 0 ? std::string("Right_Leg") : std::string("Left_Leg"))}));
    }
    for (int v = 0; v < 2; ++v) {
        // Slashes with the sword in the right hand, impact at 0.4 s.
        Pose wind = GuardReady(s), hit = Lunge(GuardReady(s), 0.25f);
        // The first slash comes down from above the head, arm pitch -170 to -70, with the chest
        // bending into it. The second sweeps across, arm yaw -70 to 50, and the chest turns along
        // from -35 to 35.
        if (v == 0) {
            wind.Set(RUpperArm, -170, 0, 25).Set(RLowerArm, -70, 0, 0).Set(Chest, -8, 10, 0);
            hit.Set(RUpperArm, -70, 0, 10).Set(RLowerArm, -5, 0, 0).Set(Chest, 22, -10, 0);
        } else {
            wind.Set(RUpperArm, -90, -70, 70).Set(RLowerArm, -60, 0, 0).Set(Chest, 4, -35, 0);
            hit.Set(RUpperArm, -85, 50, 10)
                .Set(RLowerArm, -8, 0, 0)
                .Set(Chest, 10, 35, 0)
                .Set(Hips, 8, 15, 0);
        }
        Emit(out, s, dir, Strike(s, "sword0" + std::to_string(v + 1), 0.9f, 0.4f, wind, hit, "Sword"));
    }
}

void CivilianClips(Output& out, const Skeleton& s) {
    const std::string dir = "clips/civilian";
    Emit(out, s, dir, Idle("idle", Stand(s), 2.0f));
    Emit(out, s, dir, InPlace(Gait(s, CivilianWalk())));
    GaitSpec panic = CivilianRun();
    panic.upper = [](Pose& p, float ph) {
        // Arms flung up in panic, the head looking back.
        const float w = std::sin(2 * kPi * ph);
        p.Set(LUpperArm, -120 + 20 * w, 0, -40).Set(RUpperArm, -120 - 20 * w, 0, 40).Set(Head, -10, 25, 0);
    };
    Emit(out, s, dir, InPlace(Gait(s, panic)));
    {
        Keyed k(2.0f, true);
        for (int j = 0; j < 2; ++j) {
            const float w = j == 0 ? 1.0f : -1.0f;
            Pose p = Stand(s, 0.14f);
            // Lowering the hips between fixed foot goals makes the crouch; the solver bends the
            // knees to fit.
            p.hips.y -= 0.25f;
            p.hips.z -= 0.08f;
            p.Set(Hips, 20, 0, 0).Set(Spine, 15, 0, 0).Set(Chest, 10, 4 * w, 0).Set(Head, 20, 10 * w, 0);
            // Wrist goals are in character space and replace the arm angles that Stand set, so the
            // hands stay before the face however the trunk bends. Both shift by the same amount,
            // so they sway together, 4 cm from side to side.
            p.hand[0] = Vec3(-0.14f + 0.02f * w, 1.42f, 0.2f);
            p.hand[1] = Vec3(0.14f + 0.02f * w, 1.45f, 0.18f);
            k.Key(1.0f * static_cast<float>(j), p);
        }
        Emit(out, s, dir, Keys("terrified", 2.0f, true, k, 15));
    }
    {
        Keyed k(3.0f, true);
        for (int j = 0; j < 2; ++j) {
            const float w = j == 0 ? 1.0f : -1.0f;
            Pose p = Stand(s);
            p.Set(Head, -15 - 3 * w, 0, 0).Set(Chest, -4, 0, 0);
            p.Set(LUpperArm, -60, 0, -25)
                .Set(LLowerArm, -80 - 5 * w, 0, 0)
                .Set(RUpperArm, -60, 0, 25)
                .Set(RLowerArm, -80 - 5 * w, 0, 0);
            p.Set(LHand, -50, 0, 0).Set(RHand, -50, 0, 0);
            k.Key(1.5f * static_cast<float>(j), p);
        }
        Emit(out, s, dir, Keys("dua", 3.0f, true, k, 10));
    }
    Deaths(out, s, dir);
    {
        Keyed k(3.0f, true);
        for (int j = 0; j < 4; ++j) {
            const float w = j % 2 == 0 ? 1.0f : -1.0f;
            Pose p = Stand(s, 0.13f);
            // The factor (w + 1) * 0.5 is 1 on even keys and 0 on odd ones, so the hips rise by 4
            // cm and return to standing height, twice per loop.
            p.hips.y += 0.04f * (w + 1) * 0.5f;
            p.Set(LUpperArm, -165 + 10 * w, 0, -20 - 10 * w)
                .Set(RUpperArm, -165 - 10 * w, 0, 20 + 10 * w)
                .Arms(LLowerArm, -20, 0, 0);
            p.Set(Head, -15, 0, 0).Set(Chest, -5, 0, 4 * w);
            k.Key(0.75f * static_cast<float>(j), p);
        }
        Emit(out, s, dir, Keys("Victory", 3.0f, true, k, 12));
    }
    {
        Keyed k(3.0f, true);
        // Twelve keys 0.25 s apart give six claps, one every half second. The wrists are 4 cm
        // apart when the hands meet and 28 cm when open. The cues mark the first and fourth clap;
        // with another count, the cue at 1.5 s falls on a clap only if that count is even.
        const int claps = 6;
        for (int j = 0; j < claps * 2; ++j) {
            const bool together = j % 2 == 0;
            Pose p = Stand(s);
            const float gap = together ? 0.0f : 0.12f;
            p.hand[0] = Vec3(-0.02f - gap, 1.22f, 0.3f);
            p.hand[1] = Vec3(0.02f + gap, 1.22f, 0.3f);
            p.Set(Head, -5, 0, 0);
            k.Key(3.0f * static_cast<float>(j) / static_cast<float>(claps * 2), p);
        }
        Emit(out, s, dir, Keys("Clapping", 3.0f, true, k, 20, {Cue(0, "OnClap"), Cue(1.5f, "OnClap")}));
    }
    // The priest: a slow dignified walk with the staff, and the blessing (dua).
    const std::string pdir = "clips/priest";
    GaitSpec walk = CivilianWalk();
    // The speed stays 1.0, so the longer cycle means longer, slower steps: 1.3 m per cycle against
    // the civilians' 1.1 m.
    walk.cycle = 1.3f;
    walk.stance = 0.65f;
    walk.lift = 0.07f;
    // The phase is ignored, so the arms keep one pose through the whole cycle.
    walk.upper = [](Pose& p, float) {
        p.Set(LUpperArm, -25, 0, -12)
            .Set(LLowerArm, -60, 0, 0)
            .Set(RUpperArm, -20, -20, 15)
            .Set(RLowerArm, -85, 0, 0);
        p.Set(Head, 5, 0, 0);
    };
    Emit(out, s, pdir, InPlace(Gait(s, walk)));
    {
        Keyed k(3.0f, true);
        for (int j = 0; j < 2; ++j) {
            const float w = j == 0 ? 1.0f : -1.0f;
            Pose p = Stand(s);
            // The left arm has the same angles as in the walk, so only the right one has to rise
            // when the blessing follows it.
            p.Set(LUpperArm, -25, 0, -12).Set(LLowerArm, -60, 0, 0);
            p.Set(RUpperArm, -120 - 10 * w, 0, 25).Set(RLowerArm, -30, 0, 0).Set(RHand, -60, 0, 0);
            p.Set(Head, -20 - 3 * w, 0, 0).Set(Chest, -5, 0, 0);
            k.Key(1.5f * static_cast<float>(j), p);
        }
        Emit(out, s, pdir, Keys("dua", 3.0f, true, k, 10));
    }
}

}  // namespace gen
