/*
 * Turns scene and prefab JSON into objects in a scene, and reports errors with the file, object,
 * component and field at fault. FileBuilder creates the whole tree while queueing the references
 * it meets, then resolves the queue against the finished objects. Nested prefabs go through
 * PrefabLibrary, which calls BuildFromJson again with a builder of its own. For scenes, a
 * LoadFailure ends in the builder set up by InstallSceneFiles, which returns it as text.
 */
#include "platform/assets/scene_file.h"

#include "platform/assets/instantiate.h"
#include "platform/assets/prefab_library.h"
#include "platform/core/json_file.h"

namespace nb {

namespace {

using nlohmann::json;

/// Builds one file: keeps track of where it is for error texts and resolves references at
/// the end, when every object of the file exists.
class FileBuilder final : public ReadContext {
  public:
    FileBuilder(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

    Engine& engine() override { return scene_.engine(); }

    // Reports the builder's current position, so objectPath_, component_ and the open FieldScope
    // must be up to date before anything that may fail. With "Hud/Score" and "Text" the place
    // reads: object 'Hud/Score', component 'Text'.
    [[noreturn]] void Fail(const std::string& message) override {
        std::string object;
        if (!objectPath_.empty()) object = "object '" + objectPath_ + "'";
        if (!component_.empty()) object += (object.empty() ? "" : ", ") + ("component '" + component_ + "'");
        throw LoadFailure({file_, object, FieldPath(), message});
    }

    // Saves the position with the callback, because the builder has moved on by the time the
    // reference is resolved. Only the address of value is kept, so it must be part of the
    // document, which has to outlive Build, and not a temporary.
    void DeferObjectRef(const json& value, std::function<std::string(GameObject*)> assign) override {
        pending_.push_back({&value, std::move(assign), objectPath_, component_, FieldPath()});
    }

    // ResolveAll runs after the last top-level object, so a reference may name one further down
    // the file. A misspelt top-level key fails instead of being ignored. One builder serves one
    // document, as tops_ is not cleared.
    std::vector<GameObject*> Build(const json& doc) {
        if (!doc.is_object()) Fail("expected an object with an \"objects\" list");
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "objects" && it.key() != "comment" && it.key() != "notes")
                Fail("unknown top-level key '" + it.key() + "'");
        }
        const auto objs = doc.find("objects");
        if (objs == doc.end() || !objs->is_array()) Fail("expected an \"objects\" list");
        for (const json& o : *objs) tops_.push_back(BuildObject(o, nullptr, 1));
        ResolveAll();
        return tops_;
    }

  private:
    /// Deeper nesting is refused: building recurses once per level.
    static constexpr int kMaxDepth = 64;

    // A reference waiting for its target. assign takes the object and returns an error text, empty
    // on success; the strings restore the position for that error.
    struct Pending {
        const json* value;
        std::function<std::string(GameObject*)> assign;
        std::string objectPath, component, field;
    };

    // Applies only the keys present, so a prefab copy keeps the template's values for the rest.
    void SetCommon(const json& o, GameObject& go) {
        auto& t = go.transform();
        if (auto v = o.find("tag"); v != o.end()) {
            FieldScope s(*this, "tag");
            std::string tag;
            FieldTraits<std::string>::Read(*v, tag, *this);
            go.SetTag(tag);
        }
        if (auto v = o.find("layer"); v != o.end()) {
            FieldScope s(*this, "layer");
            int layer = 0;
            FieldTraits<int>::Read(*v, layer, *this);
            if (layer < 0 || layer > 31) Fail("layer outside 0..31");
            go.SetLayer(layer);
        }
        if (auto v = o.find("position"); v != o.end()) {
            FieldScope s(*this, "position");
            t.SetLocalPosition(detail::ReadVec3(*v, *this));
        }
        if (auto v = o.find("rotation"); v != o.end()) {
            FieldScope s(*this, "rotation");
            t.SetLocalRotation(Euler(detail::ReadVec3(*v, *this)));
        }
        if (auto v = o.find("scale"); v != o.end()) {
            FieldScope s(*this, "scale");
            t.SetLocalScale(detail::ReadVec3(*v, *this));
        }
    }

    // Gives an empty string for a missing or non-string name instead of failing, so BuildObject
    // can set objectPath_ first and then report the bad name with its place.
    static std::string ReadName(const json& o) {
        auto v = o.find("name");
        return v != o.end() && v->is_string() ? v->get<std::string>() : std::string();
    }

    // Builds one object and, by recursion, its children. objectPath_ grows on entry and is put
    // back at the end; a throw skips that but also ends the build. For a prefab, the steps below
    // change the copy and not the template.
    GameObject* BuildObject(const json& o, Transform* parent, int depth) {
        const std::string parentPath = objectPath_;
        // Top-level objects have depth 1, so level 64 passes and level 65 fails. A nested prefab
        // file counts from 1 again in its own builder.
        if (depth > kMaxDepth) Fail("objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!o.is_object()) Fail("expected an object description");
        const std::string name = ReadName(o);
        objectPath_ = parentPath.empty() ? name : parentPath + "/" + name;
        if (o.contains("name") && !o["name"].is_string()) Fail("\"name\" must be a string");

        static const char* const kObjectKeys[] = {"name",     "tag",      "layer",    "active",
                                                  "position", "rotation", "scale",    "components",
                                                  "children", "prefab",   "override", "comment"};
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : kObjectKeys) known = known || it.key() == k;
            if (!known) Fail("unknown key '" + it.key() + "'");
        }

        GameObject* go;
        if (auto p = o.find("prefab"); p != o.end()) {
            if (!p->is_string()) Fail("\"prefab\" must be a path");
            GameObject* tmpl;
            try {
                tmpl = PrefabLibrary::Of(engine()).Require(p->get<std::string>());
            } catch (const LoadFailure& e) {
                // Puts this object's position around the inner error. Fail does not return, so
                // tmpl is set whenever execution goes on.
                Fail(std::string("prefab failed: ") + e.what());
            }
            go = InstantiateInto(*tmpl, scene_, parent);
            // An unnamed instance keeps the template's name, and error paths use it from here on.
            if (!name.empty())
                go->SetName(name);
            else
                objectPath_ = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
        } else {
            if (name.empty()) Fail("object without a name");
            go = scene_.CreateObject(name, parent);
        }
        SetCommon(o, *go);
        if (auto c = o.find("components"); c != o.end()) {
            if (!c->is_array()) Fail("\"components\" must be a list");
            for (const json& cj : *c) BuildComponent(cj, *go);
        }
        // After "components", so those just added can be overridden; before "children", so
        // override paths reach the prefab's own children and not the ones this entry adds.
        if (auto ov = o.find("override"); ov != o.end()) ApplyOverrides(*ov, *go);
        if (auto ch = o.find("children"); ch != o.end()) {
            if (!ch->is_array()) Fail("\"children\" must be a list");
            for (const json& cj : *ch) BuildObject(cj, &go->transform(), depth + 1);
        }
        if (auto a = o.find("active"); a != o.end()) {
            if (!a->is_boolean()) Fail("\"active\" must be true or false");
            go->SetActive(a->get<bool>());
        }
        objectPath_ = parentPath;
        return go;
    }

    // Shared by component entries and overrides; only an entry may carry "type", which an override
    // would look up like any other field. nlohmann::json keeps keys sorted, so fields are read in
    // that order and not in the file's.
    void ReadFields(const json& fields, Component& c, bool allowType) {
        const TypeInfo& type = c.type();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& key = it.key();
            if (allowType && key == "type") continue;
            if (key == "comment") continue;
            FieldScope scope(*this, key);
            if (key == "enabled") {
                if (!it->is_boolean()) Fail("expected true or false");
                c.SetEnabled(it->get<bool>());
                continue;
            }
            const FieldInfo* f = type.FindField(key);
            if (!f) Fail("unknown field");
            f->read(type.self(&c), *it, *this);
        }
    }

    void BuildComponent(const json& cj, GameObject& go) {
        if (!cj.is_object()) Fail("expected a component description");
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string()) Fail("component without a \"type\"");
        const std::string typeName = t->get<std::string>();
        component_ = typeName;
        const TypeInfo* type = engine().types().Find(typeName);
        if (!type) Fail("unknown component type");
        // The object already has its Transform, so an entry for it sets fields on that one instead
        // of adding another.
        Component* c = typeName == "Transform" ? &go.transform() : go.AddComponent(*type);
        if (!c) Fail("cannot create component");
        ReadFields(cj, *c, true);
        component_.clear();
    }

    // Splits each key at its last colon: "Arm/Hand:Light" is the Light on the child at Arm/Hand,
    // plain "Light" the one on the object itself.
    void ApplyOverrides(const json& ov, GameObject& go) {
        if (!ov.is_object()) Fail("\"override\" must map \"[path:]Type\" to fields");
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            const std::string& key = it.key();
            const auto colon = key.rfind(':');
            const std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
            const std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
            component_ = typeName;
            GameObject* target = &go;
            if (!path.empty()) {
                Transform* t = go.transform().Find(path);
                if (!t) Fail("override names a missing child '" + path + "'");
                target = &t->gameObject();
            }
            Component* c = nullptr;
            // Takes the first component of that type; a second one on the same object cannot be
            // reached by an override.
            for (const auto& comp : target->components())
                if (comp->type().name == typeName) {
                    c = comp.get();
                    break;
                }
            if (!c) Fail("override names a component the object does not have");
            if (!it->is_object()) Fail("override must be an object of fields");
            ReadFields(*it, *c, false);
            component_.clear();
        }
    }

    // Matches the first segment against top-level names and leaves the rest to Transform::Find:
    // "Hud/Bar/Fill" looks for "Bar/Fill" under Hud. If several top objects share the name, a bare
    // name gives the first, while a longer path tries each until one has it. An empty path gives
    // null, which ResolveAll reports as an error.
    GameObject* ResolvePath(const std::string& path) {
        if (path.empty()) return nullptr;
        const auto slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (GameObject* top : tops_) {
            if (top->name() != head) continue;
            if (slash == std::string::npos) return top;
            if (Transform* t = top->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    // An assign callback must not queue another reference: growing pending_ would invalidate this
    // loop.
    void ResolveAll() {
        for (Pending& p : pending_) {
            objectPath_ = p.objectPath;
            component_ = p.component;
            FieldScope scope(*this, p.field);
            GameObject* target = nullptr;
            const json& v = *p.value;
            // A plain string and {"ref": path} mean the same, an object in this file; {"prefab":
            // path} gives the shared template itself, not a copy.
            if (v.is_string()) {
                target = ResolvePath(v.get<std::string>());
                if (!target) Fail("no object at path '" + v.get<std::string>() + "'");
            } else if (v.is_object() && v.contains("ref") && v["ref"].is_string()) {
                target = ResolvePath(v["ref"].get<std::string>());
                if (!target) Fail("no object at path '" + v["ref"].get<std::string>() + "'");
            } else if (v.is_object() && v.contains("prefab") && v["prefab"].is_string()) {
                try {
                    target = PrefabLibrary::Of(engine()).Require(v["prefab"].get<std::string>());
                } catch (const LoadFailure& e) {
                    Fail(std::string("prefab failed: ") + e.what());
                }
            } else {
                Fail("expected a path, {\"ref\": path} or {\"prefab\": path}");
            }
            const std::string err = p.assign(target);
            if (!err.empty()) Fail(err);
        }
        pending_.clear();
    }

    Scene& scene_;
    std::string file_;
    std::string objectPath_;
    std::string component_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> tops_;
};

}  // namespace

std::vector<GameObject*> BuildFromJson(const json& doc, Scene& scene, const std::string& file) {
    FileBuilder b(scene, file);
    return b.Build(doc);
}

json ReadJsonAsset(Engine& engine, const std::string& relativePath) {
    const auto full = engine.assets().Resolve(relativePath);
    if (full.empty()) throw LoadFailure({relativePath, "", "", "refused asset path"});
    auto doc = ReadJsonFile(full, relativePath);
    // Of the errors found while reading, only the first is passed on.
    if (!doc) throw LoadFailure(doc.errors.front());
    return std::move(*doc.value);
}

// Registers a lookup that answers nullopt when no file fits the name. Otherwise it returns a
// builder that reads the file only when called. Both lambdas hold engine by reference, so it must
// outlive them; rel is copied because it is local to the lookup.
void InstallSceneFiles(Engine& engine) {
    engine.SetSceneLookup([&engine](const std::string& name) -> std::optional<SceneBuilder> {
        // Scene names come from game state and files; only plain names map to files.
        if (name.empty() || name.find_first_of("/\\.") != std::string::npos) return std::nullopt;
        const std::string rel = "scenes/" + name + ".json";
        const auto full = engine.assets().Resolve(rel);
        if (full.empty() || !std::filesystem::exists(full)) return std::nullopt;
        return SceneBuilder([&engine, rel](Scene& scene) -> std::string {
            try {
                BuildFromJson(ReadJsonAsset(engine, rel), scene, rel);
                return {};
            } catch (const LoadFailure& e) {
                return e.what();
            }
        });
    });
}

}  // namespace nb
