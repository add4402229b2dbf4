#pragma once
// An animator controller: parameters, layers and, per layer, states in nested sub-machines
// with transitions. Immutable once loaded and shared by every animator that uses it.
//
// File (assets/controllers/*.json):
//   { "name": "hero_base",
//     "parameters": [ { "name": "AxisY", "type": "float", "default": 0 }, { "name": "gotHit", "type":
//     "trigger" } ], "layers": [ { "name": "Base", "weight": 1, "ikPass": false, "mask": null,
//                   "defaultState": "MoveTree",
//                   "states": [ { "name": "MoveTree", "tag": "MoveTree", "motion": <motion>,
//                                 "speed": 1, "speedParameter": null, "cycleOffset": 0,
//                                 "transitions": [ <transition>, ... ] } ],
//                   "machines": [ { "name": "PunchCombo", "defaultState": "Punch1", "states": [...],
//                   "machines": [...] } ], "anyState": [ <transition>, ... ] } ] }
//   <motion>:     null | "clips/hero/idle.json" |
//                 { "blend": "1D", "parameter": "AxisY", "children": [ { "threshold": 0, "motion": <motion> }
//                 ] } | { "blend": "2D", "parameters": ["AxisX", "AxisY"], "children": [ { "position": [0,
//                 1], "motion": <motion> } ] }
//   <transition>: { "to": "Punch2", "conditions": [ ["Attack1", "If"], ["AxisY", "Greater", 0.1] ],
//                   "exitTime": 0.7, "duration": 0.1, "fixedDuration": true, "offset": 0,
//                   "canTransitionToSelf": false, "interruptible": false }
// A state's full name is its machine path and its own name joined by dots
// ("SwordCombo_L.slash2.5"); machine names hold no dots, state names may. A transition's "to"
// names a state (full name, or relative to the source's machine and its parents) or a
// machine (its default state). An "exitTime" makes it wait for that normalised time: for a
// looping state below 1 at every loop, otherwise once; non-looping states stay eligible after.
// Any-state transitions (checked first) never restart the state they lead to unless
// "canTransitionToSelf"; they may interrupt a running transition. Condition modes: If,
// IfNot (bools, triggers), Greater, Less (floats, ints), Equals, NotEqual (ints).
// Layer 0's weight is always 1; later layers override the bones of their mask (all when null)
// with their weight.
// Blend trees and sub-machines nest at most 32 deep and full state names are at most 256
// characters, so reading stays linear in the file's size.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/animation_clip.h"
#include "platform/core/asset_cache.h"
#include "platform/core/load_error.h"
#include "platform/core/math.h"

namespace nb {

class Engine;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int target = -1;  ///< state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.1f;
    bool fixedDuration = true;
    float offset = 0;
    bool canTransitionToSelf = false;
    bool interruptible = false;
};

struct MotionChild {
    int motion = -1;
    float threshold = 0;
    Vec2 position{0, 0};
};

/// A clip, a blend tree or nothing; blend trees name their children by index.
struct MotionDef {
    enum class Kind { Clip, Blend1D, Blend2D } kind = Kind::Clip;
    Asset<AnimationClip> clip;
    /// Binding slot of each of the clip's curves.
    std::vector<int> slots;
    int paramX = -1;
    int paramY = -1;
    std::vector<MotionChild> children;  ///< 1D: sorted by threshold
};

struct AnimatorState {
    std::string fullName;
    std::string shortName;
    std::string tag;
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    int motion = -1;  ///< -1: empty state (one second long, animates nothing)
    float speed = 1;
    int speedParameter = -1;
    float cycleOffset = 0;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayerDef {
    std::string name;
    float defaultWeight = 1;
    bool ikPass = false;
    bool hasMask = false;
    std::vector<std::string> mask;  ///< object names this layer may animate
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;
};

/// What a binding slot animates (the union over every clip of the controller).
struct BindingPath {
    std::string path;
    bool rotation = false;
    bool position = false;
    bool scale = false;
};

/// 32-bit FNV-1a of a name, as used for state and tag hashes.
int AnimatorHash(std::string_view text);

class AnimatorController {
  public:
    /// Resolves a clip path named in a controller file.
    using ClipResolver = std::function<Asset<AnimationClip>(const std::string&)>;

    std::string name;
    /// The file it came from ("controllers/hero_base.json"), for log lines.
    std::string source;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayerDef> layers;
    std::vector<MotionDef> motions;
    std::vector<BindingPath> bindings;
    /// Problems met while loading (each item was skipped); empty for a clean file.
    std::vector<LoadError> errors;
    /// True when the file was unusable and this is the stand-in (one empty state).
    bool isFallback = false;

    /// Parameter index by name, or -1.
    int FindParameter(std::string_view paramName) const;
    /// State index in a layer by full name, then by short name; -1 when absent.
    int FindState(int layer, std::string_view stateName) const;
    /// State index in a layer by full path hash or short name hash; -1 when absent.
    int FindState(int layer, int hash) const;

    /// Builds a controller from its JSON. Item-level faults (an unknown state in a transition,
    /// a clip that does not load) are listed in `errors` and the item is skipped; faults that
    /// leave nothing usable throw AnimDataError.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string source,
                                                        const ClipResolver& clips);
    /// Reads a file. A missing file gives no value; a broken one the usable rest (or the
    /// fallback) with one error per fault.
    static LoadResult<AnimatorController> LoadFile(const std::filesystem::path& file,
                                                   const ClipResolver& clips);
    /// A controller with one layer holding one empty state.
    static std::shared_ptr<AnimatorController> Fallback(std::string source);

  private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> paramIndex_;
    friend class ControllerReader;
};

template <>
struct AssetLoader<AnimatorController> {
    /// nullptr for a missing file; for a broken one, one error line per fault (file, layer,
    /// state, field) and the usable rest, or the fallback controller.
    static std::shared_ptr<AnimatorController> Load(const std::filesystem::path& file, Engine& engine);
};

}  // namespace nb
