/*
 * Runs an animator controller on an object: it keeps parameter values and per-layer playback,
 * blends the layer poses and writes them to the bound transforms. The controller field is what the
 * user assigned and live_ is what the runtime data was built for; EnsureLive compares them and
 * rebuilds parameters and layers on a change. Binding is separate and lazy: a reset drops it, and
 * the next Evaluate binds again before touching poses. Play and CrossFade record a request on a
 * layer rather than switching state themselves. Evaluate then advances, samples, blends and
 * writes, and leaves events to the end.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/rig.h"

namespace nb {

namespace {
// The name getters return references, so the invalid case needs a string that outlives the call.
const std::string kEmpty;
}

// --- state info ---------------------------------------------------------------------------------

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // valid() must come first: the layer and state numbers are used as indexes right after it.
    // Either the full or the short name matches.
    if (!valid()) return false;
    const AnimatorState& s =
        controller_->layers[static_cast<std::size_t>(layer_)].states[static_cast<std::size_t>(state_)];
    return s.fullName == name || s.shortName == name;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    if (!valid()) return false;
    return controller_->layers[static_cast<std::size_t>(layer_)]
               .states[static_cast<std::size_t>(state_)]
               .tag == tag;
}

const std::string& AnimatorStateInfo::fullName() const {
    if (!valid()) return kEmpty;
    return controller_->layers[static_cast<std::size_t>(layer_)]
        .states[static_cast<std::size_t>(state_)]
        .fullName;
}

const std::string& AnimatorStateInfo::shortName() const {
    if (!valid()) return kEmpty;
    return controller_->layers[static_cast<std::size_t>(layer_)]
        .states[static_cast<std::size_t>(state_)]
        .shortName;
}

const std::string& AnimatorStateInfo::tag() const {
    if (!valid()) return kEmpty;
    return controller_->layers[static_cast<std::size_t>(layer_)].states[static_cast<std::size_t>(state_)].tag;
}

// --- set-up ---------------------------------------------------------------------------------------

void Animator::Describe(TypeBuilder<Animator>& t) {
    // updateMode is inherited, so its member pointer has the type of the base class; the cast
    // makes it a pointer to a member of Animator like the others.
    t.Field("controller", &Animator::controller)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed)
        .Field("updateMode", static_cast<AnimatorUpdateMode Animator::*>(&Animator::updateMode))
        .Field("cullingMode", &Animator::cullingMode)
        .Field("keepStateOnDisable", &Animator::keepStateOnDisable);
    // The message variants give the registry plain one-string signatures, because the methods they
    // call take a string_view and, for Play, a layer and a time as well.
    t.Method("SetTrigger", &Animator::SetTriggerMessage)
        .Method("ResetTrigger", &Animator::ResetTriggerMessage)
        .Method("Play", &Animator::PlayMessage)
        .Method("Rebind", &Animator::Rebind);
}

void Animator::SetTriggerMessage(const std::string& name) {
    SetTrigger(name);
}
void Animator::ResetTriggerMessage(const std::string& name) {
    ResetTrigger(name);
}
void Animator::PlayMessage(const std::string& name) {
    Play(name);
}

// After a disable, playback starts over and parameters return to their defaults, unless
// keepStateOnDisable is set. The null arguments mean that no old values are carried over.
void Animator::OnEnable() {
    AnimationDriver::OnEnable();
    if (wasDisabled_ && !keepStateOnDisable && live_) ResetRuntime(nullptr, nullptr);
    wasDisabled_ = false;
}

void Animator::OnDisable() {
    AnimationDriver::OnDisable();
    wasDisabled_ = true;
}

// Makes the runtime data match the assigned controller, and costs one pointer comparison when
// nothing changed. Methods that write parameters, weights or requests call it first; otherwise the
// reset on the next Evaluate would wipe what they had just written.
void Animator::EnsureLive() {
    if (live_.get() == controller.get()) return;
    // ResetRuntime replaces params_ and looks names up in the old controller, so the values are
    // copied and the old controller is kept alive by a local pointer until it returns.
    const std::vector<ParamValue> old = params_;
    std::shared_ptr<const AnimatorController> previous = live_;
    live_ = controller.ptr;
    if (live_) ResetRuntime(&old, previous.get());
}

void Animator::SetRuntimeAnimatorController(const Asset<AnimatorController>& c) {
    controller = c;
    EnsureLive();
    // EnsureLive resets only for a controller that exists, so clearing the old parameters, layers
    // and binding for a null one happens here.
    if (!live_) {
        params_.clear();
        layers_.clear();
        binding_.Reset();
    }
}

// Rebuilds all runtime data for live_, which must not be null. When keep and old are given, a
// parameter found in both controllers by name and type keeps its value even if its index moved: a
// float at index 2 that is now at index 0 is copied across. New or retyped ones start at their
// defaults.
void Animator::ResetRuntime(const std::vector<ParamValue>* keep, const AnimatorController* old) {
    const AnimatorController& c = *live_;
    std::vector<ParamValue> fresh(c.parameters.size());
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
        const AnimatorParameter& p = c.parameters[i];
        fresh[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
        if (keep && old) {
            const int o = old->FindParameter(p.name);
            // The types must be equal here, which is stricter than TypeFits: a bool that became a
            // trigger starts afresh.
            if (o >= 0 && static_cast<std::size_t>(o) < keep->size() &&
                old->parameters[static_cast<std::size_t>(o)].type == p.type)
                fresh[i] = (*keep)[static_cast<std::size_t>(o)];
        }
    }
    params_ = std::move(fresh);
    // The new layers have no poses or masks yet. That is why the binding is reset further down:
    // Bind gives them their sizes before Evaluate indexes them.
    layers_.assign(c.layers.size(), Layer{});
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        const AnimatorLayerDef& d = c.layers[i];
        Layer& l = layers_[i];
        // The base layer has full weight whatever its definition says; SetLayerWeight keeps to the
        // same rule.
        l.weight = i == 0 ? 1.0f : d.defaultWeight;
        l.current.state = d.defaultState;
        // A layer may have no states at all, in which case defaultState cannot be used as an
        // index.
        l.current.time =
            d.states.empty()
                ? 0.0
                : static_cast<double>(d.states[static_cast<std::size_t>(d.defaultState)].cycleOffset);
    }
    binding_.Reset();
    discrete_.Reset();
    // Events collected under the previous state of play are dropped rather than sent after the
    // reset.
    pendingEvents_.clear();
    root_ = {};
    deltaPosition_ = velocity_ = Vec::zero;
    deltaRotation_ = kIdentity;
}

void Animator::Rebind() {
    // Only drops the binding. The next Evaluate searches the hierarchy again, while parameters and
    // playback carry on as they were.
    binding_.Reset();
}

// Resolves bones and paths to transforms and sizes the per-layer buffers to match. live_ must be
// set and layers_ built for it. The human bones come first because the IK paths are derived from
// them, and the buffers follow the binding because it fixes the number of slots.
void Animator::Bind() {
    const AnimatorController& c = *live_;
    const Rig* rig = GetComponent<Rig>();
    for (int b = 0; b < kHumanBoneCount; ++b) {
        const auto bone = static_cast<HumanBone>(b);
        // A built rig has the first say on which transform a bone is; the default bone name is the
        // fallback, also for a bone the rig lacks. The result may still be null.
        Transform* t = rig && rig->IsBuilt() ? rig->GetBone(bone) : nullptr;
        if (!t) t = FindDescendant(transform(), DefaultBoneName(bone));
        humanBones_[static_cast<std::size_t>(b)] = t;
    }
    // IK moves bones after the pose is written; bones no clip animates are put back to their
    // rest pose each frame too, so IK never piles up from frame to frame.
    std::vector<BindingPath> paths = c.bindings;
    bool ik = false;
    for (const AnimatorLayerDef& d : c.layers) ik = ik || d.ikPass;
    if (ik) {
        for (const auto& r : humanBones_) {
            const Transform* t = r.Get();
            if (!t) continue;
            const std::string& name = t->gameObject().name();
            auto it = std::find_if(paths.begin(), paths.end(),
                                   [&](const BindingPath& p) { return p.path == name; });
            // A bone with no matching path gets one of its own. A bone that already has one may be
            // animated in part, so its rotation and position flags are both raised.
            if (it == paths.end()) {
                paths.push_back({name, true, true, false});
            } else {
                it->rotation = it->position = true;
            }
        }
    }
    binding_.Bind(transform(), paths);
    const std::size_t n = binding_.size();
    final_.Resize(n);
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        const AnimatorLayerDef& d = c.layers[li];
        // Poses and mask are indexed by binding slot and must all have n entries. A frozen pose
        // belongs to the slots of the earlier binding, so the frozen flag is cleared along with
        // it.
        l.pose.Resize(n);
        l.frozenPose.Resize(n);
        l.frozen = false;
        // Without a mask a layer affects all slots.
        l.mask.assign(n, 1);
        if (d.hasMask) {
            for (std::size_t s = 0; s < n; ++s) {
                const std::string& path = binding_.name(s);
                // Masks list plain object names while a slot may carry a path, so "Spine/Chest" is
                // compared as "Chest".
                const auto slash = path.rfind('/');
                const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
                l.mask[s] = std::find(d.mask.begin(), d.mask.end(), leaf) != d.mask.end() ? 1 : 0;
            }
        }
    }
    lookChain_ = {};
    lookChain_.spine = GetBoneTransform(HumanBone::Spine);
    lookChain_.chest = GetBoneTransform(HumanBone::Chest);
    lookChain_.head = GetBoneTransform(HumanBone::Head);
    // Bones need not point their own axes the way the character faces. The object's forward is
    // stored in each bone's local axes, as posed at this moment; turning it by the bone's later
    // rotation tells where that bone then faces.
    const Vec3 fwd = transform().forward();
    const std::array<Transform*, 3> chain{lookChain_.spine, lookChain_.chest, lookChain_.head};
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i]) lookChain_.localForward[i] = glm::normalize(glm::inverse(chain[i]->rotation()) * fwd);
}

// --- parameters -----------------------------------------------------------------------------------

namespace {
// Int and float do not stand in for each other; a mismatch counts as no parameter at all.
bool TypeFits(AnimatorParameterType have, AnimatorParameterType want) {
    if (have == want) return true;
    // A trigger reads and writes like a bool.
    const auto boolish = [](AnimatorParameterType t) {
        return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
    };
    return boolish(have) && boolish(want);
}
}  // namespace

// Null covers no live controller, an unknown name and a wrong type alike. The getters turn it into
// 0 or false and the setters do nothing, without a message. It reads live_ rather than the
// assigned controller, so a controller not yet taken up has no readable values.
const Animator::ParamValue* Animator::Param(std::string_view name, AnimatorParameterType type) const {
    const AnimatorController* c = live_.get();
    if (!c) return nullptr;
    const int i = c->FindParameter(name);
    if (i < 0 || static_cast<std::size_t>(i) >= params_.size()) return nullptr;
    if (!TypeFits(c->parameters[static_cast<std::size_t>(i)].type, type)) return nullptr;
    return &params_[static_cast<std::size_t>(i)];
}

Animator::ParamValue* Animator::Param(std::string_view name, AnimatorParameterType type) {
    EnsureLive();
    // as_const selects the const overload; without it this function would call itself. Casting
    // const away is allowed because the object is not const here. The pointer holds until the next
    // reset replaces params_.
    return const_cast<ParamValue*>(std::as_const(*this).Param(name, type));
}

void Animator::SetFloat(std::string_view name, float value) {
    if (ParamValue* p = Param(name, AnimatorParameterType::Float)) p->f = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    ParamValue* p = Param(name, AnimatorParameterType::Float);
    if (!p) return;
    if (dampTime <= 0) {
        p->f = value;
    } else if (deltaTime > 0) {
        // Exponential approach: the remaining distance shrinks by e^(-deltaTime / dampTime). From
        // 0 towards 1 with both at 0.1 s the result is about 0.63. Two half steps multiply to the
        // same factor as one full step, so the curve does not depend on the frame rate. A zero
        // deltaTime changes nothing, and a zero dampTime jumps straight to the value.
        p->f = value + (p->f - value) * std::exp(-deltaTime / dampTime);
    }
}

float Animator::GetFloat(std::string_view name) const {
    const ParamValue* p = Param(name, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (ParamValue* p = Param(name, AnimatorParameterType::Int)) p->i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const ParamValue* p = Param(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (ParamValue* p = Param(name, AnimatorParameterType::Bool)) p->b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const ParamValue* p = Param(name, AnimatorParameterType::Bool);
    return p && p->b;
}

void Animator::SetTrigger(std::string_view name) {
    // A trigger lives in the same bool slot as a bool parameter, so setting it twice before it is
    // cleared is the same as setting it once.
    if (ParamValue* p = Param(name, AnimatorParameterType::Trigger)) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (ParamValue* p = Param(name, AnimatorParameterType::Trigger)) p->b = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    return GetBool(name);
}

bool Animator::HasParameter(std::string_view name) const {
    // Asks the assigned controller, not live_, so the answer is right even before the first
    // Evaluate. The counts, layer names and HasState below work the same way.
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(name) >= 0;
}

int Animator::parameterCount() const {
    const AnimatorController* c = controller.get();
    return c ? static_cast<int>(c->parameters.size()) : 0;
}

// --- layers and states ------------------------------------------------------------------------------

int Animator::layerCount() const {
    const AnimatorController* c = controller.get();
    return c ? static_cast<int>(c->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
    const AnimatorController* c = controller.get();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return {};
    return c->layers[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    const AnimatorController* c = controller.get();
    if (!c) return -1;
    for (std::size_t i = 0; i < c->layers.size(); ++i)
        if (c->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    // Weights are runtime data: before the controller is taken up there are no layers and the
    // answer is 0.
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureLive();
    // Layer 0 is refused along with bad indexes, since the base layer stays at full weight.
    if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
    layers_[static_cast<std::size_t>(layer)].weight = Clamp01(weight);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!live_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    const Playback& pb = l.current;
    // A negative state means the layer plays nothing, and the info stays invalid.
    if (pb.state < 0) return info;
    const AnimatorState& s =
        live_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(pb.state)];
    info.controller_ = live_;
    info.layer_ = layer;
    info.state_ = pb.state;
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = static_cast<float>(pb.time);
    info.length = pb.length;
    info.speed = s.speed;
    // A negative parameter index means that no parameter scales the speed, hence the neutral 1.
    info.speedMultiplier =
        s.speedParameter >= 0 ? params_[static_cast<std::size_t>(s.speedParameter)].f : 1.0f;
    info.loop = StateLoops(layer, pb.state);
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!live_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    // The next state has a meaning only during a transition; outside one the returned info is
    // invalid.
    if (!l.inTransition) return {};
    AnimatorStateInfo info;
    const AnimatorState& s =
        live_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.next.state)];
    info.controller_ = live_;
    info.layer_ = layer;
    info.state_ = l.next.state;
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = static_cast<float>(l.next.time);
    info.length = l.next.length;
    info.speed = s.speed;
    info.speedMultiplier =
        s.speedParameter >= 0 ? params_[static_cast<std::size_t>(s.speedParameter)].f : 1.0f;
    info.loop = StateLoops(layer, l.next.state);
    return info;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (!l.inTransition) return {};
    // Progress runs from 0 to 1: 0.1 s into a 0.4 s fade gives 0.25. A fade without duration
    // counts as complete, which also avoids dividing by zero.
    return {l.duration > 0 ? Clamp01(l.elapsed / l.duration) : 1.0f, l.duration, true};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[static_cast<std::size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    const AnimatorController* c = controller.get();
    return c && c->FindState(layer, stateName) >= 0;
}

void Animator::WarnUnknownState(std::string_view name) {
    // One warning per name, so a wrong name passed to Play on every frame does not flood the log.
    if (std::find(warnedStates_.begin(), warnedStates_.end(), name) != warnedStates_.end()) return;
    warnedStates_.emplace_back(name);
    Log::Warning(fmt::format("{}: no state '{}' in controller '{}'", DescribeComponent(*this), name,
                             live_ ? live_->source : std::string("(none)")));
}

// A negative layer asks for a search through all layers, and the first one that has the state
// wins; layer is then set to it. When nothing is found layer stays negative, so callers must test
// the result before using layer as an index.
int Animator::ResolveRequestState(std::string_view name, int& layer) const {
    if (!live_) return -1;
    if (layer >= 0) return live_->FindState(layer, name);
    for (int li = 0; li < static_cast<int>(live_->layers.size()); ++li) {
        const int s = live_->FindState(li, name);
        if (s >= 0) {
            layer = li;
            return s;
        }
    }
    return -1;
}

// Records the request without changing the playback, so the state info still reports the old state
// right after the call. A layer holds one request, and a later call replaces it.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    EnsureLive();
    const int s = ResolveRequestState(stateName, layer);
    if (s < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnUnknownState(stateName);
        return;
    }
    layers_[static_cast<std::size_t>(layer)].request = {Request::Kind::Play, s, normalizedTime, 0, true};
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
    // The last argument tells how to read the duration: false for normalized time, true for
    // seconds.
    RequestCrossFade(stateName, normalizedDuration, layer, normalizedTimeOffset, false);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer,
                                    float normalizedTimeOffset) {
    RequestCrossFade(stateName, seconds, layer, normalizedTimeOffset, true);
}

void Animator::RequestCrossFade(std::string_view stateName, float duration, int layer,
                                float normalizedTimeOffset, bool fixedTime) {
    EnsureLive();
    const int s = ResolveRequestState(stateName, layer);
    if (s < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnUnknownState(stateName);
        return;
    }
    // A negative duration is treated as 0.
    layers_[static_cast<std::size_t>(layer)].request = {Request::Kind::CrossFade, s, normalizedTimeOffset,
                                                        std::max(0.0f, duration), fixedTime};
}

// --- the frame ------------------------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    EnsureLive();
    if (!live_) return;
    // Must follow EnsureLive, because a controller change resets the binding and the layer buffers
    // along with it.
    if (!binding_.bound()) Bind();
    root_ = {};
    // All layers advance before any is sampled, so the poses are taken from one consistent moment.
    // Negative time is treated as 0, so layers do not run backwards through dt.
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) UpdateLayer(li, std::max(0.0f, dt));
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) SampleLayer(li);

    // Layer 0 sets what it animates; later layers override their masked bones by weight.
    final_ = binding_.rest();
    // Blending starts from the rest pose, so a slot no layer writes ends at rest instead of
    // keeping last frame's value. Layers build on each other in order: if the base gives 10, a
    // layer giving 20 at weight 0.25 makes 12.5, and the next layer blends from there.
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const Layer& l = layers_[li];
        const float w = li == 0 ? 1.0f : l.weight;
        if (w <= 0) continue;
        for (std::size_t s = 0; s < final_.size(); ++s) {
            if (!l.mask[s]) continue;
            // The pose weights are used only as a sign that a layer has a value for the slot; the
            // amount of blending comes from the layer weight.
            if (l.pose.wr[s] > 0) {
                Quat q = l.pose.rot[s];
                // Takes the shorter way round, as the curve sampling does. At full weight the
                // layer's rotation is copied without the cost of a blend.
                if (glm::dot(final_.rot[s], q) < 0) q = -q;
                final_.rot[s] = w >= 1 ? q : glm::normalize(final_.rot[s] * (1 - w) + q * w);
            }
            if (l.pose.wp[s] > 0) final_.pos[s] = Lerp(final_.pos[s], l.pose.pos[s], w);
            if (l.pose.ws[s] > 0) final_.scl[s] = Lerp(final_.scl[s], l.pose.scl[s], w);
        }
    }
    // The pose is written first so that IK adjusts the finished pose rather than being overwritten
    // by it. Events go last: their handlers see the posed objects, and one that switches the
    // controller replaces layers_ after the loops over it have ended.
    binding_.Write(final_);
    RunRootMotion(dt);
    RunIK();
    ApplyDiscreteTracks();
    DispatchEvents();
}

void Animator::DispatchEvents() {
    SendClipEvents(gameObject(), pendingEvents_);
}

}  // namespace nb
