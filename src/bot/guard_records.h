#pragma once
// What the bot keeps about each guard (shots spent on him, how he moved), keyed by the guard's
// handle, not his address: a guard created where a destroyed one lay starts afresh, and the
// records of guards that are gone are dropped.
#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/core/handle.h"

template <typename T>
class GuardRecords {
  public:
    /// The record of `guard`, a new one the first time.
    T& operator[](const nb::Object& guard) {
        table_ = guard.handleTable();
        return records_[Key(guard.handle())];
    }
    /// Forgets the guards that no longer exist.
    void Prune() {
        if (!table_) return;
        std::erase_if(records_, [&](const auto& r) { return table_->Resolve(r.first) == nullptr; });
    }
    std::size_t size() const { return records_.size(); }

  private:
    struct Key : nb::Handle {
        explicit Key(nb::Handle h) : nb::Handle(h) {}
        bool operator<(const Key& o) const {
            return index != o.index ? index < o.index : generation < o.generation;
        }
    };
    const nb::HandleTable* table_ = nullptr;
    std::map<Key, T> records_;
};
