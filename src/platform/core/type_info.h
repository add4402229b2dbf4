#pragma once
// Run-time description of a component class: its name, the hooks it overrides, a factory, its
// serialised fields (for scene loading and Instantiate) and the methods callable by name
// (buttons, animation events, tween callbacks). Built once per class from NB_COMPONENT and the
// class's optional static Describe(TypeBuilder<T>&).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace nb {

class Component;
class GameObject;
class Engine;
class Object;
class ReadContext;

/// Original object (or component) -> its copy, for Instantiate's reference remapping.
using RemapTable = std::unordered_map<const Object*, Object*>;

/// Argument of a method called by name.
using MethodArg = std::variant<std::monostate, int, float, std::string, GameObject*>;

struct FieldInfo {
    std::string name;
    /// Each takes a pointer to the owning class (the component or record itself).
    std::function<void(void* self, const nlohmann::json& value, ReadContext& ctx)> read;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const RemapTable& table)> remap;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component& self, const MethodArg& arg)> invoke;
};

struct TypeInfo {
    std::string name;
    std::uint32_t hooks = 0;
    /// This class and its registered base classes, most derived first (Component itself is not
    /// listed). Component lookups test membership here instead of casting.
    std::vector<const TypeInfo*> lineage;
    std::function<std::unique_ptr<Component>()> create;
    /// Converts a component of this type to the pointer its field functions expect.
    std::function<void*(Component*)> self;
    std::function<const void*(const Component*)> constSelf;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    /// Whether a component of this class is a `base` (the class itself or derived from it).
    bool IsA(const TypeInfo& base) const {
        return base.lineage.size() <= lineage.size() &&
               lineage[lineage.size() - base.lineage.size()] == &base;
    }

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

/// Name -> type, for scene files. Every class a scene names must be registered.
class TypeRegistry {
  public:
    void Add(const TypeInfo& type) { byName_[type.name] = &type; }
    template <typename T>
    void Register();
    const TypeInfo* Find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    std::vector<std::string> Names() const;

  private:
    std::unordered_map<std::string, const TypeInfo*> byName_;
};

}  // namespace nb
