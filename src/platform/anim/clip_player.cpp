/*
 * Plays, cross-fades and blends named clips on the object's transforms. The entries are built from
 * the public fields on first use; Play, CrossFade and Stop then set flags, weights and fade rates
 * on them, and the pose itself changes only in Evaluate. Evaluate advances fades and times,
 * collects the events crossed, blends the weighted poses, applies the discrete tracks of the
 * heaviest clip and sends the events last. The pose binding is made on the first Evaluate and
 * again after AddClip has reset it.
 */
#include "platform/anim/clip_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace nb {

void ClipPlayer::Describe(TypeBuilder<ClipPlayer>& t) {
    t.Field("clip", &ClipPlayer::clip)
        .Field("clips", &ClipPlayer::clips)
        .Field("clipSet", &ClipPlayer::clipSet)
        .Field("playAutomatically", &ClipPlayer::playAutomatically)
        .Field("wrapModes", &ClipPlayer::wrapModes)
        .Field("updateMode", static_cast<AnimatorUpdateMode ClipPlayer::*>(&ClipPlayer::updateMode));
    t.Method("Play", &ClipPlayer::PlayMessage)
        .Method("CrossFade", &ClipPlayer::CrossFadeMessage)
        .Method("Stop", &ClipPlayer::StopMessage);
}

WrapMode ClipPlayer::ResolveWrap(const AnimationClip& c) const {
    // The first entry that names the clip with a mode other than Default wins; a Default entry
    // does not end the search.
    for (const ClipWrap& w : wrapModes)
        if (w.clip == c.name && w.wrapMode != WrapMode::Default) return w.wrapMode;
    return c.loop ? WrapMode::Loop : WrapMode::Once;
}

// Runs once. Later changes to clip, clips or clipSet do not reach entries_; AddClip is the way to
// extend the list afterwards.
void ClipPlayer::Build() const {
    if (built_) return;
    built_ = true;
    auto add = [&](const Asset<AnimationClip>& a) {
        if (!a) return;
        // The first clip of a name is kept, so `clip` takes precedence over `clips`, and both over
        // the folder.
        for (const Entry& e : entries_)
            if (e.state.name == a->name) return;
        Entry e;
        e.clip = a;
        e.state.name = a->name;
        e.state.length = a->length;
        e.state.wrapMode = ResolveWrap(*a);
        entries_.push_back(std::move(e));
    };
    add(clip);
    for (const auto& c : clips) add(c);
    if (!clipSet.empty()) {
        AssetCache& cache = engine().assets();
        const std::filesystem::path dir = cache.Resolve(clipSet);  // refuses paths leaving the assets
        std::error_code ec;
        std::vector<std::string> names;
        if (!dir.empty())
            for (const auto& e : std::filesystem::directory_iterator(dir, ec))
                if (e.is_regular_file() && e.path().extension() == ".json")
                    names.push_back(e.path().filename().string());
        if (dir.empty() || ec || names.empty())
            Log::Warning(fmt::format("{}: clip set '{}' holds no clips", DescribeComponent(*this), clipSet));
        // Directory order is unspecified. Sorting fixes the order of the entries, which also
        // decides ties for the heaviest clip in Evaluate.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) add(cache.Load<AnimationClip>(clipSet + "/" + n));
    }
}

// Gives each distinct curve path one slot shared by all clips, so that clips moving the same
// transform blend in one place. An entry's slots run parallel to its clip's curves: if one clip
// has curves for a and b and the next for b and c, paths_ becomes a, b, c and the slots are {0, 1}
// and {1, 2}.
void ClipPlayer::BindPose() {
    Build();
    paths_.clear();
    std::unordered_map<std::string, int> slotOf;
    for (Entry& e : entries_) {
        e.slots.clear();
        for (const TransformCurve& c : e.clip->curves) {
            auto [it, added] = slotOf.try_emplace(c.path, static_cast<int>(paths_.size()));
            if (added) paths_.push_back({c.path});
            BindingPath& b = paths_[static_cast<std::size_t>(it->second)];
            b.rotation = b.rotation || !c.rotation.empty();
            b.position = b.position || !c.position.empty();
            b.scale = b.scale || !c.scale.empty();
            e.slots.push_back(it->second);
        }
    }
    binding_.Bind(transform(), paths_);
    pose_.Resize(paths_.size());
}

ClipPlayer::Entry* ClipPlayer::FindEntry(std::string_view name) {
    Build();
    for (Entry& e : entries_)
        if (e.state.name == name) return &e;
    return nullptr;
}

const ClipPlayer::Entry* ClipPlayer::FindEntry(std::string_view name) const {
    Build();
    for (const Entry& e : entries_)
        if (e.state.name == name) return &e;
    return nullptr;
}

void ClipPlayer::Warn(std::string_view name) const {
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.emplace_back(name);
    Log::Warning(fmt::format("{}: no clip named '{}'", DescribeComponent(*this), name));
}

void ClipPlayer::OnEnable() {
    AnimationDriver::OnEnable();
    // A clip that is still enabled, for example from before the object was disabled, goes on
    // instead of giving way to the default one.
    if (playAutomatically && clip && !isPlaying()) Play(clip->name);
}

bool ClipPlayer::Play() {
    return clip ? Play(clip->name) : false;
}

bool ClipPlayer::Play(std::string_view name) {
    Entry* target = FindEntry(name);
    if (!target) {
        Warn(name);
        return false;
    }
    for (Entry& e : entries_) {
        if (&e == target) continue;
        e.state.enabled = e.held = false;
        e.state.weight = 0;
        e.fadeRate = 0;
    }
    // Only a clip that is not enabled is rewound. A finished one-shot counts as such, since
    // Evaluate cleared its flag, so playing it again starts from 0.
    if (!target->state.enabled) {
        target->state.time = 0;
        target->fresh = true;
    }
    target->state.enabled = true;
    target->held = false;
    target->state.weight = 1;
    target->fadeRate = 0;
    return true;
}

void ClipPlayer::CrossFade(std::string_view name, float fadeLength) {
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    Entry* target = FindEntry(name);
    if (!target) {
        Warn(name);
        return;
    }
    for (Entry& e : entries_) {
        // Entries without weight have nothing to fade. Held one-shots do have weight, so they
        // blend out of their last pose.
        if (&e == target || e.state.weight <= 0) continue;
        e.fadeTarget = 0;
        // The rate covers the full weight range: a fadeLength of 0.5 gives 2 per second, so a clip
        // that is only at weight 0.5 is gone after 0.25 seconds.
        e.fadeRate = 1 / fadeLength;
    }
    if (!target->state.enabled) {
        target->state.time = 0;
        target->fresh = true;
    }
    target->state.enabled = true;
    target->held = false;
    target->fadeTarget = 1;
    target->fadeRate = 1 / fadeLength;
}

void ClipPlayer::Stop() {
    for (Entry& e : entries_) {
        e.state.enabled = e.held = false;
        e.state.weight = 0;
        e.fadeRate = 0;
    }
}

void ClipPlayer::Stop(std::string_view name) {
    if (Entry* e = FindEntry(name)) {
        e->state.enabled = e->held = false;
        e->state.weight = 0;
        e->fadeRate = 0;
    }
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e && e->state.enabled;
}

bool ClipPlayer::isPlaying() const {
    Build();
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state.enabled; });
}

float ClipPlayer::GetClipLength(std::string_view name) const {
    const Entry* e = FindEntry(name);
    if (!e) {
        Warn(name);
        return 0;
    }
    return e->state.length;
}

// The pointer aims into entries_, so an AddClip that adds an entry can invalidate it; look the
// state up again afterwards.
ClipState* ClipPlayer::operator[](std::string_view name) {
    Entry* e = FindEntry(name);
    return e ? &e->state : nullptr;
}

const ClipState* ClipPlayer::operator[](std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e ? &e->state : nullptr;
}

void ClipPlayer::AddClip(const Asset<AnimationClip>& c, std::string name) {
    if (!c) return;
    Build();
    if (name.empty()) name = c->name;
    Entry* e = FindEntry(name);
    if (!e) {
        entries_.emplace_back();
        e = &entries_.back();
    }
    e->clip = c;
    e->state = {};
    e->state.name = name;
    e->state.length = c->length;
    e->state.wrapMode = ResolveWrap(*c);
    // The new clip may have curves for paths without a slot, so the next Evaluate has to run
    // BindPose again.
    binding_.Reset();
}

int ClipPlayer::GetClipCount() const {
    Build();
    return static_cast<int>(entries_.size());
}

void ClipPlayer::Evaluate(float dt) {
    Build();
    if (!binding_.bound()) BindPose();
    dt = std::max(0.0f, dt);
    float total = 0;
    for (Entry& e : entries_) {
        ClipState& s = e.state;
        if (!s.enabled && !e.held && s.weight <= 0) continue;
        if (e.fadeRate > 0) {
            s.weight = MoveTowards(s.weight, e.fadeTarget, e.fadeRate * dt);
            if (s.weight == e.fadeTarget) e.fadeRate = 0;
            // A clip faded out completely is switched off, so a later Play or CrossFade starts it
            // from the beginning.
            if (s.weight <= 0) {
                s.enabled = e.held = false;
                continue;
            }
        }
        if (s.enabled) {
            const double t0 = s.time, t1 = t0 + static_cast<double>(dt * s.speed);
            const double len = static_cast<double>(s.length);
            // Time that runs backwards, as with a negative speed, collects no events.
            if (t1 >= t0) {
                // Events as play crosses them; one-shots stop at their end.
                const double until = (s.wrapMode == WrapMode::Loop || s.wrapMode == WrapMode::PingPong)
                                         ? t1
                                         : std::min(t1, len);
                // A clamped clip rests at its length, where t0 < len is false, so events at its
                // end are not collected again each frame. `fresh` still lets the first step of a
                // zero-length clip through.
                if (s.wrapMode == WrapMode::Loop || s.wrapMode == WrapMode::PingPong || t0 < len || e.fresh)
                    e.clip->ForEachEvent(
                        t0, until, e.fresh, [&](const AnimationEvent& ev) { pending_.push_back(ev); },
                        s.wrapMode == WrapMode::Loop || s.wrapMode == WrapMode::PingPong);
            }
            e.fresh = false;
            s.time = t1;
            // With length 1, a step from 0.9 to 1.1 scans events up to 1.0, stores time 1.0 and
            // trades `enabled` for `held`. IsPlaying then turns false, but the weight stays, so
            // the last pose is still blended.
            if (s.wrapMode == WrapMode::Once && t1 >= len) {
                s.time = len;
                s.enabled = false;
                e.held = true;
            } else if (s.wrapMode == WrapMode::ClampForever && t1 > len) {
                s.time = len;
            }
        }
        total += s.weight;
    }
    // With no weight left the pose is not written, but events collected in the loop above still go
    // out.
    if (total <= 0) {
        SendClipEvents(gameObject(), pending_);
        return;
    }
    pose_.Clear();
    const Entry* top = nullptr;
    for (const Entry& e : entries_) {
        const ClipState& s = e.state;
        if ((!s.enabled && !e.held) || s.weight <= 0) continue;
        // Activation and field tracks are taken from one clip instead of being blended. On equal
        // weights the earlier entry stays on top.
        if (!top || s.weight > top->state.weight) top = &e;
        float t;
        if (s.wrapMode == WrapMode::PingPong) {
            t = PingPong(static_cast<float>(s.time), s.length);
        } else {
            t = s.wrapMode == WrapMode::Loop ? Repeat(static_cast<float>(s.time), s.length)
                                             : std::clamp(static_cast<float>(s.time), 0.0f, s.length);
        }
        // Each clip counts by its share of the total, which is why the weights are summed in a
        // loop of their own first: weights 1 and 0.25 become shares 0.8 and 0.2.
        pose_.AddClip(*e.clip, e.slots, t, s.weight / total);
    }
    pose_.Finish(binding_.rest());
    binding_.Write(pose_);
    if (top && (!top->clip->activeTracks.empty() || !top->clip->propertyTracks.empty())) {
        const ClipState& s = top->state;
        const float t = s.wrapMode == WrapMode::Loop ? Repeat(static_cast<float>(s.time), s.length)
                                                     : std::clamp(static_cast<float>(s.time), 0.0f, s.length);
        discrete_.Apply(transform(), *top->clip, t);
    }
    // Sent after the last use of entries_, because a handler may call Play, Stop or AddClip on
    // this player.
    SendClipEvents(gameObject(), pending_);
}

}  // namespace nb
