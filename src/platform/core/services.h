#pragma once
// Process-wide back ends by type. Owned by the engine; destroyed after every scene.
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
        items_.emplace_back(std::type_index(typeid(T)), std::move(p));
        return ref;
    }
    template <typename T>
    void Remove() {
        std::erase_if(items_, [](const auto& i) { return i.first == std::type_index(typeid(T)); });
    }
    const auto& items() const { return items_; }
    void Clear() {
        // Newest first: later services may depend on earlier ones.
        while (!items_.empty()) items_.pop_back();
    }

  private:
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> items_;
};

}  // namespace nb
