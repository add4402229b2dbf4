/*
 * Samples keyframed curves, measures root motion between two play positions, and converts clips to
 * and from JSON. Sampling rests on Locate, which turns a clip time into a key index and a blend
 * fraction; a looping play position must first be wrapped into the clip, by LocalTime or inside
 * RootMotion. Loading runs one way: LoadFile reads the document, FromJson fills a clip and ends
 * with Validate, and data errors travel up as AnimDataError until LoadFile turns them into a
 * failed result. The sampling math relies on what Validate checks, above all key times that do not
 * decrease.
 */
#include "platform/anim/animation_clip.h"

#include "platform/core/json_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/anim/anim_json.h"
#include "platform/core/log.h"

namespace nb {

using namespace animjson;

// Order matters: the next step is expressed in the frame this delta ends in, so it is turned by
// this yaw before being added. After a 90 degree turn, a next step of 1 m forward adds 1 m
// sideways in the starting frame. Yaw is a plain sum and is not wrapped at 360.
RootDelta RootDelta::Then(const RootDelta& next) const {
    RootDelta out;
    out.position = position + AngleAxis(yaw, Vec::up) * next.position;
    out.yaw = yaw + next.yaw;
    return out;
}

// With length 2, a play position of 5 gives 1 when looping and 2 when not. A looping clip at
// exactly 2 gives 0, so the end of one loop reads as the start of the next.
float AnimationClip::LocalTime(double playSeconds) const {
    if (length <= 0) return 0;
    const double len = static_cast<double>(length);
    if (loop) {
        double t = std::fmod(playSeconds, len);
        // fmod keeps the sign of its first argument: -0.5 with length 2 stays -0.5 and becomes 1.5
        // here.
        if (t < 0) t += len;
        return static_cast<float>(t);
    }
    return static_cast<float>(std::clamp(playSeconds, 0.0, len));
}

// Finds the segment holding time t: the value lies between keys i and i + 1 at fraction f in [0,
// 1]. With two or more keys, i is at most n - 2, so i + 1 is a valid index. With fewer, i and f
// are 0 and there is no key i + 1, which the Sample overloads must handle themselves.
template <typename T>
void AnimationClip::Locate(const Curve<T>& c, float t, std::size_t& i, float& f) const {
    const std::size_t n = c.keys.size();
    i = 0;
    f = 0;
    if (n < 2) return;
    if (c.times.empty()) {
        // Five keys on a clip of length 2 sit 0.5 apart; t = 0.75 gives u = 0.375 * 4 = 1.5, so i
        // = 1 and f = 0.5.
        const float u = std::clamp(length > 0 ? t / length : 0.0f, 0.0f, 1.0f) * static_cast<float>(n - 1);
        // At the clip's end u equals n - 1, the last key, which starts no segment. The cap picks
        // the segment before it and f comes out as 1.
        i = std::min(static_cast<std::size_t>(u), n - 2);
        f = u - static_cast<float>(i);
        return;
    }
    if (t <= c.times.front()) return;
    // Holds the last key from its time on. Together with the test above it leaves t strictly
    // inside the key times, so the search below finds neither the first element nor the end.
    if (t >= c.times.back()) {
        i = n - 2;
        f = 1;
        return;
    }
    // The search needs sorted times and finds the first one greater than t, so among keys sharing
    // a time the last wins. With times 0, 1, 1, 2 and t = 1 it lands on index 3, giving i = 2 and
    // f = 0: two keys at one time make a hard step.
    const auto it = std::upper_bound(c.times.begin(), c.times.end(), t);
    i = static_cast<std::size_t>(it - c.times.begin()) - 1;
    const float span = c.times[i + 1] - c.times[i];
    f = span > 0 ? (t - c.times[i]) / span : 0.0f;
}

// Blends linearly and renormalizes, which is cheaper than a slerp but does not turn at a perfectly
// constant speed between keys.
Quat AnimationClip::Sample(const Curve<Quat>& c, float t) const {
    if (c.keys.empty()) return kIdentity;
    std::size_t i;
    float f;
    Locate(c, t, i, f);
    // Returns the stored key untouched when there is nothing to blend, and keeps a single-key
    // curve from reading key i + 1.
    if (c.keys.size() == 1 || f <= 0) return c.keys[i];
    const Quat& a = c.keys[i];
    Quat b = c.keys[i + 1];
    // q and -q are the same rotation. Flipping one when the dot product is negative makes the
    // blend take the shorter way round and keeps the sum away from zero length before normalizing.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - f) + b * f);
}

Vec3 AnimationClip::Sample(const Curve<Vec3>& c, float t) const {
    if (c.keys.empty()) return Vec::zero;
    std::size_t i;
    float f;
    Locate(c, t, i, f);
    // A one-key curve is constant; the formula below would read past the end of keys.
    if (c.keys.size() == 1) return c.keys[0];
    return c.keys[i] + (c.keys[i + 1] - c.keys[i]) * f;
}

float AnimationClip::Sample(const Curve<float>& c, float t) const {
    if (c.keys.empty()) return 0;
    std::size_t i;
    float f;
    Locate(c, t, i, f);
    if (c.keys.size() == 1) return c.keys[0];
    return c.keys[i] + (c.keys[i + 1] - c.keys[i]) * f;
}

// Takes clip times, not unwrapped play positions, and does not wrap them, so a must not lie in a
// later loop than b.
RootDelta AnimationClip::RootBetween(float a, float b) const {
    RootDelta d;
    if (!HasRootMotion()) return d;
    const float ya = Sample(rootYaw, a), yb = Sample(rootYaw, b);
    // The stored positions are in the frame of the clip's start. Undoing the yaw at a turns the
    // difference into the character's own frame at a, which is what Then expects when deltas are
    // chained.
    d.position = glm::inverse(AngleAxis(ya, Vec::up)) * (Sample(rootPosition, b) - Sample(rootPosition, a));
    d.yaw = yb - ya;
    return d;
}

// Splits a looping interval into the rest of the first loop, the whole loops between, and the
// start of the last one. With length 1, a = 0.75 and b = 2.25 this is 0.75 to 1, one full cycle,
// then 0 to 0.25. Sampling only the wrapped ends would lose the travel of the loops in between. An
// empty or backward interval yields no motion.
RootDelta AnimationClip::RootMotion(double a, double b) const {
    if (!HasRootMotion() || b <= a || length <= 0) return {};
    const double len = static_cast<double>(length);
    if (!loop)
        return RootBetween(static_cast<float>(std::clamp(a, 0.0, len)),
                           static_cast<float>(std::clamp(b, 0.0, len)));
    // Loop numbers are kept as doubles, and the local times are narrowed to float only after the
    // whole loops are subtracted, so a clip that has played for hours keeps its precision.
    const double ka = std::floor(a / len), kb = std::floor(b / len);
    const auto la = static_cast<float>(a - ka * len), lb = static_cast<float>(b - kb * len);
    if (ka == kb) return RootBetween(la, lb);
    RootDelta d = RootBetween(la, length);
    const RootDelta cycle = RootBetween(0, length);
    // A frame longer than a thousand loops is not a frame; stop counting there.
    const double whole = std::min(kb - ka - 1, 1000.0);
    for (double k = 0; k < whole; k += 1) d = d.Then(cycle);
    // When b falls exactly on a loop boundary, lb is 0 and this last piece adds nothing, the loop
    // before having been counted in full.
    return d.Then(RootBetween(0, lb));
}

// --- reading ----------------------------------------------------------------------------------

namespace {

// Accepts both channel forms: a bare list of keys, or an object with times and keys. A bare list
// leaves times empty, which is the mark Locate uses for evenly spread keys. Convert receives the
// key and its location text, so an error names the key, such as "[3]" after the field.
template <typename T, typename Convert>
Curve<T> ReadCurve(const Json& v, const std::string& where, Convert convert) {
    Curve<T> c;
    const Json* keys = &v;
    if (v.is_object()) {
        keys = &Require(v, "v", where);
        const Json& t = Require(v, "t", where);
        RequireArray(t, Field(where, "t"));
        for (std::size_t i = 0; i < t.size(); ++i) c.times.push_back(ToFloat(t[i], Field(where, "t")));
    }
    RequireArray(*keys, where);
    for (std::size_t i = 0; i < keys->size(); ++i)
        c.keys.push_back(convert((*keys)[i], fmt::format("{}[{}]", where, i)));
    // Elsewhere an empty curve means the channel is absent, so a channel that is written down must
    // bring at least one key.
    if (keys->empty()) Fail(where, "a curve needs at least one key");
    if (!c.times.empty() && c.times.size() != c.keys.size())
        Fail(where, fmt::format("{} times for {} keys", c.times.size(), c.keys.size()));
    return c;
}

// Reads times for the active and property tracks. Whether their number matches the values is left
// to Validate, once both lists are known.
std::vector<float> ReadTimes(const Json& obj, const std::string& where) {
    std::vector<float> out;
    const Json& t = Require(obj, "t", where);
    RequireArray(t, Field(where, "t"));
    for (const Json& e : t) out.push_back(ToFloat(e, Field(where, "t")));
    return out;
}

// Equal neighbours pass because they encode a step. The end has a slack of 0.001 s: on a clip of
// length 1 a key at 1.0005 is accepted and one at 1.002 is refused. Evenly spread curves have no
// times and pass untouched.
template <typename T>
void CheckTimes(const Curve<T>& c, float length, const std::string& where) {
    for (std::size_t i = 0; i < c.times.size(); ++i) {
        if (c.times[i] < 0 || c.times[i] > length + 1e-3f)
            Fail(where, fmt::format("key time {} outside the clip", c.times[i]));
        if (i > 0 && c.times[i] < c.times[i - 1]) Fail(where, "key times must not decrease");
    }
}

// Rounding happens in double so the text stays short: the float 0.1 widens to about 0.100000001,
// which this brings back to 0.1.
double Round4(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}

Json QuatJson(const Quat& q) {
    return Json::array({Round4(q.x), Round4(q.y), Round4(q.z), Round4(q.w)});
}
Json Vec3Json(const Vec3& v) {
    return Json::array({Round4(v.x), Round4(v.y), Round4(v.z)});
}

// Writes back the form ReadCurve takes: the bare key list when the keys are evenly spread, the
// object form otherwise.
template <typename T, typename ToJ>
Json CurveJson(const Curve<T>& c, ToJ toJ) {
    Json keys = Json::array();
    for (const T& k : c.keys) keys.push_back(toJ(k));
    if (c.times.empty()) return keys;
    Json t = Json::array();
    for (float x : c.times) t.push_back(Round4(x));
    return Json{{"t", t}, {"v", keys}};
}

}  // namespace

void AnimationClip::Validate() const {
    // Written as a negated test so that a NaN length fails too; "length <= 0" would let it
    // through.
    if (!(length > 0)) Fail("field 'length'", "a clip must be longer than zero");
    for (const TransformCurve& c : curves) {
        const std::string w = fmt::format("curve '{}'", c.path);
        CheckTimes(c.rotation, length, w + ": field 'rot'");
        CheckTimes(c.position, length, w + ": field 'pos'");
        CheckTimes(c.scale, length, w + ": field 'scale'");
    }
    CheckTimes(rootPosition, length, "root: field 'pos'");
    CheckTimes(rootYaw, length, "root: field 'yaw'");
    for (const AnimationEvent& e : events)
        if (e.time < 0 || e.time > length + 1e-3f)
            Fail(fmt::format("event '{}'", e.function), fmt::format("time {} outside the clip", e.time));
    for (const PropertyTrack& p : propertyTracks) {
        const std::string w = fmt::format("property '{}.{}'", p.component, p.field);
        if (p.values.empty() || p.values.size() != p.times.size()) Fail(w, "needs as many values as times");
        // values[0] exists here because an empty list has already failed above. Equal sizes let
        // neighbouring keys be interpolated number by number.
        for (const auto& v : p.values)
            if (v.empty() || v.size() > 4 || v.size() != p.values[0].size())
                Fail(w, "values need 1 to 4 numbers each, all alike");
    }
    for (const ActiveTrack& a : activeTracks)
        if (a.values.empty() || a.values.size() != a.times.size())
            Fail(fmt::format("active '{}'", a.path), "needs as many values as times");
}

// Only the length is required; absent lists stay empty and the name may be blank. Parsing deals
// with shapes and types, and the rules that relate fields to each other wait for Validate at the
// end.
AnimationClip AnimationClip::FromJson(const Json& j) {
    RequireObject(j, "");
    AnimationClip clip;
    clip.name = GetString(j, "name", "", "");
    clip.length = ToFloat(Require(j, "length", ""), "field 'length'");
    clip.loop = GetBool(j, "loop", false, "");
    if (const Json* list = Find(j, "curves")) {
        RequireArray(*list, "field 'curves'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& c = (*list)[i];
            // Errors name the entry by index until its path has been read, and by path from then
            // on.
            std::string where = fmt::format("curves[{}]", i);
            RequireObject(c, where);
            TransformCurve tc;
            tc.path = GetString(c, "path", "", where);
            where = fmt::format("curve '{}'", tc.path);
            if (const Json* v = Find(c, "rot"))
                tc.rotation = ReadCurve<Quat>(*v, Field(where, "rot"), ToQuat);
            if (const Json* v = Find(c, "pos"))
                tc.position = ReadCurve<Vec3>(*v, Field(where, "pos"), ToVec3);
            if (const Json* v = Find(c, "scale"))
                tc.scale = ReadCurve<Vec3>(*v, Field(where, "scale"), ToVec3);
            // ReadCurve refuses empty lists, so this is reached when none of the three channels is
            // present.
            if (tc.rotation.empty() && tc.position.empty() && tc.scale.empty())
                Fail(where, "no rot, pos or scale keys");
            clip.curves.push_back(std::move(tc));
        }
    }
    if (const Json* root = Find(j, "root")) {
        RequireObject(*root, "field 'root'");
        if (const Json* v = Find(*root, "pos"))
            clip.rootPosition = ReadCurve<Vec3>(*v, "root: field 'pos'", ToVec3);
        if (const Json* v = Find(*root, "yaw"))
            clip.rootYaw = ReadCurve<float>(*v, "root: field 'yaw'", ToFloat);
    }
    if (const Json* list = Find(j, "events")) {
        RequireArray(*list, "field 'events'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& e = (*list)[i];
            const std::string where = fmt::format("events[{}]", i);
            RequireObject(e, where);
            AnimationEvent ev;
            ev.function = ToString(Require(e, "function", where), Field(where, "function"));
            ev.time = ToFloat(Require(e, "time", where), Field(where, "time"));
            ev.optional = GetBool(e, "optional", false, where);
            if (const Json* v = Find(e, "target")) ev.target = ToString(*v, Field(where, "target"));
            // The three keys write the same variant, so a second one would silently replace the
            // first; counting them turns that into an error.
            int args = 0;
            if (const Json* v = Find(e, "int")) ev.arg = ToInt(*v, Field(where, "int")), ++args;
            if (const Json* v = Find(e, "float")) ev.arg = ToFloat(*v, Field(where, "float")), ++args;
            if (const Json* v = Find(e, "string")) ev.arg = ToString(*v, Field(where, "string")), ++args;
            if (args > 1) Fail(where, "an event takes at most one argument (int, float or string)");
            clip.events.push_back(std::move(ev));
        }
        // Events at the same time keep their order in the file. ForEachEvent walks the list as it
        // stands, so this sort is what makes events fire in time order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    if (const Json* list = Find(j, "active")) {
        RequireArray(*list, "field 'active'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& a = (*list)[i];
            const std::string where = fmt::format("active[{}]", i);
            RequireObject(a, where);
            ActiveTrack t;
            t.path = GetString(a, "path", "", where);
            t.times = ReadTimes(a, where);
            const Json& v = Require(a, "v", where);
            RequireArray(v, Field(where, "v"));
            for (const Json& b : v) {
                if (!b.is_boolean()) Fail(Field(where, "v"), "expected true or false");
                t.values.push_back(b.get<bool>());
            }
            clip.activeTracks.push_back(std::move(t));
        }
    }
    if (const Json* list = Find(j, "properties")) {
        RequireArray(*list, "field 'properties'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& p = (*list)[i];
            const std::string where = fmt::format("properties[{}]", i);
            RequireObject(p, where);
            PropertyTrack t;
            t.path = GetString(p, "path", "", where);
            t.component = ToString(Require(p, "component", where), Field(where, "component"));
            t.field = ToString(Require(p, "field", where), Field(where, "field"));
            t.times = ReadTimes(p, where);
            const Json& v = Require(p, "v", where);
            RequireArray(v, Field(where, "v"));
            for (const Json& k : v) {
                std::vector<float> key;
                // A scalar field may be written as a bare number: 0.5 is stored as the one-element
                // key {0.5}, and ToJson writes it back bare.
                if (k.is_array()) {
                    for (const Json& x : k) key.push_back(ToFloat(x, Field(where, "v")));
                } else {
                    key.push_back(ToFloat(k, Field(where, "v")));
                }
                t.values.push_back(std::move(key));
            }
            clip.propertyTracks.push_back(std::move(t));
        }
    }
    clip.Validate();
    return clip;
}

// Empty lists and false optional flags are left out, since FromJson reads their absence as the
// same values.
Json AnimationClip::ToJson() const {
    Json j;
    j["name"] = name;
    j["length"] = Round4(length);
    j["loop"] = loop;
    if (!curves.empty()) {
        Json list = Json::array();
        for (const TransformCurve& c : curves) {
            Json cj;
            cj["path"] = c.path;
            if (!c.rotation.empty()) cj["rot"] = CurveJson(c.rotation, QuatJson);
            if (!c.position.empty()) cj["pos"] = CurveJson(c.position, Vec3Json);
            if (!c.scale.empty()) cj["scale"] = CurveJson(c.scale, Vec3Json);
            list.push_back(std::move(cj));
        }
        j["curves"] = std::move(list);
    }
    if (HasRootMotion()) {
        Json r;
        if (!rootPosition.empty()) r["pos"] = CurveJson(rootPosition, Vec3Json);
        if (!rootYaw.empty()) r["yaw"] = CurveJson(rootYaw, [](float v) { return Json(Round4(v)); });
        j["root"] = std::move(r);
    }
    if (!events.empty()) {
        Json list = Json::array();
        for (const AnimationEvent& e : events) {
            Json ej{{"time", Round4(e.time)}, {"function", e.function}};
            // The variant holds one alternative at a time, so at most one of these keys is
            // written, as FromJson demands.
            if (auto* i = std::get_if<int>(&e.arg)) ej["int"] = *i;
            if (auto* f = std::get_if<float>(&e.arg)) ej["float"] = Round4(*f);
            if (auto* s = std::get_if<std::string>(&e.arg)) ej["string"] = *s;
            if (e.optional) ej["optional"] = true;
            if (!e.target.empty()) ej["target"] = e.target;
            list.push_back(std::move(ej));
        }
        j["events"] = std::move(list);
    }
    if (!activeTracks.empty()) {
        Json list = Json::array();
        for (const ActiveTrack& a : activeTracks) {
            Json t = Json::array();
            for (float x : a.times) t.push_back(Round4(x));
            list.push_back(Json{{"path", a.path}, {"t", t}, {"v", a.values}});
        }
        j["active"] = std::move(list);
    }
    if (!propertyTracks.empty()) {
        Json list = Json::array();
        for (const PropertyTrack& p : propertyTracks) {
            Json t = Json::array(), v = Json::array();
            for (float x : p.times) t.push_back(Round4(x));
            for (const auto& key : p.values) {
                if (key.size() == 1) {
                    v.push_back(Round4(key[0]));
                } else {
                    Json k = Json::array();
                    for (float x : key) k.push_back(Round4(x));
                    v.push_back(std::move(k));
                }
            }
            list.push_back(
                Json{{"path", p.path}, {"component", p.component}, {"field", p.field}, {"t", t}, {"v", v}});
        }
        j["properties"] = std::move(list);
    }
    return j;
}

// Reports bad files through the result. A reader error is passed on as it is, and an AnimDataError
// gains the file path here, because FromJson knows only the location inside the document.
LoadResult<AnimationClip> AnimationClip::LoadFile(const std::filesystem::path& file) {
    auto doc = ReadJsonFile(file);
    if (!doc) return LoadResult<AnimationClip>::Failed(doc.errors.front());
    try {
        LoadResult<AnimationClip> r;
        r.value = std::make_shared<AnimationClip>(AnimationClip::FromJson(*doc.value));
        // An unnamed clip takes the file name without its extension: "walk.json" becomes "walk".
        if (r.value->name.empty()) r.value->name = file.stem().string();
        return r;
    } catch (const AnimDataError& e) {
        return LoadResult<AnimationClip>::Failed(e.ToLoadError(file.string()));
    }
}

std::shared_ptr<AnimationClip> AssetLoader<AnimationClip>::Load(const std::filesystem::path& file, Engine&) {
    // On failure the value is null, so callers must be ready for a null clip; the errors go to the
    // log here and are not returned.
    auto r = AnimationClip::LoadFile(file);
    LogLoadErrors(r);
    return r.value;
}

}  // namespace nb
