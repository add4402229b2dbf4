#pragma once
// Loaded assets by path, shared between everything that names them. A module that defines an
// asset type specialises AssetLoader<T> with
//   static std::shared_ptr<T> Load(const std::filesystem::path& file, Engine& engine);
// returning nullptr (after a log line) when the file is missing or broken.
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace nb {

class Engine;

template <typename T>
struct AssetLoader;

/// A shared, read-only asset and the path it was loaded from.
template <typename T>
struct Asset {
    std::shared_ptr<const T> ptr;
    std::string path;
    explicit operator bool() const { return ptr != nullptr; }
    const T* get() const { return ptr.get(); }
    const T* operator->() const { return ptr.get(); }
    const T& operator*() const { return *ptr; }
    bool operator==(const Asset& o) const { return ptr == o.ptr; }
};

class AssetCache {
  public:
    AssetCache(Engine& engine, std::filesystem::path root) : engine_(engine), root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

    /// Full path of an asset, or empty (with a log line) when `relative` is absolute, climbs with
    /// "..", or a link leads out of the asset root.
    std::filesystem::path Resolve(const std::string& relative) const;

    template <typename T>
    Asset<T> Load(const std::string& path) {
        const auto key = std::make_pair(std::type_index(typeid(T)), path);
        auto it = cache_.find(key);
        if (it != cache_.end()) return {std::static_pointer_cast<const T>(it->second), path};
        const auto file = Resolve(path);
        if (file.empty()) return {};
        std::shared_ptr<T> loaded = AssetLoader<T>::Load(file, engine_);
        if (!loaded) return {};
        cache_[key] = loaded;
        return {loaded, path};
    }
    /// Puts an asset made in code under a path (tests, generated content).
    template <typename T>
    Asset<T> Put(const std::string& path, std::shared_ptr<const T> asset) {
        cache_[std::make_pair(std::type_index(typeid(T)), path)] = asset;
        return {asset, path};
    }
    void Clear() { cache_.clear(); }

  private:
    struct KeyHash {
        std::size_t operator()(const std::pair<std::type_index, std::string>& k) const {
            return k.first.hash_code() ^ (std::hash<std::string>()(k.second) * 31u);
        }
    };
    Engine& engine_;
    std::filesystem::path root_;
    std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, KeyHash> cache_;
};

AssetCache& AssetCacheOf(Engine& engine);

}  // namespace nb
