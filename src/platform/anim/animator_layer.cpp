// The animator's per-layer state machine: requests, transitions, time, events and sampling.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/anim/animator.h"

namespace nb {

namespace {
// Size of the weight array a 2D blend keeps on the stack; children beyond it take no part in the
// blend.
constexpr int kMaxBlendChildren = 32;
// A finite time longer than any frame, so an exit that will not come fails the plain comparison
// with the time left.
constexpr double kNever = 1e300;
}  // namespace

// Flattens a motion tree into weighted clips by recursion, appending to out without clearing it.
// Each blend shares its incoming weight among its children, so the leaves add up to the starting
// weight, less the share of empty motions and clips that are not loaded.
void Animator::CollectLeaves(int motion, float weight, std::vector<Leaf>& out) const {
    if (motion < 0 || weight <= 0) return;
    const MotionDef& m = live_->motions[static_cast<std::size_t>(motion)];
    switch (m.kind) {
        case MotionDef::Kind::Clip:
            if (m.clip) out.push_back({motion, weight});
            return;
        case MotionDef::Kind::Blend1D: {
            const float x = params_[static_cast<std::size_t>(m.paramX)].f;
            const auto& ch = m.children;
            // Outside the threshold range the end child takes the full weight; there is no
            // extrapolation.
            if (ch.size() == 1 || x <= ch.front().threshold)
                return CollectLeaves(ch.front().motion, weight, out);
            if (x >= ch.back().threshold) return CollectLeaves(ch.back().motion, weight, out);
            for (std::size_t i = 0; i + 1 < ch.size(); ++i) {
                // Children are sorted by threshold, so the first upper threshold not below x
                // closes the right interval. With thresholds 0, 1 and 3 and x at 1.5, f is 0.25:
                // the second child gets 0.75 of the weight and the third 0.25.
                if (x > ch[i + 1].threshold) continue;
                const float span = ch[i + 1].threshold - ch[i].threshold;
                const float f = span > 0 ? (x - ch[i].threshold) / span : 0.0f;
                CollectLeaves(ch[i].motion, weight * (1 - f), out);
                CollectLeaves(ch[i + 1].motion, weight * f, out);
                return;
            }
            return;
        }
        case MotionDef::Kind::Blend2D: {
            // Gradient bands: each child's weight falls off toward every other child.
            const Vec2 p{params_[static_cast<std::size_t>(m.paramX)].f,
                         params_[static_cast<std::size_t>(m.paramY)].f};
            const std::size_t n = std::min<std::size_t>(m.children.size(), kMaxBlendChildren);
            std::array<float, kMaxBlendChildren> w{};
            float sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec2 pi = m.children[i].position;
                // A child starts at full weight and each other child can only lower it, from 1 at
                // its own position to 0 at the other's. With children at (0,0) and (1,0) and p at
                // (0.25,0), the weights are 0.75 and 0.25.
                float wi = 1;
                for (std::size_t j = 0; j < n && wi > 0; ++j) {
                    if (j == i) continue;
                    const Vec2 d = m.children[j].position - pi;
                    const float len2 = glm::dot(d, d);
                    // Two children at the same spot have no direction between them; skipping the
                    // pair avoids dividing by zero and leaves them equal weights.
                    if (len2 < 1e-12f) continue;
                    wi = std::min(wi, Clamp01(1 - glm::dot(p - pi, d) / len2));
                }
                w[i] = wi;
                sum += wi;
            }
            // When no child has any weight, the nearest one plays alone, which also keeps the
            // division by sum below from meeting zero.
            if (sum <= 0) {
                std::size_t best = 0;
                float bestD = 1e30f;
                for (std::size_t i = 0; i < n; ++i) {
                    const Vec2 d = p - m.children[i].position;
                    if (glm::dot(d, d) < bestD) bestD = glm::dot(d, d), best = i;
                }
                return CollectLeaves(m.children[best].motion, weight, out);
            }
            for (std::size_t i = 0; i < n; ++i)
                if (w[i] > 0) CollectLeaves(m.children[i].motion, weight * w[i] / sum, out);
            return;
        }
    }
}

const AnimatorState& Animator::StateDef(int li, int state) const {
    return live_->layers[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(state)];
}

// Returns the weighted mean of the clip lengths: 0.75 of a 1 s clip and 0.25 of a 2 s clip make
// 1.25 s. It also refills the shared leaves_, which Advance, SamplePlayback and
// ApplyDiscreteTracks read right afterwards, so another call in between would swap the leaves
// under them.
float Animator::StateLength(int li, const Playback& pb) {
    leaves_.clear();
    const AnimatorState& st = StateDef(li, pb.state);
    if (st.motion < 0) return 1;
    CollectLeaves(st.motion, 1, leaves_);
    float len = 0;
    for (const Leaf& l : leaves_)
        len += l.weight * live_->motions[static_cast<std::size_t>(l.motion)].clip->length;
    // Callers divide by the length, so it must stay above zero even when no clip contributes.
    return std::max(len, 1e-4f);
}

// The result may be zero or negative, and callers handle that themselves: TimeToExit gives kNever,
// while duration conversions use the absolute value with a lower bound.
float Animator::StateSpeed(int li, const Playback& pb) const {
    const AnimatorState& st = StateDef(li, pb.state);
    const float mult = st.speedParameter >= 0 ? params_[static_cast<std::size_t>(st.speedParameter)].f : 1.0f;
    return speed * st.speed * mult;
}

// Follows the first child down to a clip and takes that clip's loop flag for the whole tree, so
// the answer does not change with the blend parameters.
bool Animator::StateLoops(int li, int state) const {
    if (!live_ || state < 0) return false;
    int m = StateDef(li, state).motion;
    while (m >= 0) {
        const MotionDef& def = live_->motions[static_cast<std::size_t>(m)];
        if (def.kind == MotionDef::Kind::Clip) return def.clip && def.clip->loop;
        m = def.children.empty() ? -1 : def.children.front().motion;
    }
    return false;
}

// Every condition must hold, and an empty list passes. Triggers are only read here;
// StartTransition clears them, so a failed test does not use one up.
bool Animator::Conditions(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const ParamValue& v = params_[static_cast<std::size_t>(c.parameter)];
        const bool isInt =
            live_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Int;
        const float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v.b;
                break;
            case ConditionMode::IfNot:
                ok = !v.b;
                break;
            case ConditionMode::Greater:
                ok = x > c.threshold;
                break;
            case ConditionMode::Less:
                ok = x < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case ConditionMode::NotEqual:
                ok = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Seconds until play reaches the exit point at the present speed, or kNever when it stands still,
// runs backwards or has already passed a one-time exit.
double Animator::TimeToExit(int li, const Playback& pb, const AnimatorTransition& t) {
    const double len = static_cast<double>(StateLength(li, pb));
    const double rate = static_cast<double>(StateSpeed(li, pb)) / len;
    if (rate <= 0) return kNever;
    const double nt = pb.time, e = static_cast<double>(t.exitTime);
    double target;
    // At time 2.3 with an exit at 0.7 the target is floor(1.6) + 1 + 0.7 = 2.7, or 0.2 s away at a
    // rate of 2. The result must lie strictly beyond now, or the same crossing could be taken
    // twice; the loop covers rounding.
    if (StateLoops(li, pb.state) && e < 1) {
        // Every loop passes the exit point once: the first k + e beyond now.
        target = std::floor(nt - e) + 1 + e;
        while (target <= nt) target += 1;
    } else {
        if (e <= nt) return kNever;  // passed (non-looping states take it at once instead)
        target = e;
    }
    return (target - nt) / rate;
}

// Moves a playback on by dt seconds and collects what lies in the span it covers: events into
// pendingEvents_ and, for layer 0, root motion into root_. Splitting a frame into several calls
// therefore loses nothing between them.
void Animator::Advance(int li, Playback& pb, double dt, float rootWeight) {
    if (pb.state < 0) return;
    const float len = StateLength(li, pb);
    pb.length = len;
    const double t0 = pb.time;
    const double t1 = t0 + dt * static_cast<double>(StateSpeed(li, pb)) / static_cast<double>(len);
    // Only the first step after entering a state includes its start point, so an event placed
    // there is not raised again by the next span.
    const bool includeStart = pb.fresh;
    pb.time = t1;
    pb.fresh = false;
    // Backward play still moves the time, but raises no events and gives no root motion.
    if (t1 < t0 || leaves_.empty()) return;
    const bool events = li == 0 || layers_[static_cast<std::size_t>(li)].weight > 0;
    if (events) {
        // Events come from the clip that dominates the blend, so a blend of two walks steps once.
        const Leaf* top = &leaves_.front();
        for (const Leaf& l : leaves_)
            if (l.weight > top->weight) top = &l;
        const AnimationClip& c = *live_->motions[static_cast<std::size_t>(top->motion)].clip;
        // Normalised time is scaled by each clip's own length, which keeps clips of different
        // lengths in phase within a blend.
        const double cl = static_cast<double>(c.length);
        c.ForEachEvent(t0 * cl, t1 * cl, includeStart,
                       [&](const AnimationEvent& e) { pendingEvents_.push_back(e); });
    }
    if (li == 0 && rootWeight > 0) {
        for (const Leaf& l : leaves_) {
            const AnimationClip& c = *live_->motions[static_cast<std::size_t>(l.motion)].clip;
            if (!c.HasRootMotion()) continue;
            const double cl = static_cast<double>(c.length);
            const RootDelta d = c.RootMotion(t0 * cl, t1 * cl);
            root_.position += d.position * (l.weight * rootWeight);
            root_.yaw += d.yaw * l.weight * rootWeight;
        }
    }
}

void Animator::BeginTo(int li, int state, float duration, float offset, bool interruptible) {
    Layer& L = layers_[static_cast<std::size_t>(li)];
    Playback target;
    target.state = state;
    target.time = static_cast<double>(offset + StateDef(li, state).cycleOffset);
    target.fresh = true;
    target.length = StateLength(li, target);
    // A zero duration is a cut: no blend starts and startedThisFrame stays unset, so UpdateLayer
    // may go on through further transitions in the same frame.
    if (duration <= 0) {
        L.current = target;
        L.next = {};
        L.inTransition = L.frozen = false;
        return;
    }
    // The sample must be taken before current and next change. If the running blend already fades
    // from a frozen pose, that pose goes into the new one.
    if (L.inTransition) {
        // Interrupting a blend: keep its look as a still pose and fade from that.
        SampleLayer(li);
        L.frozenPose = L.pose;
        L.frozen = true;
        L.current = L.next;
    }
    L.next = target;
    L.inTransition = true;
    L.interruptible = interruptible;
    L.elapsed = 0;
    L.duration = duration;
    L.startedThisFrame = true;
}

// Clears the triggers named in the conditions before entering the target, so one trigger does not
// start a second transition later.
void Animator::StartTransition(int li, const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (live_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            params_[static_cast<std::size_t>(c.parameter)].b = false;
    Layer& L = layers_[static_cast<std::size_t>(li)];
    float duration = t.duration;
    // A relative duration is a fraction of the source's playing time: 0.25 of a 2 s state at speed
    // 2 is 0.25 s. During a blend the source is the state being entered.
    if (!t.fixedDuration) {
        const Playback& src = L.inTransition ? L.next : L.current;
        const float s = std::abs(StateSpeed(li, src));
        duration = t.duration * StateLength(li, src) / std::max(s, 1e-4f);
    }
    BeginTo(li, t.target, duration, t.offset, t.interruptible);
}

// Starts the first listed transition that can go at once and reports whether it did. Any-state
// transitions come before the state's own.
bool Animator::TryImmediate(int li) {
    Layer& L = layers_[static_cast<std::size_t>(li)];
    const AnimatorLayerDef& def = live_->layers[static_cast<std::size_t>(li)];
    auto tryList = [&](const std::vector<AnimatorTransition>& list, bool anyState, const Playback& from) {
        for (const AnimatorTransition& t : list) {
            if (anyState) {
                // Without this skip, a condition that stays true would restart its target again
                // and again.
                if (!t.canTransitionToSelf &&
                    (t.target == L.current.state || (L.inTransition && t.target == L.next.state)))
                    continue;
            } else if (t.hasExitTime) {
                // Looping states take exit times only as play crosses them (handled by the caller).
                if (StateLoops(li, from.state) || from.time < static_cast<double>(t.exitTime)) continue;
            }
            if (!Conditions(t)) continue;
            StartTransition(li, t);
            return true;
        }
        return false;
    };
    if (L.inTransition) {
        // A blend begun in this update is left alone until the next one, so blends do not replace
        // each other before they are seen.
        if (L.startedThisFrame) return false;
        if (tryList(def.anyState, true, L.next)) return true;
        return L.interruptible && tryList(StateDef(li, L.next.state).transitions, false, L.next);
    }
    if (tryList(def.anyState, true, L.current)) return true;
    return tryList(StateDef(li, L.current.state).transitions, false, L.current);
}

// Serves a pending request first, then follows transitions while spending the frame's time, and
// last plays out whatever time is left.
void Animator::UpdateLayer(int li, float dt) {
    Layer& L = layers_[static_cast<std::size_t>(li)];
    L.startedThisFrame = false;
    if (L.current.state < 0) return;
    if (L.request.kind != Request::Kind::None) {
        const Request r = L.request;
        L.request = {};
        if (r.kind == Request::Kind::Play) {
            // Asking for the state already playing, with no time given and no blend running,
            // changes nothing, so calling Play each frame does not restart it.
            if (r.time != kKeepTime || L.current.state != r.state || L.inTransition) {
                L.current = {};
                L.current.state = r.state;
                L.current.time = r.time == kKeepTime ? 0.0 : static_cast<double>(r.time);
                L.current.length = StateLength(li, L.current);
                L.next = {};
                L.inTransition = L.frozen = false;
            }
        } else if (r.time != kKeepTime || L.current.state != r.state || L.inTransition) {
            float seconds = r.duration;
            if (!r.fixed) {
                const Playback& src = L.inTransition ? L.next : L.current;
                seconds = r.duration * StateLength(li, src) / std::max(std::abs(StateSpeed(li, src)), 1e-4f);
            }
            // A requested fade is not interruptible by the target's own transitions; any-state
            // transitions can still break in.
            BeginTo(li, r.state, seconds, r.time == kKeepTime ? 0.0f : r.time, false);
        }
    }
    double left = static_cast<double>(dt);
    // The limit ends chains of instant transitions that lead back to each other with conditions
    // that stay true.
    for (int guard = 0; guard < 8; ++guard) {
        if (TryImmediate(li)) continue;
        if (L.inTransition) break;
        // The first exit point play reaches in this frame, if its conditions hold.
        const AnimatorTransition* best = nullptr;
        double bestAt = left;
        for (const AnimatorTransition& t : StateDef(li, L.current.state).transitions) {
            if (!t.hasExitTime) continue;
            const double at = TimeToExit(li, L.current, t);
            // The earliest exit wins and a tie goes to the one listed first. An exit exactly at
            // the end of the frame still counts.
            if (at <= bestAt && (!best || at < bestAt) && Conditions(t)) {
                best = &t;
                bestAt = at;
            }
        }
        if (!best) break;
        // The old state plays up to its exit point, and the next one gets the rest. With 0.05 s
        // left and an exit after 0.02 s, 0.03 s remains for the new state.
        Advance(li, L.current, bestAt, 1);
        left -= bestAt;
        StartTransition(li, *best);
    }
    if (L.inTransition) {
        // The blend weight halfway through this step, used to share root motion between both
        // states: 0.1 s elapsed, 0.02 s left and a 0.2 s duration give 0.55.
        const float mid =
            L.duration > 0 ? Clamp01((L.elapsed + static_cast<float>(left) * 0.5f) / L.duration) : 1.0f;
        if (!L.frozen) Advance(li, L.current, left, 1 - mid);
        Advance(li, L.next, left, mid);
        L.elapsed += static_cast<float>(left);
        if (L.elapsed >= L.duration) {
            // The finished target keeps its play time as it becomes current, so the motion runs on
            // without a jump.
            L.current = L.next;
            L.next = {};
            L.inTransition = L.frozen = false;
        }
    } else {
        Advance(li, L.current, left, 1);
    }
}

void Animator::SamplePlayback(int li, const Playback& pb, float weight, PoseBuffer& out) {
    if (pb.state < 0 || weight <= 0) return;
    // Called for its side effect: leaves_ may still hold another playback's clips.
    StateLength(li, pb);
    for (const Leaf& l : leaves_) {
        const MotionDef& m = live_->motions[static_cast<std::size_t>(l.motion)];
        const AnimationClip& c = *m.clip;
        out.AddClip(c, m.slots, c.LocalTime(pb.time * static_cast<double>(c.length)), weight * l.weight);
    }
}

// Builds the layer's pose from scratch at the present blend position. The two sides are weighted 1
// - a and a, with the frozen pose standing in for the outgoing state after an interruption.
void Animator::SampleLayer(int li) {
    Layer& L = layers_[static_cast<std::size_t>(li)];
    L.pose.Clear();
    if (L.inTransition) {
        const float a = L.duration > 0 ? Clamp01(L.elapsed / L.duration) : 1.0f;
        if (L.frozen)
            L.pose.AddPose(L.frozenPose, 1 - a);
        else
            SamplePlayback(li, L.current, 1 - a, L.pose);
        SamplePlayback(li, L.next, a, L.pose);
    } else {
        SamplePlayback(li, L.current, 1, L.pose);
    }
    L.pose.Finish(binding_.rest());
}

// Switched values cannot be mixed, so each layer applies just the heaviest clip of one side. The
// choice passes to the incoming state halfway through a blend, or at once when fading from a
// frozen pose, which has no clip to read. Layers run in order, so later ones apply last.
void Animator::ApplyDiscreteTracks() {
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        const Layer& L = layers_[static_cast<std::size_t>(li)];
        const bool toNext = L.inTransition && (L.frozen || L.elapsed >= L.duration * 0.5f);
        const Playback& pb = toNext ? L.next : L.current;
        if (pb.state < 0) continue;
        StateLength(li, pb);
        const Leaf* top = nullptr;
        for (const Leaf& l : leaves_)
            if (!top || l.weight > top->weight) top = &l;
        if (!top) continue;
        const AnimationClip& c = *live_->motions[static_cast<std::size_t>(top->motion)].clip;
        if (c.activeTracks.empty() && c.propertyTracks.empty()) continue;
        discrete_.Apply(transform(), c, c.LocalTime(pb.time * static_cast<double>(c.length)));
    }
}

}  // namespace nb
