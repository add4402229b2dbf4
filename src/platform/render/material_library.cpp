/*
 * Reads the shared material looks from one JSON file and turns the material objects of scene files
 * into Material values. A scene material goes through FieldTraits<Material>::Read, which copies
 * the look it names out of the cached library and lays its own fields over it with ReadFields, the
 * same parser the library file uses. Missing textures and unknown names end in a checker picture
 * owned by the cached library object. While the library is still loading, that checker is passed
 * along by hand, since asking for the library then would start its load again.
 */
#include "platform/render/material_library.h"

#include "platform/core/core.h"
#include "platform/core/json_file.h"
#include "platform/core/load_error.h"

namespace nb {
namespace {

/// Textures loaded for materials: repeating and mipmapped (a separate cache entry from the
/// clamped pictures UI sprites load from the same file).
struct MaterialTextureAsset : Texture {};

}  // namespace

// Stands between the two anonymous namespaces because a specialisation belongs in the template's
// own namespace, and before LoadMaterialTexture because that function makes the cache use it.
template <>
struct AssetLoader<MaterialTextureAsset> {
    static std::shared_ptr<MaterialTextureAsset> Load(const std::filesystem::path& file, Engine&) {
        // A missing file is reported by the caller, which knows the path as written.
        if (!std::filesystem::exists(file)) return nullptr;
        auto img = LoadBitmapFile(file);
        if (!img) return nullptr;
        auto t = std::make_shared<MaterialTextureAsset>();
        t->image = std::move(*img);
        t->repeat = true;
        t->releaseAfterUpload = true;
        return t;
    }
};

namespace {

// 64 pixels in cells of 8 give 8 cells a side, an even number, so the pattern continues without a
// seam when it repeats. Pixel (8, 0) lies in cell (1, 0), sum 1, and is magenta; (8, 8) has sum 2
// and is grey.
std::shared_ptr<MaterialTextureAsset> MakeChecker() {
    constexpr int kSize = 64, kCell = 8;
    auto t = std::make_shared<MaterialTextureAsset>();
    t->image = Bitmap(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool odd = ((x / kCell) + (y / kCell)) % 2 != 0;
            t->image.SetPixel(x, y, odd ? Color(1.0f, 0.0f, 0.85f, 1) : Color(0.15f, 0.15f, 0.15f, 1));
        }
    t->repeat = true;
    // Neither smoothing nor mipmaps, so the cell edges stay hard.
    t->linear = false;
    t->mipmaps = false;
    return t;
}

// The checker comes in as an argument because the library's own load calls this; CheckerTexture
// would ask for the library that is still being read.
Asset<Texture> LoadMaterialTexture(Engine& engine, const std::string& path,
                                   const std::shared_ptr<const MaterialTextureAsset>& checker) {
    AssetCache& cache = AssetCacheOf(engine);
    Asset<MaterialTextureAsset> a = cache.Load<MaterialTextureAsset>(path);
    if (!a) {
        Log::Warning("Render: texture '" + path + "' not found; drawn as a checker");
        // Stored under the missing path, so the cache has an entry for it the next time a material
        // asks.
        a = cache.Put<MaterialTextureAsset>(path, checker);
    }
    // The handle carries the path as written, even when the picture behind it is the checker.
    return {a.ptr, path};
}

/// Reading the library file: a broken entry fails the whole file with its field path.
class LibraryContext : public ReadContext {
  public:
    LibraryContext(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}
    Engine& engine() override { return engine_; }
    void DeferObjectRef(const nlohmann::json&, std::function<std::string(GameObject*)>) override {
        Fail("materials cannot refer to objects");
    }
    [[noreturn]] void Fail(const std::string& message) override {
        // FieldPath() is read at the moment of the throw, so the error names the right field only
        // while the FieldScope objects of the callers are still alive.
        throw LoadFailure(LoadError{.file = file_, .field = FieldPath(), .message = message});
    }

  private:
    Engine& engine_;
    std::string file_;
};

// Every field but "name"; a library look cannot name another.
void ReadFields(const nlohmann::json& v, Material& out, ReadContext& ctx, bool tint,
                const std::function<Asset<Texture>(const std::string&)>& texture) {
    // Shared by library entries and scene materials. Keys that are absent leave `out` untouched,
    // which is how a scene material keeps the rest of its library look.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") continue;
        FieldScope scope(ctx, key);
        const nlohmann::json& f = it.value();
        if (key == "color") {
            Color c;
            ReadField(f, c, ctx);
            // With `tint` the colour multiplies what the look had: a red of 0.5 over a library red
            // of 0.5 gives 0.25. The other fields replace the old value.
            out.color = tint ? out.color * c : c;
        } else if (key == "texture" || key == "normalMap") {
            Asset<Texture>& slot = key == "texture" ? out.texture : out.normalMap;
            // An explicit null removes a map the library look brought along; leaving the key out
            // would keep it.
            if (f.is_null()) {
                slot = {};
                continue;
            }
            if (!f.is_string()) ctx.Fail("expected a texture path");
            slot = texture(f.get<std::string>());
        } else if (key == "emissive") {
            ReadField(f, out.emissive, ctx);
        } else if (key == "unlit") {
            ReadField(f, out.unlit, ctx);
        } else if (key == "tiling") {
            ReadField(f, out.tiling, ctx);
        } else if (key == "mapping") {
            ReadField(f, out.mapping, ctx);
        } else if (key == "specular") {
            ReadField(f, out.specular, ctx);
        } else if (key == "water") {
            ReadField(f, out.water, ctx);
        } else {
            // A misspelt key is an error here, not silently skipped.
            ctx.Fail("unknown field");
        }
    }
}

// CheckerTexture and MaterialTexture downcast the cached library to this type, so whatever is
// cached as a MaterialLibrary must be created as one. Load and MaterialLibraryOf both do so.
struct LibraryWithChecker : MaterialLibrary {
    std::shared_ptr<const MaterialTextureAsset> checker;
};

}  // namespace

std::shared_ptr<MaterialLibrary> AssetLoader<MaterialLibrary>::Load(const std::filesystem::path& file,
                                                                    Engine& engine) {
    auto lib = std::make_shared<LibraryWithChecker>();
    // Made before the first early return, so a library without a single look still has its
    // checker.
    lib->checker = MakeChecker();
    if (IsMissingFile(file)) {
        Log::Warning("Render: no material library at " + file.string() + "; named materials show a checker");
        return lib;
    }
    // Read as every other JSON asset: a regular file, of a sane size and nesting.
    auto doc = ReadJsonFile(file);
    if (!doc) {
        LoadError e = doc.errors.front();
        e.message += "; named materials show a checker";
        LogLoadError(e);
        return lib;
    }
    try {
        const nlohmann::json& j = *doc.value;
        if (!j.is_object())
            throw LoadFailure(LoadError{.file = file.string(), .message = "expected an object of materials"});
        LibraryContext ctx(engine, file.string());
        const auto texture = [&](const std::string& path) {
            return LoadMaterialTexture(engine, path, lib->checker);
        };
        for (auto it = j.begin(); it != j.end(); ++it) {
            // A top-level "comment" entry may hold anything and does not become a material.
            if (it.key() == "comment") continue;
            FieldScope scope(ctx, it.key());
            if (!it.value().is_object()) ctx.Fail("expected an object");
            Material m;
            // Set before the fields are read, so an entry's own "mapping" can still override it.
            m.mapping = MaterialMapping::Box;
            m.name = it.key();
            ReadFields(it.value(), m, ctx, false, texture);
            lib->materials[it.key()] = std::move(m);
        }
    } catch (const LoadFailure& e) {
        LoadError error = e.error();
        error.message += "; the material library is unusable, named materials show a checker";
        LogLoadError(error);
        // All or nothing: looks read before the broken entry are dropped too, and their names then
        // show the checker like the others.
        lib->materials.clear();
    } catch (const std::exception& e) {
        // Catches what the JSON library or the standard library throws; these errors carry no
        // field path.
        LogLoadError(
            {file.string(), "", "",
             std::string(e.what()) + "; the material library is unusable, named materials show a checker"});
        lib->materials.clear();
    }
    return lib;
}

// The local handle ends with this call, so the returned reference relies on the cache keeping the
// library.
const MaterialLibrary& MaterialLibraryOf(Engine& engine) {
    AssetCache& cache = AssetCacheOf(engine);
    const std::string path(kMaterialLibraryPath);
    Asset<MaterialLibrary> lib = cache.Load<MaterialLibrary>(path);
    if (!lib) {
        // The asset root itself is missing or refuses the path: remember an empty library.
        Log::Warning("Render: material library " + path +
                     " cannot be resolved; named materials show a checker");
        auto empty = std::make_shared<LibraryWithChecker>();
        empty->checker = MakeChecker();
        lib = cache.Put<MaterialLibrary>(path, empty);
    }
    return *lib;
}

Asset<Texture> CheckerTexture(Engine& engine) {
    const auto& lib = static_cast<const LibraryWithChecker&>(MaterialLibraryOf(engine));
    // The second member is a label in the place of a path, not a file that could be loaded.
    return {lib.checker, "<checker>"};
}

Material CheckerMaterial(Engine& engine) {
    Material m;
    m.texture = CheckerTexture(engine);
    m.mapping = MaterialMapping::Box;
    // Two repeats per metre of 8 cells each make 16 cells per metre, so one cell is 6.25 cm wide
    // on a surface of any size.
    m.tiling = {2, 2};
    return m;
}

Material LibraryMaterial(Engine& engine, std::string_view name) {
    const MaterialLibrary& lib = MaterialLibraryOf(engine);
    const auto it = lib.materials.find(std::string(name));
    // Returns a copy, which the caller may adjust without changing the shared look.
    if (it != lib.materials.end()) return it->second;
    if (!lib.reported.contains(name)) {
        lib.reported.emplace(name);
        Log::Warning("Render: unknown material '" + std::string(name) + "'; drawn as a checker");
    }
    return CheckerMaterial(engine);
}

Asset<Texture> MaterialTexture(Engine& engine, const std::string& path) {
    const auto& lib = static_cast<const LibraryWithChecker&>(MaterialLibraryOf(engine));
    return LoadMaterialTexture(engine, path, lib.checker);
}

// Looks up "name" before the other fields, wherever it stands in the object, because it decides
// what they are laid over. Without a name, they start from a plain Material: white, with the
// mesh's own UVs.
void FieldTraits<Material>::Read(const nlohmann::json& v, Material& out, ReadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected an object");
    Engine& engine = ctx.engine();
    out = {};
    bool tint = false;
    if (const auto it = v.find("name"); it != v.end()) {
        FieldScope scope(ctx, "name");
        if (!it->is_string()) ctx.Fail("expected a material name");
        const std::string name = it->get<std::string>();
        const MaterialLibrary& lib = MaterialLibraryOf(engine);
        if (!lib.materials.contains(name)) {
            // The stand-in stays as it is: a tint or texture could hide it.
            out = LibraryMaterial(engine, name);
            return;
        }
        out = LibraryMaterial(engine, name);
        tint = true;
    }
    ReadFields(v, out, ctx, tint, [&](const std::string& path) { return MaterialTexture(engine, path); });
}

}  // namespace nb
