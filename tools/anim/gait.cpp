/*
 * Builds a looping gait clip by fixing footholds first and fitting the body to them. GaitAnkle
 * splits the cycle into stance and swing for one foot and gives its ankle in the clip's frame,
 * where the root moves on. Gait poses the trunk and arms from the same phase, then samples how
 * high the hips may ride before a leg overstretches, smooths those heights and keeps them in a
 * table. The returned pose function reads that table at any time t, so footholds, root speed and
 * hip height must come from one GaitSpec.
 */
#include "gait.h"

#include <cmath>
#include <memory>
#include <vector>

namespace gen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHeelBack = 0.05f, kToeFront = 0.14f;

Vec3 Dir3(const GaitSpec& g) {
    // Normalised so that speed alone sets the pace; a zero dir has no length to divide by.
    return glm::normalize(Vec3(g.dir.x, 0, g.dir.y));
}
Vec3 RootAt(const GaitSpec& g, float t) {
    return Dir3(g) * (g.speed * t);
}

float Pitch(const GaitSpec& g, float us) {
    if (!g.rocker) return 0;
    // us runs from 0 to 1 through stance. With strikeUp 12 and toeOff 30 the pitch is -12 at
    // touch-down, -3 at 0.06, flat from 0.12 to 0.62, about 10.6 at 0.81 and 30 at the end. Both
    // curves reach zero at their limits, so the foot doesn't snap.
    constexpr float u1 = 0.12f, u2 = 0.62f;
    if (us < u1) {
        const float k = 1 - us / u1;
        return -g.strikeUp * k * k;
    }
    if (us > u2) return g.toeOff * std::pow((us - u2) / (1 - u2), 1.5f);
    return 0;
}

/// Ankle during stance: the heel, then the whole foot, then the toe stay on their ground spot.
FootGoal StanceAnkle(const Skeleton& s, const GaitSpec& g, const Vec3& flat, float yaw, float us) {
    const float pitch = Pitch(g, us);
    const Quat turn = nb::Euler(0, yaw, 0);
    const Quat r = nb::Euler(pitch, yaw, 0);
    const float ah = s.ankleHeight();
    Vec3 ankle;
    // A raised toe pivots on the heel, a raised heel on the toe. At pitch 0 both branches give
    // back flat, so the change of pivot causes no jump.
    if (pitch <= 0) {
        const Vec3 heel = flat + turn * Vec3(0, -ah, -kHeelBack);
        ankle = heel + r * Vec3(0, ah, kHeelBack);
    } else {
        const Vec3 toe = flat + turn * Vec3(0, -ah, kToeFront);
        ankle = toe + r * Vec3(0, ah, -kToeFront);
    }
    return {ankle, yaw, pitch};
}

}  // namespace

FootGoal GaitAnkle(const Skeleton& s, const GaitSpec& g, int foot, float t) {
    const float T = g.cycle, beta = g.stance;
    const float phase = foot == 0 ? 0.0f : 0.5f;
    const float tau = t / T - phase;
    const float k = std::floor(tau);
    const float u = tau - k;
    const float yaw = foot == 0 ? -g.toeOut : g.toeOut;
    const Vec3 lateral(foot == 0 ? -g.spread : g.spread, s.ankleHeight(), 0);
    // A foot is planted where the root will be at mid-stance. At 1.4 m/s, a 1 s cycle and stance
    // 0.6, the left foot lands at 0.42 m and next at 1.82 m.
    auto flat = [&](float plant) { return RootAt(g, (plant + phase + beta * 0.5f) * T) + lateral; };
    if (u < beta) return StanceAnkle(s, g, flat(k), yaw, u / beta);
    const float w = (u - beta) / (1 - beta);
    // The swing runs between the exact end of this stance and the start of the next. Lift and kick
    // are zero at both ends, so the ankle path stays joined.
    const FootGoal from = StanceAnkle(s, g, flat(k), yaw, 1);
    const FootGoal to = StanceAnkle(s, g, flat(k + 1), yaw, 0);
    const float e = 0.5f - 0.5f * std::cos(kPi * w);
    FootGoal out;
    out.ankle = nb::Lerp(from.ankle, to.ankle, e);
    out.ankle.y += g.lift * std::sin(kPi * w) + g.kick * std::sin(kPi * std::min(1.0f, w / 0.7f));
    out.pitch = nb::Lerp(from.pitch, to.pitch, e);
    out.yaw = yaw;
    return out;
}

ClipSpec Gait(const Skeleton& s, const GaitSpec& g) {
    const float T = g.cycle;
    // Short, fast cycles get denser keys: the feet move far between keys.
    const float fps = T < 0.8f ? std::max(g.fps, 45.0f) : g.fps;
    const float midL = g.stance * 0.5f * T;
    const float w = 2 * kPi / T;
    // The pose without its height: trunk, arms, sway and footholds.
    auto shape = [s, g, T, midL, w](float t) {
        Pose p;
        const float c = std::cos(w * t);
        const float pelvis = g.pelvisYaw * c;
        p.hips = {-g.sway * std::cos(w * (t - midL)), 0, 0};
        p.Set(Hips, g.lean * 0.2f, pelvis, -g.roll * std::cos(w * (t - midL)));
        p.Set(Spine, g.lean * 0.4f, -pelvis * 0.5f, 0);
        p.Set(Chest, g.lean * 0.4f, -g.chestYaw * c, 0);
        p.Set(Neck, -g.lean * 0.3f, 0, 0);
        // Cancels the yaw of hips, spine and chest, so the head keeps facing ahead.
        p.Set(Head, -g.lean * 0.5f, -(pelvis * 0.5f - g.chestYaw * c), 0);
        const float sL = -g.armSwing * c, sR = g.armSwing * c;
        auto bend = [&](float sw) {
            // The test avoids dividing by zero for gaits without arm swing.
            return g.elbow + g.elbowSwing * std::max(0.0f, g.armSwing > 0 ? sw / g.armSwing : 0.0f);
        };
        p.Set(LUpperArm, -sL, 0, -g.armOut).Set(RUpperArm, -sR, 0, g.armOut);
        p.Set(LLowerArm, -bend(sL), 0, 0).Set(RLowerArm, -bend(sR), 0, 0);
        p.Set(LHand, 0, 0, -4).Set(RHand, 0, 0, 4);
        p.foot[0] = GaitAnkle(s, g, 0, t);
        p.foot[1] = GaitAnkle(s, g, 1, t);
        if (g.upper) g.upper(p, t / T);
        return p;
    };
    // Hips height: the wanted bob, kept where both legs can still reach their footholds.
    const int steps = std::max(2, static_cast<int>(std::lround(T * fps)));
    std::vector<float> height(static_cast<std::size_t>(steps));
    std::vector<float> limit(static_cast<std::size_t>(steps));
    const float reach = 0.99f * (s.thigh() + s.shin());
    for (int k = 0; k < steps; ++k) {
        const float t = T * static_cast<float>(k) / static_cast<float>(steps);
        Pose p = shape(t);
        const float bobPhase = std::cos(2 * w * (t - midL));
        const float want = s.hipsHeight() - 0.01f - g.crouch + (g.runBob ? -g.bob : g.bob) * bobPhase;
        const Quat hipsRot = nb::Euler(p.e[Hips]);
        float lim = 1e9f;
        for (int f = 0; f < 2; ++f) {
            const Vec3 joint = hipsRot * s.offset[f == 0 ? LUpperLeg : RUpperLeg];
            const Vec3 ankle = p.foot[static_cast<std::size_t>(f)]->ankle - RootAt(g, t);
            const float dx = ankle.x - (p.hips.x + joint.x), dz = ankle.z - (p.hips.z + joint.z);
            const float h2 = dx * dx + dz * dz;
            // Highest hips at which this leg still reaches: with a reach of 0.8 and a foot 0.48
            // away level, the joint may be 0.64 above the ankle. The lower of the two legs' limits
            // wins.
            lim = std::min(lim, ankle.y + std::sqrt(std::max(0.0f, reach * reach - h2)) - joint.y);
        }
        limit[static_cast<std::size_t>(k)] = lim;
        height[static_cast<std::size_t>(k)] = std::min(want, lim - 0.005f);
    }
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<float> smooth(height.size());
        for (int k = 0; k < steps; ++k) {
            const auto at = [&](int i) {
                return height[static_cast<std::size_t>(((i % steps) + steps) % steps)];
            };
            smooth[static_cast<std::size_t>(k)] = 0.25f * at(k - 1) + 0.5f * at(k) + 0.25f * at(k + 1);
        }
        // Averaging can lift a sample over its limit, so the clamp follows every pass.
        for (int k = 0; k < steps; ++k)
            height[static_cast<std::size_t>(k)] =
                std::min(smooth[static_cast<std::size_t>(k)], limit[static_cast<std::size_t>(k)] - 0.002f);
    }
    auto heights = std::make_shared<std::vector<float>>(std::move(height));
    ClipSpec spec;
    spec.name = g.name;
    spec.length = T;
    spec.loop = true;
    spec.fps = fps;
    spec.pose = [shape, heights, T, steps](float t) {
        Pose p = shape(t);
        // Wraps any t, negative too, into the table: with 30 steps over 1 s, t = 0.55 gives 16.5,
        // halfway between samples 16 and 17.
        const float x = std::fmod(std::fmod(t, T) + T, T) / T * static_cast<float>(steps);
        const auto i = static_cast<int>(std::floor(x));
        const float f = x - static_cast<float>(i);
        const auto& h = *heights;
        p.hips.y = h[static_cast<std::size_t>(i % steps)] * (1 - f) +
                   h[static_cast<std::size_t>((i + 1) % steps)] * f;
        return p;
    };
    spec.root = [g](float t) { return RootPose{RootAt(g, t), 0}; };
    // Footsteps at each heel strike.
    spec.events.push_back(Cue(0, "OnFootstep", 0));
    spec.events.push_back(Cue(T * 0.5f, "OnFootstep", 1));
    return spec;
}

}  // namespace gen
