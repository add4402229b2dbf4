/*
 * Turns a class's static Describe into type-erased tables that the engine can use without knowing
 * the class. TypeBuilder wraps each member pointer in closures taking a void* or a Component&, and
 * TypeOf collects them once per component class, with its lineage and factory. Plain records get
 * only a field table, from RecordFields, which ReadField and RemapField use to descend into nested
 * records.
 */
#pragma once
// Describing a class to the engine:
//
//   class Spinner : public nb::Component {
//       NB_COMPONENT(Spinner)
//       float speed = 90;
//       nb::Ref<nb::Transform> target;
//       void Update() override;
//       void Reverse();
//       static void Describe(nb::TypeBuilder<Spinner>& t) {
//           t.Field("speed", &Spinner::speed).Field("target", &Spinner::target).Method("Reverse",
//           &Spinner::Reverse);
//       }
//   };
//
// The same builder describes plain records (structs nested in a component's fields).
#include <string>
#include <type_traits>

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/core/type_info.h"

namespace nb {

// Declared ahead of TypeBuilder because ReadField and RemapField need it, while its body needs the
// complete builder.
template <typename T>
struct RecordFields {
    static const std::vector<FieldInfo>& Get();
};

// Walks the keys in the JSON, not the fields of the record, so a field the file leaves out keeps
// the value it already had.
template <typename T>
void ReadField(const nlohmann::json& v, T& out, ReadContext& ctx) {
    if constexpr (DescribedRecord<T>) {
        if (!v.is_object()) ctx.Fail("expected an object");
        const auto& fields = RecordFields<T>::Get();
        for (auto it = v.begin(); it != v.end(); ++it) {
            FieldScope scope(ctx, it.key());
            const FieldInfo* f = nullptr;
            // The loop does not stop at a match, so of two fields with the same name the one
            // described last is used.
            for (const auto& candidate : fields)
                if (candidate.name == it.key()) f = &candidate;
            // Fail must not return here: f is dereferenced on the next line.
            if (!f) ctx.Fail("unknown field");
            f->read(&out, it.value(), ctx);
        }
    } else {
        FieldTraits<T>::Read(v, out, ctx);
    }
}

// Values that are neither records nor remappable, such as a plain number, compile to no work at
// all.
template <typename T>
void RemapField(T& value, const RemapTable& table) {
    if constexpr (DescribedRecord<T>) {
        for (const auto& f : RecordFields<T>::Get()) f.remap(&value, table);
    } else if constexpr (Remappable<T>) {
        FieldTraits<T>::Remap(value, table);
    }
}

namespace detail {
// Declared without a body; the specialisations below are the argument types Method supports.
// Callers pass the decayed type, so a const std::string& parameter uses the std::string one.
template <typename A>
std::decay_t<A> ConvertArg(const MethodArg& arg);
template <>
int ConvertArg<int>(const MethodArg& arg);
template <>
float ConvertArg<float>(const MethodArg& arg);
template <>
bool ConvertArg<bool>(const MethodArg& arg);
template <>
std::string ConvertArg<std::string>(const MethodArg& arg);
template <>
GameObject* ConvertArg<GameObject*>(const MethodArg& arg);
}  // namespace detail

// Writes into vectors owned by the caller, which must outlive the builder. The closures capture
// member pointers and names, not the builder, so they stay usable after it is gone. With a null
// `methods`, methods are dropped.
template <typename T>
class TypeBuilder {
  public:
    TypeBuilder(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods)
        : fields_(fields), methods_(methods) {}

    /// A serialised field: read from scene files, copied and remapped by Instantiate.
    template <typename M>
    TypeBuilder& Field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        // `self` must have been made from a T*, as TypeInfo::self does; a void* made from a
        // Component* could hold a different address.
        f.read = [member](void* self, const nlohmann::json& v, ReadContext& ctx) {
            ReadField(v, static_cast<T*>(self)->*member, ctx);
        };
        // Plain assignment, so references come across unchanged and are left for remap.
        f.copy = [member](void* dst, const void* src) {
            static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
        };
        f.remap = [member](void* self, const RemapTable& table) {
            RemapField(static_cast<T*>(self)->*member, table);
        };
        fields_.push_back(std::move(f));
        return *this;
    }

    /// A method callable by name, with no argument or one int, float, bool, string or object.
    /// A method returning Routine is started as a routine of the component.
    template <typename R, typename... A>
    TypeBuilder& Method(std::string name, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "methods called by name take at most one argument");
        static_assert(std::is_same_v<R, void> || std::is_same_v<R, Routine>, "return void or Routine");
        MethodInfo m;
        // Copied, not moved, because the closure below captures the name too and starts routines
        // under it.
        m.name = name;
        m.invoke = [fn, name](Component& c, const MethodArg& arg) {
            // Unchecked cast: the component must be a T or derived from it.
            T& self = static_cast<T&>(c);
            if constexpr (std::is_same_v<R, Routine>) {
                if constexpr (sizeof...(A) == 0) {
                    (void)arg;
                    self.StartRoutine(name, (self.*fn)());
                } else {
                    self.StartRoutine(name, (self.*fn)(detail::ConvertArg<std::decay_t<A>>(arg)...));
                }
            } else {
                if constexpr (sizeof...(A) == 0) {
                    (void)arg;
                    (self.*fn)();
                } else {
                    (self.*fn)(detail::ConvertArg<std::decay_t<A>>(arg)...);
                }
            }
        };
        if (methods_) methods_->push_back(std::move(m));
        return *this;
    }

    /// Takes over the fields and methods a base component class describes.
    template <typename B>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = TypeOf<B>();
        for (const FieldInfo& bf : base.fields) {
            FieldInfo f;
            f.name = bf.name;
            // The base's closure expects a void* made from a B*, so the pointer goes back to T*
            // and then to B*. With several bases the two addresses can differ, and passing `self`
            // straight on would reach the wrong memory.
            f.read = [r = bf.read](void* self, const nlohmann::json& v, ReadContext& ctx) {
                r(static_cast<B*>(static_cast<T*>(self)), v, ctx);
            };
            f.copy = [c = bf.copy](void* dst, const void* src) {
                c(static_cast<B*>(static_cast<T*>(dst)), static_cast<const B*>(static_cast<const T*>(src)));
            };
            f.remap = [m = bf.remap](void* self, const RemapTable& table) {
                m(static_cast<B*>(static_cast<T*>(self)), table);
            };
            fields_.push_back(std::move(f));
        }
        // Methods need no wrapper: they take a Component& and do their own cast.
        if (methods_)
            for (const MethodInfo& m : base.methods) methods_->push_back(m);
        return *this;
    }

  private:
    std::vector<FieldInfo>& fields_;
    std::vector<MethodInfo>* methods_;
};

template <typename T>
const std::vector<FieldInfo>& RecordFields<T>::Get() {
    // Built on first use and kept. Describe only stores closures, which look up nested tables when
    // run, so a record that contains a list of its own type does not re-enter this initialiser.
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        TypeBuilder<T> b(f, nullptr);
        T::Describe(b);
        return f;
    }();
    return fields;
}

template <typename T>
const TypeInfo& TypeOf() {
    static_assert(RegisteredComponent<T>,
                  "a component class must start with NB_COMPONENT(ClassName) (it would pass for its base)");
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = std::string(T::NbTypeName());
        t.hooks = T::NbHooks();
        // Only the address is taken while `info` is still being built, which is valid. The order
        // is most derived first: for C : B : A it is C, B, A, and Component itself is not listed.
        t.lineage.push_back(&info);
        if constexpr (!std::is_same_v<typename T::NbBase, Component>) {
            const TypeInfo& base = TypeOf<typename T::NbBase>();
            t.lineage.insert(t.lineage.end(), base.lineage.begin(), base.lineage.end());
        }
        // An abstract class, or one without a default constructor, is still described but has
        // `create` left empty.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
        t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        t.constSelf = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
        // A class that merely inherits its base's Describe fails this test, since that one takes a
        // TypeBuilder of the base. It then has no fields or methods of its own table; to get the
        // base's, it needs its own Describe that calls Inherit.
        if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
            TypeBuilder<T> b(t.fields, &t.methods);
            T::Describe(b);
        }
        return t;
    }();
    return info;
}

template <typename T>
void TypeRegistry::Register() {
    // Builds the description now if nothing has asked for it yet; it is a function static, so its
    // address stays the same for the life of the process.
    Add(TypeOf<T>());
}

}  // namespace nb
