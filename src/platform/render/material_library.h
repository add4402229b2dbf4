#pragma once
// The named material looks scenes share ("stone", "wood", "cloth_red", ...), read from
// materials.json at the asset root: {"stone": {"texture": "textures/stone.png", "normalMap":
// ..., "tiling": [0.5, 0.5], "color": ..., "specular": ..., "water": ...}, ...}. Library looks
// use box mapping unless they say otherwise. Textures are loaded once, repeating, with the
// library.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/material.h"

namespace nb {

struct MaterialLibrary {
    std::unordered_map<std::string, Material> materials;
    /// Unknown names already reported, so a typo in many objects logs once.
    mutable std::set<std::string, std::less<>> reported;
};

/// Path of the library under the asset root.
inline constexpr std::string_view kMaterialLibraryPath = "materials.json";

template <>
struct AssetLoader<MaterialLibrary> {
    static std::shared_ptr<MaterialLibrary> Load(const std::filesystem::path& file, Engine& engine);
};

/// The engine's library (empty, after one log line, when the file is missing or broken).
const MaterialLibrary& MaterialLibraryOf(Engine& engine);

/// The library look `name`; the checker stand-in (one log line per unknown name) otherwise.
Material LibraryMaterial(Engine& engine, std::string_view name);

/// A repeating magenta-and-grey checker that no real surface uses: marks what is missing.
Asset<Texture> CheckerTexture(Engine& engine);
Material CheckerMaterial(Engine& engine);

/// Loads a texture file for a material (repeating, mipmapped); the checker, after one log
/// line, when the file is missing or unreadable.
Asset<Texture> MaterialTexture(Engine& engine, const std::string& path);

}  // namespace nb
