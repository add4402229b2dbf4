#pragma once
// Process-wide back ends by type. Owned by the engine; destroyed after every scene.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/scene_system.h"

namespace nb {

class Services {
  public:
    template <typename T>
    T* Get() const {
        for (auto& [type, svc] : items_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(svc.get());
        return nullptr;
    }
    /// Creates (or replaces) the service of type T.
    template <typename T, typename... A>
    T& Emplace(A&&... args) {
        Remove<T>();
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        Add(std::type_index(typeid(T)), std::move(p));
        return ref;
    }
    template <typename T>
    void Remove() {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first == std::type_index(typeid(T))) return Erase(i);
    }
    /// The services in the order the engine calls them (declared phase, not creation order).
    const auto& items() const { return items_; }
    /// The first service that runs after one with order `after` (nullptr: the first of all),
    /// or nullptr at the end. Walking with it survives services created or removed on the way.
    EngineService* Next(const FrameOrderKey* after, FrameOrderKey& key) const {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!after || *after < keys_[i]) {
                key = keys_[i];
                return items_[i].second.get();
            }
        }
        return nullptr;
    }
    void Clear() {
        // Newest first: later services may depend on earlier ones.
        while (!items_.empty()) {
            std::size_t newest = 0;
            for (std::size_t i = 1; i < born_.size(); ++i)
                if (born_[i] > born_[newest]) newest = i;
            Erase(newest);
        }
    }

  private:
    void Add(std::type_index type, std::unique_ptr<EngineService> svc) {
        const FrameOrderKey key{svc->phase(), type.name()};
        std::size_t at = 0;
        while (at < keys_.size() && !(key < keys_[at])) ++at;
        const auto pos = static_cast<std::ptrdiff_t>(at);
        keys_.insert(keys_.begin() + pos, key);
        born_.insert(born_.begin() + pos, created_++);
        items_.emplace(items_.begin() + pos, type, std::move(svc));
    }
    void Erase(std::size_t i) {
        const auto pos = static_cast<std::ptrdiff_t>(i);
        // Out of the lists before it dies, so a service finding others while dying misses it.
        auto doomed = std::move(items_[i].second);
        items_.erase(items_.begin() + pos);
        keys_.erase(keys_.begin() + pos);
        born_.erase(born_.begin() + pos);
        doomed.reset();
    }

    // Parallel lists, sorted by key; `born_` numbers creation, for newest-first teardown.
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> items_;
    std::vector<FrameOrderKey> keys_;
    std::vector<std::uint64_t> born_;
    std::uint64_t created_ = 0;
};

}  // namespace nb
