/*
 * Parses a rig description from JSON, checks it, and answers lookups on the result. FromJson reads
 * palette, bones, attachments and variants in that order, because later sections name things
 * defined in earlier ones and are checked against what has been read so far. Bone references
 * become indices on the way, which lets the rig builder index directly. LoadFile turns data errors
 * into a failed result, and the asset loader logs that result and passes on its value.
 */
#include "platform/anim/rig_desc.h"

#include "platform/core/json_file.h"

#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/anim/anim_json.h"
#include "platform/core/log.h"

namespace nb {

using namespace animjson;

int RigDesc::FindBone(std::string_view boneName) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

int RigDesc::FindHumanBone(HumanBone bone) const {
    // Bones without a humanoid mapping hold an empty optional, which never equals an id, so they
    // are skipped.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].human == bone) return static_cast<int>(i);
    return -1;
}

const RigVariant* RigDesc::FindVariant(std::string_view variant) const {
    // Null means either the plain rig or an unknown variant; a caller that must tell them apart
    // checks whether the name was empty, as Rig::Build does.
    if (variant.empty()) return nullptr;
    auto it = variants.find(std::string(variant));
    return it == variants.end() ? nullptr : &it->second;
}

// The variant's palette overrides the rig's, slot by slot. If both define "cloth" the variant's
// colour is used; if only the rig does, the rig's is; if neither does, the body's own colour is. A
// body without a slot ignores palettes altogether.
Color RigDesc::ResolveColor(const RigBody& body, const RigVariant* variant) const {
    if (body.colorSlot.empty()) return body.color;
    if (variant) {
        auto it = variant->palette.find(body.colorSlot);
        if (it != variant->palette.end()) return it->second;
    }
    auto it = palette.find(body.colorSlot);
    return it == palette.end() ? body.color : it->second;
}

namespace {

std::map<std::string, Color> ReadPalette(const Json& j, const std::string& where) {
    std::map<std::string, Color> out;
    // A missing palette is not an error and gives an empty map, so lookups fall through to the
    // next source.
    if (const Json* p = Find(j, "palette")) {
        RequireObject(*p, Field(where, "palette"));
        for (auto it = p->begin(); it != p->end(); ++it)
            out[it.key()] = ToColor(it.value(), Field(where, "palette." + it.key()));
    }
    return out;
}

RigBody ReadBody(const Json& j, const std::string& where) {
    RequireObject(j, where);
    RigBody b;
    b.name = GetString(j, "name", "", where);
    const std::string shape = GetString(j, "shape", "box", where);
    // The default "box" goes through the same lookup as a written shape, so it too must be among
    // the registered names.
    bool known = false;
    for (const auto& [n, e] : EnumNames<PrimitiveShape>::Get()) {
        if (n == shape) {
            b.shape = e;
            known = true;
        }
    }
    if (!known)
        Fail(Field(where, "shape"),
             "unknown shape '" + shape + "' (box, sphere, capsule, cylinder, ellipsoid, limb, torso)");
    if (const Json* v = Find(j, "size")) b.size = ToVec3(*v, Field(where, "size"));
    if (const Json* v = Find(j, "center")) b.center = ToVec3(*v, Field(where, "center"));
    if (const Json* v = Find(j, "rotation")) b.rotation = ToQuat(*v, Field(where, "rotation"));
    if (const Json* v = Find(j, "taper")) {
        // The type is tested first, so the number is read only from a numeric value. Zero is
        // rejected and 4 is accepted.
        if (!v->is_number() || v->get<double>() <= 0 || v->get<double>() > 4)
            Fail(Field(where, "taper"), "expected a number in (0, 4]");
        b.taper = v->get<float>();
    }
    if (const Json* v = Find(j, "color")) {
        // A non-empty string that does not start with '#' names a palette slot: "skin" is a slot,
        // while "#ff0000" goes to ToColor, as do values that are not strings. The slot name is not
        // checked here, since a variant may supply it; ResolveColor handles one that is found
        // nowhere.
        if (v->is_string() && !v->get_ref<const std::string&>().empty() &&
            v->get_ref<const std::string&>()[0] != '#')
            b.colorSlot = v->get<std::string>();
        else
            b.color = ToColor(*v, Field(where, "color"));
    }
    return b;
}

}  // namespace

RigDesc RigDesc::FromJson(const Json& j) {
    RequireObject(j, "");
    RigDesc rig;
    rig.name = GetString(j, "name", "", "");
    rig.palette = ReadPalette(j, "");
    const Json& bones = Require(j, "bones", "");
    RequireArray(bones, "field 'bones'");
    if (bones.empty()) Fail("field 'bones'", "a rig needs at least one bone");
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Json& b = bones[i];
        std::string where = fmt::format("bones[{}]", i);
        RequireObject(b, where);
        RigBone bone;
        // Until the name is read, errors can point to the bone only by its index; afterwards they
        // use the name.
        bone.name = ToString(Require(b, "name", where), Field(where, "name"));
        where = fmt::format("bone '{}'", bone.name);
        if (bone.name.empty()) Fail(where, "empty bone name");
        // Names must be unique because parents, attachments and props refer to bones by name, and
        // FindBone returns the first match.
        if (rig.FindBone(bone.name) >= 0) Fail(where, "bone listed twice");
        if (const Json* p = Find(b, "parent")) {
            const std::string& parent = ToString(*p, Field(where, "parent"));
            // The current bone is not in the list yet, so only earlier bones can match. The bone
            // at index 2 can get parent 0 or 1, never itself or a later one, which rules out
            // cycles and lets the rig be built in a single pass.
            bone.parent = rig.FindBone(parent);
            if (bone.parent < 0) Fail(Field(where, "parent"), "no earlier bone named '" + parent + "'");
        } else if (!rig.bones.empty()) {
            Fail(Field(where, "parent"), "only the first bone may have no parent");
        }
        if (const Json* h = Find(b, "human")) {
            const std::string& hn = ToString(*h, Field(where, "human"));
            bone.human = HumanBoneFromName(hn);
            if (!bone.human) Fail(Field(where, "human"), "unknown humanoid bone '" + hn + "'");
            // Each humanoid id may be claimed once, since Rig keeps a single transform per id and
            // a second bone would replace the first.
            if (rig.FindHumanBone(*bone.human) >= 0)
                Fail(Field(where, "human"), "humanoid bone '" + hn + "' mapped twice");
        }
        if (const Json* v = Find(b, "position")) bone.position = ToVec3(*v, Field(where, "position"));
        if (const Json* v = Find(b, "rotation")) bone.rotation = ToQuat(*v, Field(where, "rotation"));
        if (const Json* list = Find(b, "bodies")) {
            RequireArray(*list, Field(where, "bodies"));
            for (std::size_t k = 0; k < list->size(); ++k)
                bone.bodies.push_back(ReadBody((*list)[k], fmt::format("{}: bodies[{}]", where, k)));
        }
        // Added only after its own checks; adding it sooner would make the duplicate and parent
        // tests see the bone itself.
        rig.bones.push_back(std::move(bone));
    }
    if (const Json* list = Find(j, "attachments")) {
        RequireArray(*list, "field 'attachments'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& a = (*list)[i];
            std::string where = fmt::format("attachments[{}]", i);
            RequireObject(a, where);
            RigAttachment att;
            att.name = ToString(Require(a, "name", where), Field(where, "name"));
            where = fmt::format("attachment '{}'", att.name);
            const std::string& bone = ToString(Require(a, "bone", where), Field(where, "bone"));
            // All bones are known by now, so an attachment may refer to any of them, whatever its
            // position in the file.
            att.bone = rig.FindBone(bone);
            if (att.bone < 0) Fail(Field(where, "bone"), "no bone named '" + bone + "'");
            if (const Json* v = Find(a, "position")) att.position = ToVec3(*v, Field(where, "position"));
            if (const Json* v = Find(a, "rotation")) att.rotation = ToQuat(*v, Field(where, "rotation"));
            rig.attachments.push_back(std::move(att));
        }
    }
    if (const Json* vars = Find(j, "variants")) {
        RequireObject(*vars, "field 'variants'");
        for (auto it = vars->begin(); it != vars->end(); ++it) {
            const std::string where = fmt::format("variant '{}'", it.key());
            RequireObject(it.value(), where);
            RigVariant var;
            // A variant lists only the colours it changes; the rest come from the rig's palette
            // when a colour is resolved.
            var.palette = ReadPalette(it.value(), where);
            if (const Json* props = Find(it.value(), "props")) {
                RequireArray(*props, Field(where, "props"));
                for (std::size_t k = 0; k < props->size(); ++k) {
                    const std::string pw = fmt::format("{}: props[{}]", where, k);
                    RigProp prop;
                    prop.body = ReadBody((*props)[k], pw);
                    prop.attach = ToString(Require((*props)[k], "attach", pw), Field(pw, "attach"));
                    // The target may be a bone or an attachment, so it is kept as a name and
                    // looked up again when the rig is built. Checking it here lets the builder
                    // skip a failed lookup silently.
                    bool found = rig.FindBone(prop.attach) >= 0;
                    for (const auto& a : rig.attachments) found = found || a.name == prop.attach;
                    if (!found)
                        Fail(Field(pw, "attach"), "no bone or attachment named '" + prop.attach + "'");
                    // The builder finds or creates the prop's object by name, so an unnamed one
                    // gets a name from its index, such as "Prop0" for the first.
                    if (prop.body.name.empty()) prop.body.name = fmt::format("Prop{}", k);
                    var.props.push_back(std::move(prop));
                }
            }
            rig.variants[it.key()] = std::move(var);
        }
    }
    return rig;
}

LoadResult<RigDesc> RigDesc::LoadFile(const std::filesystem::path& file) {
    auto doc = ReadJsonFile(file);
    // Only the first read error is passed on.
    if (!doc) return LoadResult<RigDesc>::Failed(doc.errors.front());
    try {
        LoadResult<RigDesc> r;
        // The value is set only once the whole rig has parsed, so a partly read rig is never
        // returned. Exceptions other than AnimDataError pass through to the caller.
        r.value = std::make_shared<RigDesc>(RigDesc::FromJson(*doc.value));
        return r;
    } catch (const AnimDataError& e) {
        return LoadResult<RigDesc>::Failed(e.ToLoadError(file.string()));
    }
}

// Data errors end up in the log instead of being thrown, so the caller has to look at the returned
// pointer to learn whether a rig was loaded.
std::shared_ptr<RigDesc> AssetLoader<RigDesc>::Load(const std::filesystem::path& file, Engine&) {
    auto r = RigDesc::LoadFile(file);
    LogLoadErrors(r);
    return r.value;
}

}  // namespace nb
