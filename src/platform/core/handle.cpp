/*
 * Slots are recycled through a free list, and removing an object moves its slot's generation on,
 * so a handle kept from before no longer matches once the index is reused.
 */
#include "platform/core/handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace nb {

Handle HandleTable::Add(Object* object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    return {index, slots_[index].generation};
}

// The generation test also absorbs a second Remove: removing {3, 1} leaves slot 3 at generation 2,
// so repeating it returns before index 3 enters free_ twice.
void HandleTable::Remove(Handle h) {
    if (h.index >= slots_.size() || slots_[h.index].generation != h.generation) return;
    Slot& s = slots_[h.index];
    s.object = nullptr;
    // Generation 0 is reserved for "null", so wrap from max straight to 1.
    s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
    free_.push_back(h.index);
}

void ThrowMissingReference(const char* typeName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeName;
    throw MissingReference("reference to a missing " + name);
}

}  // namespace nb
