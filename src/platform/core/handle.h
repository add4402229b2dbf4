#pragma once
// Index-plus-generation handles. Every GameObject and Component gets a slot in its engine's
// HandleTable; a Ref<T> reads as null once its target has been destroyed, and dereferencing a
// dead or empty Ref throws MissingReference, which the frame loop contains per hook call.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace nb {

class Object;

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Handle&) const = default;
};

/// Thrown when game code dereferences a Ref whose target is gone or was never set.
class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class HandleTable {
  public:
    Handle Add(Object* object);
    void Remove(Handle h);
    Object* Resolve(Handle h) const {
        if (h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }
    std::size_t LiveCount() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

/// Base of everything a Ref can name.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Handle handle() const { return handle_; }
    const HandleTable* handleTable() const { return table_; }

  private:
    friend class Engine;
    friend class ObjectRegistration;
    HandleTable* table_ = nullptr;
    Handle handle_{};
};

/// Registers an object in a table for its lifetime (used by the engine when it creates one).
class ObjectRegistration {
  public:
    static void Register(Object& o, HandleTable& table) {
        o.table_ = &table;
        o.handle_ = table.Add(&o);
    }
    static void Unregister(Object& o) {
        if (o.table_) o.table_->Remove(o.handle_);
        o.handle_ = {};
    }
};

[[noreturn]] void ThrowMissingReference(const char* typeName);

/// A weak, checked reference to an engine object of type T.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, game code stores GetComponent results
        if (p) {
            table_ = static_cast<const Object*>(p)->handleTable();
            handle_ = static_cast<const Object*>(p)->handle();
        }
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The target, or nullptr when unset or destroyed.
    T* Get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->Resolve(handle_));
    }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }
    /// True if it was set once, even if the target has died since.
    bool WasAssigned() const { return table_ != nullptr; }

  private:
    T* Checked() const {
        T* p = Get();
        if (!p) ThrowMissingReference(typeid(T).name());
        return p;
    }
    const HandleTable* table_ = nullptr;
    Handle handle_{};
};

}  // namespace nb
