/*
 * Chooses at compile time, through specialisations of one template, the code that turns a JSON
 * value into a C++ value. Read writes into `out` and reports bad input through ctx.Fail; kinds
 * that can lead to object references also have Remap, which swaps pointers through a table. Lists
 * and arrays go back through ReadField and RemapField for their elements, so kinds can nest.
 * Object references are not settled inside Read: a callback given to the context fills them in, so
 * a field being read must stay at its address until then.
 */
#pragma once
// How each kind of field is read from a scene file, copied and remapped by Instantiate. Add a
// specialisation of FieldTraits<T> for a new kind; records (plain structs with a static
// Describe(TypeBuilder<T>&)) and enums with EnumNames<E> work without one.
#include <array>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/asset_cache.h"
#include "platform/core/game_object.h"
#include "platform/core/layer_mask.h"
#include "platform/core/math.h"
#include "platform/core/read_context.h"
#include "platform/core/routine.h"

namespace nb {

template <typename T>
class TypeBuilder;

/// Optional names of an enum's values for scene files: specialise with a static
/// `std::vector<std::pair<std::string_view, E>> Get()`.
template <typename E>
struct EnumNames;

// Component classes are left out even when they have a matching Describe, so a component does not
// count as a plain record.
template <typename T>
concept DescribedRecord = requires(TypeBuilder<T>& b) {
    T::Describe(b);
}
&&!std::derived_from<T, Component>;

// An enum without a name table is still readable, but only by number.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Get();
};

// Enable lets one partial specialisation cover a family of types, as the enum one below does with
// enable_if. The primary template stays undefined, so using Read on a kind with no specialisation
// is a compile error.
template <typename T, typename Enable = void>
struct FieldTraits;

namespace detail {
float ReadFloat(const nlohmann::json& v, ReadContext& ctx);
int ReadInt(const nlohmann::json& v, ReadContext& ctx);
Vec3 ReadVec3(const nlohmann::json& v, ReadContext& ctx);
Color ReadColor(const nlohmann::json& v, ReadContext& ctx);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static void Read(const nlohmann::json& v, bool& out, ReadContext& ctx) {
        if (!v.is_boolean()) ctx.Fail("expected true or false");
        out = v.get<bool>();
    }
};
template <>
struct FieldTraits<int> {
    static void Read(const nlohmann::json& v, int& out, ReadContext& ctx) { out = detail::ReadInt(v, ctx); }
};
template <>
struct FieldTraits<float> {
    static void Read(const nlohmann::json& v, float& out, ReadContext& ctx) {
        out = detail::ReadFloat(v, ctx);
    }
};
template <>
struct FieldTraits<std::string> {
    static void Read(const nlohmann::json& v, std::string& out, ReadContext& ctx) {
        // Null and "" give the same result, an empty string.
        if (v.is_null()) {
            out.clear();
            return;
        }
        if (!v.is_string()) ctx.Fail("expected a string");
        out = v.get<std::string>();
    }
};
template <>
struct FieldTraits<Vec3> {
    static void Read(const nlohmann::json& v, Vec3& out, ReadContext& ctx) { out = detail::ReadVec3(v, ctx); }
};
template <>
struct FieldTraits<Vec2> {
    static void Read(const nlohmann::json& v, Vec2& out, ReadContext& ctx) {
        if (!v.is_array() || v.size() != 2) ctx.Fail("expected [x, y]");
        out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx)};
    }
};
/// Colours: [r, g, b(, a)] in 0..1 or "#rrggbb(aa)".
template <>
struct FieldTraits<Vec4> {
    static void Read(const nlohmann::json& v, Vec4& out, ReadContext& ctx) {
        out = detail::ReadColor(v, ctx);
    }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static void Read(const nlohmann::json& v, Quat& out, ReadContext& ctx) {
        out = Euler(detail::ReadVec3(v, ctx));
    }
};
/// Layer masks: a number (the bits) or a list of layer indexes.
template <>
struct FieldTraits<LayerMask> {
    static void Read(const nlohmann::json& v, LayerMask& out, ReadContext& ctx);
};
/// A reusable wait: its length in seconds.
template <>
struct FieldTraits<Wait> {
    static void Read(const nlohmann::json& v, Wait& out, ReadContext& ctx) {
        out = Wait(detail::ReadFloat(v, ctx));
    }
};

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const nlohmann::json& v, E& out, ReadContext& ctx) {
        if constexpr (NamedEnum<E>) {
            if (v.is_string()) {
                // Names are compared exactly, case included, and the first match in table order
                // wins.
                for (const auto& [n, e] : EnumNames<E>::Get()) {
                    if (n == v.get<std::string>()) {
                        out = e;
                        return;
                    }
                }
                ctx.Fail("unknown value '" + v.get<std::string>() + "'");
            }
        }
        // The only route for an enum without names; a named one comes here when the value is not a
        // string. A 2 in the file becomes the enumerator whose value is 2.
        out = static_cast<E>(detail::ReadInt(v, ctx));
    }
};

/// References: "Path/In/File" or {"ref": "Path"} inside the file, {"prefab": "name"} for a
/// template, null for none.
template <typename T>
struct FieldTraits<Ref<T>> {
    static void Read(const nlohmann::json& v, Ref<T>& out, ReadContext& ctx) {
        // Cleared first, so null or a reference that is not resolved leaves no earlier pointer
        // behind.
        out = nullptr;
        if (v.is_null()) return;
        // The callback keeps `out` by reference and writes it when the context runs it, so the Ref
        // must not move or die before then. It returns an empty string on success, otherwise the
        // text of the error.
        ctx.DeferObjectRef(v, [&out](GameObject* go) -> std::string {
            if constexpr (std::is_same_v<T, GameObject>) {
                out = go;
            } else if constexpr (std::is_same_v<T, Transform>) {
                out = &go->transform();
            } else {
                T* c = go->GetComponent<T>();
                if (!c) return "object '" + go->Path() + "' has no " + std::string(T::NbTypeName());
                out = c;
            }
            return {};
        });
    }
    static void Remap(Ref<T>& r, const RemapTable& table) {
        // An empty reference is left alone. One whose target is not in the table keeps that
        // target, so a copy goes on pointing at objects that were not copied with it.
        if (T* p = r.Get()) {
            auto it = table.find(static_cast<const Object*>(p));
            // The table stores base Object pointers, so the cast back relies on each entry mapping
            // an object to one of the same type.
            if (it != table.end()) r = static_cast<T*>(it->second);
        }
    }
};

/// Assets: a path relative to the asset root.
template <typename T>
struct FieldTraits<Asset<T>> {
    static void Read(const nlohmann::json& v, Asset<T>& out, ReadContext& ctx) {
        // Null therefore means no asset, whatever the field held before.
        out = {};
        if (v.is_null()) return;
        if (!v.is_string()) ctx.Fail("expected an asset path");
        // Unlike object references, assets are loaded during Read, so a wrong path is reported
        // while its field is being read.
        out = AssetCacheOf(ctx.engine()).template Load<T>(v.get<std::string>());
        if (!out) ctx.Fail("cannot load asset '" + v.get<std::string>() + "'");
    }
};

template <typename T>
struct FieldTraits<std::optional<T>> {
    static void Read(const nlohmann::json& v, std::optional<T>& out, ReadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        // The value must exist before it is read: Read needs an object to fill, and a deferred
        // reference may bind to its address. This calls FieldTraits<T> directly, not ReadField, so
        // T needs a specialisation of its own.
        out.emplace();
        FieldTraits<T>::Read(v, *out, ctx);
    }
};

// Detects whether a kind has a Remap. Kinds such as int and bool have none and do not satisfy it.
template <typename T>
concept Remappable = requires(T& t, const RemapTable& m) {
    FieldTraits<T>::Remap(t, m);
};

// Declared ahead of the list and array traits, which call it for each element.
template <typename T>
void RemapField(T& value, const RemapTable& table);

template <typename T>
void ReadField(const nlohmann::json& v, T& out, ReadContext& ctx);

template <typename T>
struct FieldTraits<std::vector<T>> {
    static void Read(const nlohmann::json& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) ctx.Fail("expected a list");
        // Sized first: deferred references point into the elements.
        out.clear();
        // Resizing after clear() makes every element start from its default instead of keeping an
        // old value.
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) ReadField(v[i], out[i], ctx);
    }
    static void Remap(std::vector<T>& list, const RemapTable& table) {
        for (auto& e : list) RemapField(e, table);
    }
};

template <typename T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
    static void Read(const nlohmann::json& v, std::array<T, N>& out, ReadContext& ctx) {
        if (!v.is_array() || v.size() > N) ctx.Fail("expected a list of at most " + std::to_string(N));
        // A shorter list is accepted: two values for an array of four set out[0] and out[1] and
        // leave the other two as they were.
        for (std::size_t i = 0; i < v.size(); ++i) ReadField(v[i], out[i], ctx);
    }
    static void Remap(std::array<T, N>& list, const RemapTable& table) {
        for (auto& e : list) RemapField(e, table);
    }
};

}  // namespace nb
