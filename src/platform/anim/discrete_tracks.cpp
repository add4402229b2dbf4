/*
 * Applies the parts of a clip that are not blended as a pose, namely object activation and
 * component fields, and delivers clip events as messages. Apply picks the keys for the given time,
 * finds objects by path and fields by name, and caches both so that later frames skip the search.
 * SendClipEvents shares no state with the tracks; it empties the list its caller hands it.
 */
#include "platform/anim/discrete_tracks.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/anim/pose.h"
#include "platform/core/read_context.h"

namespace nb {

namespace {

/// Field writes from a clip carry plain numbers: nothing to defer, nothing to load.
class TrackReadContext final : public ReadContext {
  public:
    explicit TrackReadContext(Engine& e) : engine_(e) {}
    Engine& engine() override { return engine_; }
    void DeferObjectRef(const nlohmann::json&, std::function<std::string(GameObject*)>) override {
        Fail("object references cannot be animated");
    }
    [[noreturn]] void Fail(const std::string& message) override {
        throw LoadFailure({"", "", FieldPath(), message});
    }

  private:
    Engine& engine_;
};

// Index of the last key at or before t, or 0 when t lies before the first key. For times 0, 0.5, 1
// and t = 0.7, upper_bound finds index 2 and the result is 1. An empty list also gives 0, so
// callers must not index with it then.
std::size_t KeyAt(const std::vector<float>& times, float t) {
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 0 : static_cast<std::size_t>(it - times.begin()) - 1;
}

}  // namespace

GameObject* DiscreteTracks::Object(Transform& root, const std::string& path) {
    auto it = objects_.find(path);
    if (it != objects_.end()) return it->second.Get();
    Transform* t = ResolvePath(root, path);
    if (!t) Log::Warning(fmt::format("{}: animated object '{}' not found", root.gameObject().Path(), path));
    GameObject* go = t ? &t->gameObject() : nullptr;
    // A miss is cached too: the warning appears once per path, and the path is not searched again.
    objects_[path] = go;
    return go;
}

void DiscreteTracks::Apply(Transform& root, const AnimationClip& clip, float t) {
    for (const ActiveTrack& a : clip.activeTracks) {
        GameObject* go = Object(root, a.path);
        if (!go || a.times.empty()) continue;
        go->SetActive(a.values[KeyAt(a.times, t)]);
    }
    for (const PropertyTrack& p : clip.propertyTracks) {
        // The separator keeps different tracks from joining into the same key.
        const std::string key = p.path + "\n" + p.component + "\n" + p.field;
        FieldTarget& ft = fields_[key];
        if (ft.failed) continue;
        Component* c = ft.component.Get();
        if (!c) {
            GameObject* go = Object(root, p.path);
            if (go)
                for (const auto& comp : go->components())
                    if (comp->type().name == p.component) c = comp.get();
            if (!c || !(ft.field = c->type().FindField(p.field))) {
                Log::Warning(fmt::format("{}: clip '{}' animates '{}.{}' on '{}', which is not there",
                                         root.gameObject().Path(), clip.name, p.component, p.field, p.path));
                ft.failed = true;
                continue;
            }
            ft.component = c;
        }
        // Linear between the keys around t.
        const std::size_t i = KeyAt(p.times, t);
        std::vector<float> v = p.values[i];
        // Keys at 1 and 3 with values 10 and 20 give f = 0.25 and 12.5 at t = 1.5. Outside the
        // keys the first or last value holds.
        if (i + 1 < p.times.size() && p.times[i + 1] > p.times[i] && t > p.times[i]) {
            const float f = std::min(1.0f, (t - p.times[i]) / (p.times[i + 1] - p.times[i]));
            for (std::size_t k = 0; k < v.size(); ++k) v[k] += (p.values[i + 1][k] - v[k]) * f;
        }
        nlohmann::json value = v.size() == 1 ? nlohmann::json(v[0]) : nlohmann::json(v);
        try {
            TrackReadContext ctx(root.engine());
            ft.field->read(c->type().self(c), value, ctx);
        } catch (const std::exception& e) {
            Log::Warning(fmt::format("{}: clip '{}' cannot write '{}.{}': {}", DescribeComponent(*c),
                                     clip.name, p.component, p.field, e.what()));
            // Ends this track for good, so a field that rejects the value does not warn every
            // frame.
            ft.failed = true;
        }
    }
}

}  // namespace nb

namespace nb {

void SendClipEvents(GameObject& go, std::vector<AnimationEvent>& pending) {
    if (pending.empty()) return;
    std::vector<AnimationEvent> events;
    // Handlers may cause new events to be queued; those wait in `pending` for the next call and
    // leave this loop undisturbed.
    events.swap(pending);
    for (const AnimationEvent& e : events) {
        // Checked before each event, since the previous message may have destroyed the object.
        if (go.IsPendingDestroy()) return;
        GameObject* to = &go;
        if (!e.target.empty()) {
            Transform* t = ResolvePath(go.transform(), e.target);
            if (!t) {
                Log::Warning(fmt::format("{}: clip event '{}' names object '{}', which is not there",
                                         go.Path(), e.function, e.target));
                continue;
            }
            to = &t->gameObject();
        }
        if (e.optional) {
            bool taken = false;
            for (const auto& c : to->components())
                if (!c->IsPendingDestroy() && c->type().FindMethod(e.function)) taken = true;
            // An optional event is dropped silently when no live component has the method.
            if (!taken) continue;
        }
        to->SendMessage(e.function, e.arg);
    }
}

}  // namespace nb
