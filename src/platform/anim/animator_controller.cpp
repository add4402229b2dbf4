/*
 * Turns controller JSON into an AnimatorController whose parameters, states, motions and curve
 * paths refer to each other by index. Loading runs from the asset loader through LoadFile and
 * FromJson to a short-lived ControllerReader, which fills the controller it is given. Its order is
 * fixed: parameters, then layers, then the curve bindings shared by the clips, since later steps
 * look up what earlier ones stored. Within a layer, the states are gathered before transitions are
 * resolved. An error in one parameter, state or transition is recorded and that item dropped; one
 * that escapes Read makes LoadFile return a one-state fallback.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/anim/anim_json.h"
#include "platform/core/engine.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"

namespace nb {

using namespace animjson;

// 32-bit FNV-1a: xor the byte in, then multiply by the prime, in that order. Unsigned arithmetic
// makes the overflow wrap, and the cast through unsigned char gives bytes above 127 the same hash
// whether or not char is signed. The result may be negative.
int AnimatorHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

int AnimatorController::FindParameter(std::string_view paramName) const {
    auto it = paramIndex_.find(paramName);
    return it == paramIndex_.end() ? -1 : it->second;
}

// Two passes, so a full name wins over a short one wherever it stands in the list. When several
// machines hold a state of the same short name, the first one read is returned; an unknown layer
// or name gives -1.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullName == stateName) return static_cast<int>(i);
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].shortName == stateName) return static_cast<int>(i);
    return -1;
}

// Unlike the lookup by name, this is a single pass: the first state matching by either hash is
// returned, so an earlier short-name match comes before a later full-path match.
int AnimatorController::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].shortNameHash == hash) return static_cast<int>(i);
    return -1;
}

// Builds a controller that still has one layer with one state, so code indexing layer 0 and its
// first state works after a failed load. isFallback tells it apart from a controller that was
// really read.
std::shared_ptr<AnimatorController> AnimatorController::Fallback(std::string source) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "fallback";
    c->source = std::move(source);
    c->isFallback = true;
    AnimatorLayerDef layer;
    layer.name = "Base";
    AnimatorState st;
    st.fullName = st.shortName = "Empty";
    st.fullPathHash = st.shortNameHash = AnimatorHash("Empty");
    st.tagHash = AnimatorHash("");
    layer.states.push_back(std::move(st));
    c->layers.push_back(std::move(layer));
    return c;
}

// --- reading ----------------------------------------------------------------------------------

class ControllerReader {
  public:
    /// Blend trees and sub-machines nest at most this deep (reading recurses once a level).
    static constexpr int kMaxNesting = 32;
    /// Longest full state or machine name: every state copies its machine's path.
    static constexpr std::size_t kMaxNameLength = 256;

    ControllerReader(AnimatorController& c, const AnimatorController::ClipResolver& clips)
        : c_(c), clips_(clips) {}

    // Parameters come first because blend trees, speed parameters and conditions look them up by
    // name while the layers are read. BuildBindings comes last because it walks the motions
    // collected from all the layers.
    void Read(const Json& j) {
        RequireObject(j, "");
        c_.name = GetString(j, "name", "", "");
        ReadParameters(j);
        const Json& layers = Require(j, "layers", "");
        RequireArray(layers, "field 'layers'");
        if (layers.empty()) Fail("field 'layers'", "a controller needs at least one layer");
        for (std::size_t i = 0; i < layers.size(); ++i) ReadLayer(layers[i], i);
        BuildBindings();
    }

  private:
    // A state's transitions, put aside until the whole layer is known. The JSON is held by
    // pointer, so the document must outlive the read; the state is held by index because
    // layer.states may reallocate as it grows.
    struct Pending {
        const Json* transitions;
        int state;
        std::string machine;
        std::string where;
    };

    // Records a problem and lets reading go on. Fail, by contrast, throws, and the nearest catch
    // decides how much is dropped.
    void Error(const AnimDataError& e) { c_.errors.push_back(e.ToLoadError(c_.source)); }
    void Error(std::string where, std::string message) {
        Error(AnimDataError(std::move(where), std::move(message)));
    }

    void ReadParameters(const Json& j) {
        const Json* list = Find(j, "parameters");
        if (!list) return;
        RequireArray(*list, "field 'parameters'");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& p = (*list)[i];
            const std::string where = fmt::format("parameters[{}]", i);
            try {
                RequireObject(p, where);
                AnimatorParameter par;
                par.name = ToString(Require(p, "name", where), Field(where, "name"));
                const std::string w = fmt::format("parameter '{}'", par.name);
                const std::string type = GetString(p, "type", "float", w);
                if (type == "float") {
                    par.type = AnimatorParameterType::Float;
                    par.defaultFloat = GetFloat(p, "default", 0, w);
                } else if (type == "int") {
                    par.type = AnimatorParameterType::Int;
                    par.defaultInt = GetInt(p, "default", 0, w);
                } else if (type == "bool") {
                    par.type = AnimatorParameterType::Bool;
                    par.defaultBool = GetBool(p, "default", false, w);
                } else if (type == "trigger") {
                    par.type = AnimatorParameterType::Trigger;
                } else {
                    Fail(Field(w, "type"), "unknown type '" + type + "' (float, int, bool, trigger)");
                }
                // The first declaration stays and the repeat is dropped. Letting the repeat in
                // would repoint the name in paramIndex_ while indices already handed out still
                // meant the first.
                if (c_.FindParameter(par.name) >= 0) Fail(w, "declared twice");
                // The index is taken before the push, so it is the position the parameter is about
                // to get.
                c_.paramIndex_[par.name] = static_cast<int>(c_.parameters.size());
                c_.parameters.push_back(std::move(par));
            } catch (const AnimDataError& e) {
                Error(e);
            }
        }
    }

    // Adds a clip or blend tree to c_.motions and returns its index, or -1 if there is nothing to
    // play. Children are added before their tree: in an empty controller, a tree of two clips gets
    // index 2 and its clips 0 and 1. A missing clip is reported and costs just that child, but a
    // malformed node throws and takes the whole tree with it.
    int ReadMotion(const Json& m, const std::string& where, int depth = 1) {
        if (m.is_null()) return -1;
        // The outermost motion is level 1, so level 32 is still read and level 33 throws.
        if (depth > kMaxNesting)
            Fail(where, fmt::format("blend trees nested deeper than {} levels", kMaxNesting));
        MotionDef def;
        if (m.is_string() || (m.is_object() && m.contains("clip"))) {
            const std::string& path = m.is_string()
                                          ? m.get_ref<const std::string&>()
                                          : ToString(Require(m, "clip", where), Field(where, "clip"));
            // With no resolver set, every clip counts as missing and is reported below.
            def.clip = clips_ ? clips_(path) : Asset<AnimationClip>{};
            if (!def.clip) {
                Error(where, fmt::format("cannot load clip '{}'", path));
                return -1;
            }
        } else {
            RequireObject(m, where);
            const std::string blend = ToString(Require(m, "blend", where), Field(where, "blend"));
            if (blend == "1D") {
                def.kind = MotionDef::Kind::Blend1D;
                def.paramX = FloatParam(Require(m, "parameter", where), Field(where, "parameter"));
            } else if (blend == "2D") {
                def.kind = MotionDef::Kind::Blend2D;
                const Json& ps = Require(m, "parameters", where);
                if (!ps.is_array() || ps.size() != 2)
                    Fail(Field(where, "parameters"), "expected two parameter names");
                def.paramX = FloatParam(ps[0], Field(where, "parameters"));
                def.paramY = FloatParam(ps[1], Field(where, "parameters"));
            } else {
                Fail(Field(where, "blend"), "unknown blend '" + blend + "' (1D, 2D)");
            }
            const Json& children = Require(m, "children", where);
            RequireArray(children, Field(where, "children"));
            for (std::size_t i = 0; i < children.size(); ++i) {
                const std::string cw = fmt::format("{}: children[{}]", where, i);
                const Json& ch = children[i];
                RequireObject(ch, cw);
                MotionChild child;
                if (def.kind == MotionDef::Kind::Blend1D)
                    child.threshold = ToFloat(Require(ch, "threshold", cw), Field(cw, "threshold"));
                else
                    child.position = ToVec2(Require(ch, "position", cw), Field(cw, "position"));
                // The child is read before def is stored, and def is a local: recursion grows
                // c_.motions, which would invalidate a reference into it.
                child.motion = ReadMotion(Require(ch, "motion", cw), Field(cw, "motion"), depth + 1);
                if (child.motion >= 0) def.children.push_back(child);
            }
            // Reached when the list is empty or every child failed to load. Returning -1 lets an
            // enclosing tree drop this one in the same way as a missing clip.
            if (def.children.empty()) {
                Error(where, "blend tree without a usable child");
                return -1;
            }
            // Puts 1D children in ascending threshold order whatever the file's order: 2, 0, 1
            // becomes 0, 1, 2. The sort is stable, so children with equal thresholds stay as
            // listed. 2D children keep the file's order.
            if (def.kind == MotionDef::Kind::Blend1D)
                std::stable_sort(
                    def.children.begin(), def.children.end(),
                    [](const MotionChild& a, const MotionChild& b) { return a.threshold < b.threshold; });
        }
        c_.motions.push_back(std::move(def));
        return static_cast<int>(c_.motions.size()) - 1;
    }

    // Resolves a name to a parameter index and insists on a float, so whoever uses the index for a
    // blend or speed can read the float value without checking the type again.
    int FloatParam(const Json& v, const std::string& where) {
        const std::string& n = ToString(v, where);
        const int p = c_.FindParameter(n);
        if (p < 0) Fail(where, "no parameter named '" + n + "'");
        if (c_.parameters[static_cast<std::size_t>(p)].type != AnimatorParameterType::Float)
            Fail(where, "parameter '" + n + "' is not a float");
        return p;
    }

    // Flattens a machine into layer.states: its own states first, then each sub-machine's, depth
    // first. The path is empty for the layer itself and otherwise prefixes the names, as in
    // "SwordCombo_L.slash". A bad state or sub-machine is reported and skipped while its siblings
    // are still read.
    void ReadMachine(const Json& m, const std::string& path, AnimatorLayerDef& layer,
                     const std::string& layerWhere, int depth) {
        if (const Json* states = Find(m, "states")) {
            RequireArray(*states, Field(layerWhere, "states"));
            for (std::size_t i = 0; i < states->size(); ++i) {
                const Json& s = (*states)[i];
                std::string where = fmt::format("{}: machine '{}': states[{}]", layerWhere, path, i);
                try {
                    RequireObject(s, where);
                    AnimatorState st;
                    st.shortName = ToString(Require(s, "name", where), Field(where, "name"));
                    if (st.shortName.empty()) Fail(where, "empty state name");
                    // The 1 is the joining dot: with a path of 200 characters, a name of 55 makes
                    // 256 and passes, and one of 56 fails.
                    if (path.size() + 1 + st.shortName.size() > kMaxNameLength)
                        Fail(Field(where, "name"),
                             fmt::format("full state name longer than {} characters", kMaxNameLength));
                    st.fullName = path.empty() ? st.shortName : path + "." + st.shortName;
                    where = fmt::format("{}: state '{}'", layerWhere, st.fullName);
                    // State names may contain dots, so a state "A.b" here and a state "b" in a
                    // sub-machine "A" would share a full name. The machine's own states are read
                    // first, so the outer one is kept.
                    if (stateIndex_.contains(st.fullName)) Fail(where, "state listed twice");
                    // A bad optional field is reported and left at its default; the state stays.
                    auto field = [&](auto&& read) {
                        try {
                            read();
                        } catch (const AnimDataError& e) {
                            Error(e);
                        }
                    };
                    field([&] { st.tag = GetString(s, "tag", "", where); });
                    // Hashes are taken once the names and the tag are final; a tag that failed to
                    // read is hashed at its default.
                    st.fullPathHash = AnimatorHash(st.fullName);
                    st.shortNameHash = AnimatorHash(st.shortName);
                    st.tagHash = AnimatorHash(st.tag);
                    field([&] { st.speed = GetFloat(s, "speed", 1, where); });
                    field([&] { st.cycleOffset = GetFloat(s, "cycleOffset", 0, where); });
                    field([&] {
                        if (const Json* sp = Find(s, "speedParameter"))
                            st.speedParameter = FloatParam(*sp, Field(where, "speedParameter"));
                    });
                    field([&] {
                        if (const Json* mo = Find(s, "motion"))
                            st.motion = ReadMotion(*mo, Field(where, "motion"));
                    });
                    const int index = static_cast<int>(layer.states.size());
                    // The name is registered before st is moved from, and with the index the push
                    // below will give it.
                    stateIndex_.emplace(st.fullName, index);
                    layer.states.push_back(std::move(st));
                    // Only noted here, since a transition may lead to a state or machine that
                    // appears later in the layer.
                    if (const Json* tr = Find(s, "transitions")) pending_.push_back({tr, index, path, where});
                } catch (const AnimDataError& e) {
                    Error(e);
                }
            }
        }
        if (const Json* machines = Find(m, "machines")) {
            RequireArray(*machines, Field(layerWhere, "machines"));
            for (std::size_t i = 0; i < machines->size(); ++i) {
                const Json& sub = (*machines)[i];
                const std::string where = fmt::format("{}: machine '{}': machines[{}]", layerWhere, path, i);
                try {
                    RequireObject(sub, where);
                    const std::string& n = ToString(Require(sub, "name", where), Field(where, "name"));
                    // Dots separate the levels of a path, and ParentPath cuts at the last one. A
                    // dot inside a machine name would make it step to a machine that does not
                    // exist.
                    if (n.empty() || n.find('.') != std::string::npos)
                        Fail(Field(where, "name"), "machine names must be non-empty and hold no dots");
                    // The layer itself is level 1, so named machines can nest 31 deep; the machine
                    // at level 32 may hold states but no further machines.
                    if (depth >= kMaxNesting)
                        Fail(where, fmt::format("machines nested deeper than {} levels", kMaxNesting));
                    if (path.size() + 1 + n.size() > kMaxNameLength)
                        Fail(Field(where, "name"),
                             fmt::format("full machine name longer than {} characters", kMaxNameLength));
                    const std::string subPath = path.empty() ? n : path + "." + n;
                    if (machineDefaults_.contains(subPath))
                        Fail(where, "machine '" + subPath + "' listed twice");
                    // Marks the path as taken before its default is known. If reading the machine
                    // throws, the -1 stays: lookups then treat the machine as having no state to
                    // enter, and a second machine of that name is still refused.
                    machineDefaults_[subPath] = -1;
                    const std::size_t first = layer.states.size();
                    ReadMachine(sub, subPath, layer, layerWhere, depth + 1);
                    // Must follow the recursion, which registers the states and sub-machines a
                    // default may name, and precede the next sibling, whose states would otherwise
                    // be taken for this machine's when it has none.
                    machineDefaults_[subPath] = MachineDefault(sub, subPath, layer, first, layerWhere);
                } catch (const AnimDataError& e) {
                    Error(e);
                }
            }
        }
    }

    /// `first`: the index of the first state read for this machine; the machine's own states
    /// and those of its sub-machines follow it.
    int MachineDefault(const Json& m, const std::string& path, const AnimatorLayerDef& layer,
                       std::size_t first, const std::string& where) {
        if (const Json* d = Find(m, "defaultState")) {
            const std::string& n = ToString(*d, Field(where, "defaultState"));
            const std::string full = path.empty() ? n : path + "." + n;
            if (auto s = stateIndex_.find(full); s != stateIndex_.end()) return s->second;
            auto it = machineDefaults_.find(full);
            if (it != machineDefaults_.end() && it->second >= 0) return it->second;
            Error(fmt::format("{}: machine '{}': field 'defaultState'", where, path),
                  fmt::format("no state named '{}'", n));
        }
        // Otherwise the first state listed in the machine (or below it).
        return first < layer.states.size() ? static_cast<int>(first) : -1;
    }

    // "A.B" gives "A", and "A" gives the empty path, which stands for the layer itself.
    static std::string ParentPath(const std::string& p) {
        const auto dot = p.rfind('.');
        return dot == std::string::npos ? std::string() : p.substr(0, dot);
    }

    // Searches from the source state's machine outward. From machine "A.B", the target "x" is
    // tried as "A.B.x", "A.x" and then "x", so the nearest match wins. At each level a state comes
    // before a machine, and a machine without a default is passed over. Returns -1 if nothing
    // matches.
    int ResolveTarget(const std::string& to, const std::string& machine) const {
        // Whole names first: "SwordCombo_L.slash2.5" is never split at its last dot.
        for (std::string p = machine;; p = ParentPath(p)) {
            const std::string full = p.empty() ? to : p + "." + to;
            if (auto s = stateIndex_.find(full); s != stateIndex_.end()) return s->second;
            auto it = machineDefaults_.find(full);
            if (it != machineDefaults_.end() && it->second >= 0) return it->second;
            if (p.empty()) break;
        }
        return -1;
    }

    // Throws on a bad field, and the caller then drops this transition alone. Its target is stored
    // as a state index, even when the name was a machine's.
    AnimatorTransition ReadTransition(const Json& t, const std::string& machine, const std::string& where) {
        RequireObject(t, where);
        AnimatorTransition tr;
        const std::string& to = ToString(Require(t, "to", where), Field(where, "to"));
        tr.target = ResolveTarget(to, machine);
        if (tr.target < 0) Fail(Field(where, "to"), "no state or machine named '" + to + "'");
        // The presence of the field is what counts: an exitTime of 0 is a real exit time, not the
        // same as leaving it out.
        if (const Json* e = Find(t, "exitTime")) {
            tr.hasExitTime = true;
            tr.exitTime = ToFloat(*e, Field(where, "exitTime"));
            if (tr.exitTime < 0) Fail(Field(where, "exitTime"), "must not be negative");
        }
        tr.duration = GetFloat(t, "duration", 0.1f, where);
        if (tr.duration < 0) Fail(Field(where, "duration"), "must not be negative");
        tr.fixedDuration = GetBool(t, "fixedDuration", true, where);
        tr.offset = GetFloat(t, "offset", 0, where);
        tr.canTransitionToSelf = GetBool(t, "canTransitionToSelf", false, where);
        tr.interruptible = GetBool(t, "interruptible", false, where);
        if (const Json* conds = Find(t, "conditions")) {
            RequireArray(*conds, Field(where, "conditions"));
            // One bad condition throws and loses the whole transition. Keeping the rest would
            // leave a transition with fewer tests than were written, which could fire when it was
            // not meant to.
            for (std::size_t i = 0; i < conds->size(); ++i)
                tr.conditions.push_back(
                    ReadCondition((*conds)[i], fmt::format("{}: conditions[{}]", where, i)));
        }
        // With neither, nothing would hold the transition back.
        if (tr.conditions.empty() && !tr.hasExitTime) Fail(where, "needs conditions or an exitTime");
        return tr;
    }

    // Accepts the short form ["Speed", "Greater", 0.5] and the object form with parameter, mode
    // and threshold. Both are reduced to name, mode and optional value, so the checks below are
    // shared.
    AnimatorCondition ReadCondition(const Json& c, const std::string& where) {
        std::string param, mode;
        const Json* value = nullptr;
        if (c.is_array()) {
            if (c.size() < 2 || c.size() > 3)
                Fail(where, "expected [parameter, mode] or [parameter, mode, value]");
            param = ToString(c[0], where);
            mode = ToString(c[1], where);
            if (c.size() == 3) value = &c[2];
        } else {
            RequireObject(c, where);
            param = ToString(Require(c, "parameter", where), Field(where, "parameter"));
            mode = ToString(Require(c, "mode", where), Field(where, "mode"));
            value = Find(c, "threshold");
        }
        AnimatorCondition cond;
        cond.parameter = c_.FindParameter(param);
        if (cond.parameter < 0) Fail(where, "no parameter named '" + param + "'");
        const auto type = c_.parameters[static_cast<std::size_t>(cond.parameter)].type;
        static const std::map<std::string, ConditionMode, std::less<>> modes = {
            {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
            {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
            {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
        auto it = modes.find(mode);
        if (it == modes.end())
            Fail(where, "unknown mode '" + mode + "' (If, IfNot, Greater, Less, Equals, NotEqual)");
        cond.mode = it->second;
        const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        const bool needsValue = cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot;
        // Bools and triggers take only the modes without a value, numbers only those with one. A
        // bool with Greater is true == true and fails; an int with If is false == false and fails;
        // a float with Greater differs and passes.
        if (boolish == needsValue) Fail(where, "mode '" + mode + "' does not fit parameter '" + param + "'");
        if (type == AnimatorParameterType::Trigger && cond.mode == ConditionMode::IfNot)
            Fail(where, "a trigger can only be tested with If");
        // Bools and triggers were turned away above, so this stops floats, where an exact
        // comparison would seldom hold.
        if ((cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual) &&
            type != AnimatorParameterType::Int)
            Fail(where, "Equals and NotEqual test int parameters");
        if (needsValue) {
            if (!value) Fail(where, "mode '" + mode + "' needs a value");
            cond.threshold = ToFloat(*value, where);
        }
        return cond;
    }

    // Errors in the layer's own fields, such as the mask, are not caught here and end the whole
    // load, whereas a bad state or transition costs only itself.
    void ReadLayer(const Json& l, std::size_t index) {
        std::string where = fmt::format("layers[{}]", index);
        RequireObject(l, where);
        AnimatorLayerDef layer;
        layer.name = GetString(l, "name", fmt::format("Layer{}", index), where);
        where = fmt::format("layer '{}'", layer.name);
        // Layer 0 has weight 1 whatever the file says. Other layers start at 0 unless given a
        // weight, which is held to 0..1, so 1.5 becomes 1.
        layer.defaultWeight = index == 0 ? 1.0f : Clamp01(GetFloat(l, "weight", 0, where));
        layer.ikPass = GetBool(l, "ikPass", false, where);
        if (const Json* mask = Find(l, "mask")) {
            RequireArray(*mask, Field(where, "mask"));
            // Set even for an empty list, which keeps a mask naming no bones distinct from no mask
            // at all.
            layer.hasMask = true;
            for (const Json& n : *mask) layer.mask.push_back(ToString(n, Field(where, "mask")));
        }
        // These tables hold names and indices of one layer. Left over from the last one, they
        // would report equal state names as duplicates and resolve targets to indices that belong
        // to another layer.
        pending_.clear();
        machineDefaults_.clear();
        stateIndex_.clear();
        ReadMachine(l, "", layer, where, 1);
        if (layer.states.empty()) {
            Error(where, "no usable state; the layer plays nothing");
            AnimatorState st;
            st.fullName = st.shortName = "Empty";
            st.fullPathHash = st.shortNameHash = AnimatorHash("Empty");
            st.tagHash = AnimatorHash("");
            layer.states.push_back(std::move(st));
        }
        const int def = MachineDefault(l, "", layer, 0, where);
        layer.defaultState = def < 0 ? 0 : def;
        // Runs once every state and machine default is known, so forward references resolve.
        // Transitions are added in file order.
        for (const Pending& p : pending_) {
            RequireArray(*p.transitions, Field(p.where, "transitions"));
            for (std::size_t i = 0; i < p.transitions->size(); ++i) {
                try {
                    layer.states[static_cast<std::size_t>(p.state)].transitions.push_back(ReadTransition(
                        (*p.transitions)[i], p.machine, fmt::format("{}: transitions[{}]", p.where, i)));
                } catch (const AnimDataError& e) {
                    Error(e);
                }
            }
        }
        if (const Json* any = Find(l, "anyState")) {
            RequireArray(*any, Field(where, "anyState"));
            for (std::size_t i = 0; i < any->size(); ++i) {
                try {
                    // The empty machine path means targets are looked up from the layer's root: a
                    // state inside a machine needs its full name, such as "SwordCombo_L.slash2.5".
                    layer.anyState.push_back(
                        ReadTransition((*any)[i], "", fmt::format("{}: anyState[{}]", where, i)));
                } catch (const AnimDataError& e) {
                    Error(e);
                }
            }
        }
        c_.layers.push_back(std::move(layer));
    }

    // Gives each distinct curve path one slot in c_.bindings, shared by all clips, and lists in
    // m.slots the slot of each curve in order. If one clip moves Hips and Spine and the next Spine
    // and Head, the bindings are Hips, Spine, Head and the slots {0, 1} and {1, 2}.
    void BuildBindings() {
        std::unordered_map<std::string, int> slotOf;
        for (MotionDef& m : c_.motions) {
            if (m.kind != MotionDef::Kind::Clip || !m.clip) continue;
            m.slots.clear();
            for (const TransformCurve& curve : m.clip->curves) {
                // The candidate index is used only if the path is new; the push that follows then
                // puts the binding at exactly that index.
                auto [it, added] = slotOf.try_emplace(curve.path, static_cast<int>(c_.bindings.size()));
                if (added) c_.bindings.push_back({curve.path});
                BindingPath& b = c_.bindings[static_cast<std::size_t>(it->second)];
                // Flags add up over the clips: a slot is marked as rotated, moved or scaled if at
                // least one clip has keys for it.
                b.rotation = b.rotation || !curve.rotation.empty();
                b.position = b.position || !curve.position.empty();
                b.scale = b.scale || !curve.scale.empty();
                m.slots.push_back(it->second);
            }
        }
    }

    AnimatorController& c_;
    // Held by reference, so the resolver must outlive the reader; FromJson uses the reader as a
    // temporary within one call.
    const AnimatorController::ClipResolver& clips_;
    std::vector<Pending> pending_;
    // Default state index by machine path, for the layer being read; -1 while the machine is being
    // read or if it has no state to enter.
    std::map<std::string, int> machineDefaults_;
    /// State index by full name, for the layer being read.
    std::unordered_map<std::string, int> stateIndex_;
};

// Throws AnimDataError if the structure as a whole is unusable. Lesser problems are left in the
// returned controller's errors, so a normal return does not mean the file was free of mistakes.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, std::string source,
                                                                 const ClipResolver& clips) {
    auto c = std::make_shared<AnimatorController>();
    c->source = std::move(source);
    ControllerReader(*c, clips).Read(j);
    return c;
}

// A missing file is a plain failure with no fallback. A file that exists but cannot be parsed or
// read as a controller gives the fallback plus its error, and one with only local mistakes gives
// the real controller with those errors listed.
LoadResult<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                            const ClipResolver& clips) {
    LoadResult<AnimatorController> r;
    const std::string source = file.string();
    auto doc = ReadJsonFile(file);
    if (!doc) {
        if (IsMissingFile(file)) return LoadResult<AnimatorController>::Failed(doc.errors.front());
        r.errors.push_back(doc.errors.front());
    } else {
        try {
            r.value = FromJson(*doc.value, source, clips);
            r.errors = r.value->errors;
            return r;
        } catch (const AnimDataError& e) {
            // The half-filled controller is gone by now, along with the errors it had collected,
            // so this reports just the one that stopped the read.
            r.errors.push_back(e.ToLoadError(source));
        }
    }
    // Both ways of getting here have pushed an error, so back() exists.
    r.errors.back().message += "; using an empty controller";
    r.value = Fallback(source);
    // Copied after the message was extended, so the controller and the result carry the same text.
    r.value->errors = r.errors;
    return r;
}

// Clips named in the controller are loaded through the engine's assets during this call. Capturing
// the engine by reference is enough, as the reader that uses the resolver is gone before LoadFile
// returns.
std::shared_ptr<AnimatorController> AssetLoader<AnimatorController>::Load(const std::filesystem::path& file,
                                                                          Engine& engine) {
    auto r = AnimatorController::LoadFile(
        file, [&engine](const std::string& path) { return engine.assets().Load<AnimationClip>(path); });
    LogLoadErrors(r);
    return r.value;
}

}  // namespace nb
