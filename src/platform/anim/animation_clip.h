#pragma once
// A keyframed clip: bone (or any child object) rotation, position and scale curves, a root
// motion curve, events that call methods by name, activation tracks and property tracks.
//
// File (assets/clips/**/*.json):
//   { "name": "walk", "length": 1.0, "loop": true,
//     "curves": [ { "path": "LeftUpperLeg", "rot": [[x,y,z,w], ...], "pos": [[x,y,z], ...] } ],
//     "root": { "pos": [[x,y,z], ...], "yaw": [deg, ...] },
//     "events": [ { "time": 0.25, "function": "OnFootstep", "int": 0, "optional": true,
//                   "target": "IntroCanvas/CaptionBox" } ],
//     "active": [ { "path": "IntroCamera", "t": [0, 24.3], "v": [true, false] } ],
//     "properties": [ { "path": "", "component": "RectLayout", "field": "size", "t": [..], "v": [[..], ..] }
//     ] }
// A channel is either a list of keys spread evenly over [0, length] or {"t": [times], "v": [keys]}.
// "path" is an object name found anywhere under the animated object, a "child/grandchild"
// path, or "" for the animated object itself. Root motion is the character's displacement
// (metres, in its own frame at the clip's start) and turn (degrees about up) since time 0.
// An event marked optional is only sent when some component takes it (footsteps, hit windows).
// An event's "target" is a path like a track's: the object whose components it calls (default
// the animated object), so a clip can call public operations on any object it animates.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/anim_error.h"
#include "platform/core/asset_cache.h"
#include "platform/core/math.h"
#include "platform/core/type_info.h"

namespace nb {

class Engine;

/// Keys with explicit times, or (times empty) spread evenly over the clip's length.
template <typename T>
struct Curve {
    std::vector<float> times;
    std::vector<T> keys;
    bool empty() const { return keys.empty(); }
};

struct TransformCurve {
    std::string path;
    Curve<Quat> rotation;
    Curve<Vec3> position;
    Curve<Vec3> scale;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    MethodArg arg;
    /// Sent only when a component of the object takes it; otherwise silently dropped.
    bool optional = false;
    /// Object the event is sent to, as a track path; empty for the animated object itself.
    std::string target;
};

struct ActiveTrack {
    std::string path;
    std::vector<float> times;
    std::vector<bool> values;  ///< value from each time on (step)
};

/// A field of a component on the target, written through the type registry's field reader
/// (so any described float or vector field can be animated: UI sizes, light intensity...).
struct PropertyTrack {
    std::string path;
    std::string component;
    std::string field;
    std::vector<float> times;
    std::vector<std::vector<float>> values;  ///< each key 1 to 4 numbers, linearly interpolated
};

/// Displacement in the character's frame at the start of the interval, and turn in degrees.
struct RootDelta {
    Vec3 position{0, 0, 0};
    float yaw = 0;
    /// This delta followed by `next`.
    RootDelta Then(const RootDelta& next) const;
};

class AnimationClip {
  public:
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<TransformCurve> curves;
    Curve<Vec3> rootPosition;
    Curve<float> rootYaw;
    std::vector<AnimationEvent> events;  ///< sorted by time
    std::vector<ActiveTrack> activeTracks;
    std::vector<PropertyTrack> propertyTracks;

    bool HasRootMotion() const { return !rootPosition.empty() || !rootYaw.empty(); }

    /// Clip time (seconds) for an unwrapped play position: wrapped for loops, clamped otherwise.
    float LocalTime(double playSeconds) const;

    Quat Sample(const Curve<Quat>& c, float t) const;
    Vec3 Sample(const Curve<Vec3>& c, float t) const;
    float Sample(const Curve<float>& c, float t) const;

    /// Root displacement and turn between two unwrapped play positions (seconds, a <= b),
    /// counting whole loops for looping clips.
    RootDelta RootMotion(double a, double b) const;
    /// Root motion over one full play of the clip.
    RootDelta RootMotionPerCycle() const { return RootBetween(0, length); }

    /// Events whose time is crossed when play moves from `a` to `b` (unwrapped seconds): each
    /// time t with a < t <= b, every loop counted; with `includeStart`, also t == a.
    template <typename F>
    void ForEachEvent(double a, double b, bool includeStart, F&& f) const {
        ForEachEvent(a, b, includeStart, std::forward<F>(f), loop);
    }
    /// The same, playing the clip as looping or not whatever its own flag says.
    template <typename F>
    void ForEachEvent(double a, double b, bool includeStart, F&& f, bool looping) const;

    /// Parses a clip; throws AnimDataError naming the curve, event or field at fault.
    static AnimationClip FromJson(const nlohmann::json& j);
    /// Reads a file: the value, or no value and the error (a missing, unreadable or broken file).
    static LoadResult<AnimationClip> LoadFile(const std::filesystem::path& file);
    /// Writes the clip in the file format, numbers rounded to 4 decimals.
    nlohmann::json ToJson() const;
    /// Checks key counts, times and lengths; throws AnimDataError.
    void Validate() const;

  private:
    RootDelta RootBetween(float a, float b) const;
    template <typename T>
    void Locate(const Curve<T>& c, float t, std::size_t& i, float& f) const;
};

template <typename F>
void AnimationClip::ForEachEvent(double a, double b, bool includeStart, F&& f, bool looping) const {
    if (events.empty() || b < a) return;
    auto hit = [&](double t) { return (t > a || (includeStart && t == a)) && t <= b; };
    if (!looping || length <= 0) {
        for (const AnimationEvent& e : events)
            if (hit(static_cast<double>(e.time))) f(e);
        return;
    }
    const double len = static_cast<double>(length);
    // Loop k plays [k, k + 1) lengths; an event at the very end of loop k is at (k + 1) lengths.
    const auto first = std::max(0LL, static_cast<long long>(std::floor(a / len)) - 1);
    const auto last = static_cast<long long>(std::floor(b / len));
    for (long long k = first; k <= last; ++k) {
        for (const AnimationEvent& e : events) {
            const double t = static_cast<double>(k) * len + static_cast<double>(e.time);
            if (hit(t)) f(e);
        }
    }
}

template <>
struct AssetLoader<AnimationClip> {
    /// nullptr (after one error line naming the file and the curve or field) when broken.
    static std::shared_ptr<AnimationClip> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
