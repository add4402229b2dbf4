/*
 * Reads typed values out of parsed JSON for the animation loaders. The To functions check and
 * convert one value, the Get functions look up an optional member through Find and pass it on with
 * a place extended by Field, and Require insists on a member. Every rejection goes through Fail,
 * which throws, so a caller gets either a usable value or an AnimDataError that names the place.
 */
#include "platform/anim/anim_json.h"

#include <cctype>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace nb::animjson {

void Fail(std::string_view where, std::string_view what) {
    throw AnimDataError(std::string(where), std::string(what));
}

// An empty place leaves out the leading colon, so a member at the top of a file reads "field
// 'speed'".
std::string Field(std::string_view where, std::string_view key) {
    if (where.empty()) return fmt::format("field '{}'", key);
    return fmt::format("{}: field '{}'", where, key);
}

float ToFloat(const Json& v, std::string_view where) {
    if (!v.is_number()) Fail(where, "expected a number");
    const double d = v.get<double>();
    // 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(where, "expected a finite number within float range");
    return static_cast<float>(d);
}

int ToInt(const Json& v, std::string_view where) {
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        // The value is held in 64 bits until this check, so 3000000000 is refused instead of
        // wrapping when narrowed.
        if (i < INT32_MIN || i > INT32_MAX) Fail(where, "integer out of range");
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Whole numbers written as floats pass: 3.0 gives 3, while 3.5 falls through to the
        // failure. The limit of 2e9 lies inside the int range, which keeps the cast defined.
        if (d == std::floor(d) && std::abs(d) < 2e9) return static_cast<int>(d);
    }
    Fail(where, "expected an integer");
}

namespace {
float Component(const Json& v, std::size_t i, std::string_view where) {
    // The place is passed on without the index, so a bad element is reported under the name of the
    // whole list.
    return ToFloat(v[i], where);
}
}  // namespace

Vec2 ToVec2(const Json& v, std::string_view where) {
    if (!v.is_array() || v.size() != 2) Fail(where, "expected [x, y]");
    return {Component(v, 0, where), Component(v, 1, where)};
}

Vec3 ToVec3(const Json& v, std::string_view where) {
    if (!v.is_array() || v.size() != 3) Fail(where, "expected [x, y, z]");
    return {Component(v, 0, where), Component(v, 1, where), Component(v, 2, where)};
}

Quat ToQuat(const Json& v, std::string_view where) {
    // The length of the list picks the meaning: three numbers are angles, four are a raw
    // quaternion.
    if (v.is_array() && v.size() == 3) return Euler(ToVec3(v, where));
    if (!v.is_array() || v.size() != 4)
        Fail(where, "expected a quaternion [x, y, z, w] or Euler angles [x, y, z]");
    const float x = Component(v, 0, where), y = Component(v, 1, where), z = Component(v, 2, where),
                w = Component(v, 3, where);
    // The sum is the squared length, so this refuses lengths below about 0.0001, which give no
    // usable direction.
    if (x * x + y * y + z * z + w * w < 1e-8f) Fail(where, "quaternion of zero length");
    return QuatFromRaw(x, y, z, w);
}

Color ToColor(const Json& v, std::string_view where) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // The length and each digit are checked before any conversion, so std::stoi below sees
        // only valid hex pairs and cannot throw an error of its own without a place.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (std::size_t i = 1; ok && i < s.size(); ++i)
            ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
        if (!ok) Fail(where, "expected a colour like \"#rrggbb\"");
        auto byte = [&](std::size_t i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        // "#ff8000" gives 1, 128 / 255 = about 0.502, and 0, with alpha 1 because the last pair is
        // absent.
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) Fail(where, "expected a colour");
    // List numbers are taken as they stand, without the division by 255, so full red is [1, 0, 0]
    // and not [255, 0, 0].
    return {Component(v, 0, where), Component(v, 1, where), Component(v, 2, where),
            v.size() == 4 ? Component(v, 3, where) : 1.0f};
}

// The reference points into v and is valid only while that JSON value lives unchanged.
const std::string& ToString(const Json& v, std::string_view where) {
    if (!v.is_string()) Fail(where, "expected a string");
    return v.get_ref<const std::string&>();
}

// A null member counts as absent, so writing null in a file selects the default. A value that is
// not an object also yields nullptr, so callers that care must use RequireObject first. The
// pointer refers into obj.
const Json* Find(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json& Require(const Json& obj, std::string_view key, std::string_view where) {
    const Json* v = Find(obj, key);
    // The place stays that of the enclosing object and the key goes into the message: "bone 'Hip':
    // missing field 'size'".
    if (!v) Fail(where, fmt::format("missing field '{}'", key));
    return *v;
}

float GetFloat(const Json& obj, std::string_view key, float def, std::string_view where) {
    const Json* v = Find(obj, key);
    // The default covers absence only; a member of the wrong type still throws, under the place
    // extended with its key.
    return v ? ToFloat(*v, Field(where, key)) : def;
}

int GetInt(const Json& obj, std::string_view key, int def, std::string_view where) {
    const Json* v = Find(obj, key);
    return v ? ToInt(*v, Field(where, key)) : def;
}

bool GetBool(const Json& obj, std::string_view key, bool def, std::string_view where) {
    const Json* v = Find(obj, key);
    if (!v) return def;
    // Numbers and strings are not converted, so 1 or "true" fails here.
    if (!v->is_boolean()) Fail(Field(where, key), "expected true or false");
    return v->get<bool>();
}

std::string GetString(const Json& obj, std::string_view key, std::string_view def, std::string_view where) {
    const Json* v = Find(obj, key);
    return v ? ToString(*v, Field(where, key)) : std::string(def);
}

void RequireObject(const Json& v, std::string_view where) {
    if (!v.is_object()) Fail(where, "expected an object");
}

void RequireArray(const Json& v, std::string_view where) {
    if (!v.is_array()) Fail(where, "expected a list");
}

}  // namespace nb::animjson
