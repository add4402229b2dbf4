#pragma once
// Small readers for the animation data files (rigs, clips, controllers). Every failure throws
// AnimDataError with a text naming the place ("state 'Base.Jump': field 'speed': expected a
// number"), which the loaders prefix with the file name.
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/anim/anim_error.h"
#include "platform/core/math.h"

namespace nb {

namespace animjson {

using Json = nlohmann::json;

[[noreturn]] void Fail(std::string_view where, std::string_view what);

/// "where: field 'key'" for nested messages.
std::string Field(std::string_view where, std::string_view key);

float ToFloat(const Json& v, std::string_view where);
int ToInt(const Json& v, std::string_view where);
Vec2 ToVec2(const Json& v, std::string_view where);
Vec3 ToVec3(const Json& v, std::string_view where);
/// [x, y, z, w] as a quaternion, or [x, y, z] as Euler degrees (z, x, y order).
Quat ToQuat(const Json& v, std::string_view where);
/// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
Color ToColor(const Json& v, std::string_view where);
const std::string& ToString(const Json& v, std::string_view where);

/// Optional members: the default when absent (or null), a failure when present but wrong.
float GetFloat(const Json& obj, std::string_view key, float def, std::string_view where);
int GetInt(const Json& obj, std::string_view key, int def, std::string_view where);
bool GetBool(const Json& obj, std::string_view key, bool def, std::string_view where);
std::string GetString(const Json& obj, std::string_view key, std::string_view def, std::string_view where);
/// A required member; fails naming it when absent.
const Json& Require(const Json& obj, std::string_view key, std::string_view where);
/// The member if present and not null, else nullptr.
const Json* Find(const Json& obj, std::string_view key);
void RequireObject(const Json& v, std::string_view where);
void RequireArray(const Json& v, std::string_view where);

}  // namespace animjson
}  // namespace nb
