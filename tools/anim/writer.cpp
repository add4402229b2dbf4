/*
 * Samples a clip description into keys and writes the results to disk. BuildClip evaluates the
 * pose function at evenly spaced times, runs each pose through Solve, and gathers a rotation curve
 * per bone plus a position curve for the hips. The squeeze helpers then shorten curves that hold
 * still or run straight, which has to wait until sampling is complete. Output writes clips and
 * other JSON below its root folder and tallies paths and bytes as it goes.
 */
#include "writer.h"

#include <fstream>
#include <stdexcept>

namespace gen {

nb::AnimationEvent Cue(float time, const std::string& function, nb::MethodArg arg) {
    nb::AnimationEvent e;
    e.time = time;
    e.function = function;
    e.arg = std::move(arg);
    e.optional = true;
    return e;
}

nb::AnimationEvent Call(float time, const std::string& function, nb::MethodArg arg) {
    nb::AnimationEvent e = Cue(time, function, std::move(arg));
    e.optional = false;
    return e;
}

namespace {

// Each key is measured against the first one, not its neighbour, so a slow drift that adds up past
// 0.02 keeps the whole curve. The curve must hold at least one key.
void SqueezeRot(nb::Curve<Quat>& c) {
    for (const Quat& q : c.keys)
        if (nb::Angle(q, c.keys.front()) > 0.02f) return;
    c.keys.resize(1);
}

// Keys are taken as evenly spaced: with 5 keys, key 1 is compared with the point a quarter of the
// way from first to last. The early return also lets through the empty position curves of bones
// other than the hips.
template <typename T, typename Dist>
void SqueezeLinear(nb::Curve<T>& c, Dist dist, float tolerance) {
    // A curve that is a straight line (or constant) keeps only its ends (or one key).
    if (c.keys.size() < 3) return;
    bool constant = true, linear = true;
    const std::size_t n = c.keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        const T line = c.keys.front() + (c.keys.back() - c.keys.front()) * f;
        if (dist(c.keys[i], c.keys.front()) > tolerance) constant = false;
        if (dist(c.keys[i], line) > tolerance) linear = false;
    }
    if (constant) {
        c.keys.resize(1);
    } else if (linear) {
        // The braces copy both ends before the assignment replaces the vector they are read from.
        c.keys = {c.keys.front(), c.keys.back()};
    }
}

}  // namespace

nb::AnimationClip BuildClip(const Skeleton& s, const ClipSpec& spec) {
    nb::AnimationClip clip;
    clip.name = spec.name;
    clip.length = spec.length;
    clip.loop = spec.loop;
    // 1 s at 30 fps gives 30 steps and 31 keys. A 0.02 s clip rounds to 1 step and is raised to 2.
    // Time is later divided by steps, not fps, so the last key lands on the clip's length.
    const int steps = std::max(2, static_cast<int>(std::lround(spec.length * spec.fps)));
    std::vector<nb::TransformCurve> curves(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) curves[static_cast<std::size_t>(b)].path = kBones[b].name;
    for (int k = 0; k <= steps; ++k) {
        // A loop's last key is its first one, so the cycle closes without a pop.
        const int at = spec.loop && k == steps ? 0 : k;
        const float t = spec.length * static_cast<float>(at) / static_cast<float>(steps);
        const RootPose root = spec.root ? spec.root(t) : RootPose{};
        const Frame f = Solve(s, spec.pose(t), root);
        for (int b = 0; b < kBoneCount; ++b) {
            curves[static_cast<std::size_t>(b)].rotation.keys.push_back(f.local[b]);
        }
        curves[Hips].position.keys.push_back(f.hips);
        if (spec.root && spec.writeRoot) {
            // Sampled at k, not at the wrapped index: a looping walk must keep the distance it has
            // covered at its last key instead of jumping back to the start.
            const RootPose r = spec.root(spec.length * static_cast<float>(k) / static_cast<float>(steps));
            clip.rootPosition.keys.push_back(r.pos);
            clip.rootYaw.keys.push_back(r.yaw);
        }
    }
    for (auto& c : curves) {
        SqueezeRot(c.rotation);
        SqueezeLinear(
            c.position, [](const Vec3& a, const Vec3& b) { return nb::Distance(a, b); }, 1e-4f);
        clip.curves.push_back(std::move(c));
    }
    if (spec.root && spec.writeRoot) {
        SqueezeLinear(
            clip.rootPosition, [](const Vec3& a, const Vec3& b) { return nb::Distance(a, b); }, 1e-4f);
        SqueezeLinear(
            clip.rootYaw, [](float a, float b) { return std::abs(a - b); }, 1e-3f);
        bool still = clip.rootPosition.keys.size() == 1 &&
                     nb::Distance(clip.rootPosition.keys[0], nb::Vec::zero) < 1e-5f &&
                     clip.rootYaw.keys.size() == 1 && std::abs(clip.rootYaw.keys[0]) < 1e-4f;
        // A root that rests at the origin with no yaw leaves both curves empty; a constant offset
        // elsewhere keeps its single key.
        if (still) {
            clip.rootPosition = {};
            clip.rootYaw = {};
        }
    }
    clip.events = spec.events;
    // Stable, so events at the same time stay in the order the description lists them.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const nb::AnimationEvent& a, const nb::AnimationEvent& b) { return a.time < b.time; });
    clip.Validate();
    return clip;
}

void Output::Clip(const std::string& rel, const nb::AnimationClip& c) {
    // Json also records the path in files_, so a clip appears in both lists; if it throws, neither
    // list gains it.
    Json(rel, c.ToJson(), false);
    clips_.push_back(rel);
}

void Output::Json(const std::string& rel, const nlohmann::json& j, bool pretty) {
    const std::filesystem::path file = root_ / rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const std::string text = pretty ? j.dump(1) : j.dump();
    out << text << '\n';
    bytes_ += text.size() + 1;
    files_.push_back(rel);
}

}  // namespace gen
