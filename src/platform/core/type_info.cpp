/*
 * Looks up run-time type descriptions by name and turns loosely typed input, JSON values and
 * by-name call arguments, into typed values. The two paths treat a mismatch differently: the JSON
 * readers report it through ReadContext::Fail, while the ConvertArg overloads quietly return a
 * zero, empty or null value. Compound readers build on the scalar ones, so vectors, colours and
 * layer lists share the same number checks.
 */
#include "platform/core/type_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/type_builder.h"

namespace nb {

// Linear scan in which the first match wins if a name occurs twice. The result points into the
// fields vector, so adding fields can invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : byName_) out.push_back(n);
    // Hash map order is unspecified; sorting gives callers a repeatable list.
    std::sort(out.begin(), out.end());
    return out;
}

namespace detail {

float ReadFloat(const nlohmann::json& v, ReadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number");
    const double d = v.get<double>();
    // 1e39 is finite as a double but infinite as a float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        ctx.Fail("expected a finite number within float range");
    return static_cast<float>(d);
}

int ReadInt(const nlohmann::json& v, ReadContext& ctx) {
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) ctx.Fail("integer out of range");
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Whole numbers written as floats pass, so 3.0 reads as 3 and 3.5 is refused. NaN differs
        // from its own floor and infinity exceeds the limit, so both are refused too. The range
        // test comes before the cast because converting an out-of-range double to int is
        // undefined.
        if (d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) ctx.Fail("expected an integer");
        return static_cast<int>(d);
    }
    ctx.Fail("expected an integer");
    return 0;
}

Vec3 ReadVec3(const nlohmann::json& v, ReadContext& ctx) {
    if (!v.is_array() || v.size() != 3) ctx.Fail("expected [x, y, z]");
    return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx)};
}

Color ReadColor(const nlohmann::json& v, ReadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            !std::all_of(s.begin() + 1, s.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            ctx.Fail("expected a colour like \"#rrggbb\" or \"#rrggbbaa\"");
        // Reads two hex digits from index i: "#ff8000" gives 255, 128 and 0, so about 1, 0.502 and
        // 0, with alpha 1. The digit check above matters because stoi would throw or stop early on
        // other characters.
        auto byte = [&](std::size_t i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) ctx.Fail("expected [r, g, b] or [r, g, b, a]");
    // Array components are not limited to 0..1, only to finite floats.
    return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx),
            v.size() == 4 ? ReadFloat(v[3], ctx) : 1.0f};
}

template <>
int ConvertArg<int>(const MethodArg& arg) {
    if (auto* i = std::get_if<int>(&arg)) return *i;
    // The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* f = std::get_if<float>(&arg)) return static_cast<int>(*f);
    return 0;
}
template <>
float ConvertArg<float>(const MethodArg& arg) {
    if (auto* f = std::get_if<float>(&arg)) return *f;
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    return 0;
}
template <>
bool ConvertArg<bool>(const MethodArg& arg) {
    // Only an int argument can read true; a float or string gives false.
    if (auto* i = std::get_if<int>(&arg)) return *i != 0;
    return false;
}
template <>
std::string ConvertArg<std::string>(const MethodArg& arg) {
    if (auto* s = std::get_if<std::string>(&arg)) return *s;
    return {};
}
template <>
GameObject* ConvertArg<GameObject*>(const MethodArg& arg) {
    if (auto* g = std::get_if<GameObject*>(&arg)) return *g;
    return nullptr;
}

}  // namespace detail

void FieldTraits<LayerMask>::Read(const nlohmann::json& v, LayerMask& out, ReadContext& ctx) {
    if (v.is_number_integer()) {
        const auto bits = v.get<std::int64_t>();
        if (bits < 0 || bits > 0xFFFFFFFFLL) ctx.Fail("layer mask out of range");
        out.value = static_cast<std::uint32_t>(bits);
        return;
    }
    if (!v.is_array()) ctx.Fail("expected a layer mask (bits or a list of layers)");
    // A list replaces the old mask, so an empty list clears it. [0, 3] gives 1 | 8 = 9, and
    // repeated layers change nothing.
    out.value = 0;
    for (const auto& e : v) {
        const int layer = detail::ReadInt(e, ctx);
        if (layer < 0 || layer > 31) ctx.Fail("layer outside 0..31");
        out.value |= 1u << static_cast<unsigned>(layer);
    }
}

}  // namespace nb
