/*
 * Lays out the canvases, draws their graphics and routes mouse and touch input to pointer
 * handlers. A layout pass walks each root canvas depth first, sizing rectangles and building
 * drawList_, which DrawOverlay reads forwards and Raycast backwards, so the graphic drawn last is
 * hit first. The pass also records what it read, and Layout skips the next pass while those inputs
 * are the same. Each press is kept in presses_ by pointer id from Began to Ended, tying its drags
 * and release to the object first hit.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <set>

#include "platform/core/core.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace nb {
namespace {

// Walks by index and rereads the size each turn, since a handler may add components to its own
// object. A std::exception from one handler is logged and the remaining handlers still get the
// event.
template <typename F>
void ForHandlers(GameObject& go, F&& f) {
    const auto& comps = go.components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsPendingDestroy() || !c->IsEnabled()) continue;
        auto* h = ComponentAs<PointerHandler>(c);
        if (!h) continue;
        try {
            f(*h);
        } catch (const std::exception& e) {
            Log::Warning(DescribeComponent(*c) + " pointer event abandoned: " + e.what());
        }
    }
}

// AcceptsPointer is not asked here, so a non-interactable button still takes the press and keeps
// it from handlers higher up.
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components())
        if (!c->IsPendingDestroy() && c->IsEnabled() && ComponentAs<PointerHandler>(c.get())) return true;
    return false;
}

/// Where an object sits in its scene's hierarchy: sibling indices from its root down.
std::vector<int> HierarchyKey(const Transform& t) {
    // Vectors compare element by element, so {0, 2} sorts before its child {0, 2, 1}, and both
    // before {1}.
    std::vector<int> key;
    for (const Transform* p = &t; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

// A canvas below another enabled one is no root of its own: the outer canvas's walk already covers
// its children, and starting there again would list them twice.
bool HasCanvasAbove(const Transform& t) {
    for (const Transform* p = t.parent(); p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>(); c && c->IsEnabled()) return true;
    return false;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    Input::Of(engine);
}

// Created on first use, so a widget's Awake can bring the UI into being just by calling this.
UiSystem& UiSystem::Of(Engine& engine) {
    if (auto* ui = engine.services().Get<UiSystem>()) return *ui;
    return engine.services().Emplace<UiSystem>(engine);
}

const Font* UiSystem::DefaultFont() {
    // The attempt is remembered, not the result, so a font that fails to load is not tried again
    // by each text on each frame.
    if (!fontTried_) {
        fontTried_ = true;
        defaultFont_ = Font::FromFile(DefaultFontPath());
    }
    return defaultFont_.get();
}

// Canvases are held as plain pointers, so each one added has to be removed before it is destroyed.
// Adding one twice has no effect.
void UiSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
        canvasesChanged_ = true;
    }
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    if (std::erase(canvases_, &canvas) > 0) canvasesChanged_ = true;
}

void UiSystem::Watch(Transform& t) {
    // The flag on the Transform keeps watched_ free of duplicates when several canvases share
    // ancestors.
    if (t.layoutWatched()) return;
    t.SetLayoutWatched(true);
    watched_.emplace_back(&t);
}

// Compares the present state with what the last pass recorded. This is not a pure query: it also
// refreshes sliders and buttons, which may move anchors.
bool UiSystem::Unchanged() {
    const Input& in = Input::Of(engine_);
    // canvasesChanged_ has to be tested before the loop below, because after RemoveCanvas
    // canvasInputs_ may still point at a canvas that is gone.
    if (canvasesChanged_ || engine_.layoutChanges() != seenChanges_ || in.screenWidth() != seenWidth_ ||
        in.screenHeight() != seenHeight_ || &engine_.activeScene() != seenActive_)
        return false;
    for (const CanvasInputs& c : canvasInputs_) {
        const Canvas& k = *c.canvas;
        if (k.referenceResolution != c.referenceResolution || k.matchWidthOrHeight != c.matchWidthOrHeight ||
            k.scaleWithScreenSize != c.scaleWithScreenSize || k.sortingOrder != c.sortingOrder)
            return false;
    }
    // A pass refreshes these first, and a slider's value moves its fill's anchors.
    for (const Ref<Slider>& r : sliders_)
        if (Slider* s = r.Get()) s->UpdateVisuals();
    for (const Ref<Button>& r : buttons_)
        if (Button* b = r.Get()) b->RefreshLook();
    // Rectangle fields are plain fields that anyone may write.
    for (const RectInputs& r : rects_) {
        // A rectangle destroyed since the last pass counts as a change too.
        const RectTransform* rt = r.rect.Get();
        if (!rt || rt->anchorMin != r.anchorMin || rt->anchorMax != r.anchorMax || rt->pivot != r.pivot ||
            rt->anchoredPosition != r.anchoredPosition || rt->sizeDelta != r.sizeDelta)
            return false;
    }
    return true;
}

void UiSystem::Layout() {
    if (!Unchanged()) ForceLayout();
}

void UiSystem::ForceLayout() {
    ++layoutPasses_;
    // Flags are cleared before the list is dropped; otherwise Watch would take these Transforms
    // for already listed and never add them again.
    for (const Ref<Transform>& r : watched_)
        if (Transform* t = r.Get()) t->SetLayoutWatched(false);
    watched_.clear();
    rects_.clear();
    canvasInputs_.clear();
    sliders_.clear();
    buttons_.clear();
    drawList_.clear();
    const Input& in = Input::Of(engine_);
    // Ties in sortingOrder keep scene order: the active scene's canvases, then the persistent
    // ones, each in hierarchy order.
    struct Keyed {
        Canvas* canvas;
        int scene;
        std::vector<int> place;
    };
    std::vector<Keyed> order;
    order.reserve(canvases_.size());
    for (Canvas* c : canvases_) {
        GameObject& go = c->gameObject();
        // Recorded before the checks that skip a canvas, so edits to one not shown now are noticed
        // as well.
        canvasInputs_.push_back(
            {c, c->referenceResolution, c->matchWidthOrHeight, c->scaleWithScreenSize, c->sortingOrder});
        // A canvas's place, activation and scale come from its ancestors too.
        for (Transform* t = &go.transform(); t; t = t->parent()) Watch(*t);
        if (!c->IsEnabled() || !go.activeInHierarchy() || go.IsPendingDestroy() || c->IsPendingDestroy())
            continue;
        Scene* s = &go.scene();
        // Canvases in any other scene are neither drawn nor hit.
        if (s != &engine_.activeScene() && s != &engine_.persistentScene()) continue;
        if (HasCanvasAbove(go.transform())) continue;
        order.push_back({c, s == &engine_.activeScene() ? 0 : 1, HierarchyKey(go.transform())});
    }
    // Lower sortingOrder comes first and is drawn underneath. With equal orders, an active-scene
    // canvas goes below a persistent one, whatever their places in the hierarchy.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        if (a.scene != b.scene) return a.scene < b.scene;
        return a.place < b.place;
    });
    for (const Keyed& k : order) {
        Canvas* c = k.canvas;
        // Fit comes first, since the scale factor and size read below are its results.
        c->Fit(in.screenWidth(), in.screenHeight());
        Collect(c->gameObject(), c->scaleFactor());
        const Vec2 sz = c->size();
        // The root's pivot is its centre, so an 800 by 600 canvas hands down (-400, -300, 800,
        // 600).
        Walk(c->transform(), {-sz.x * 0.5f, -sz.y * 0.5f, sz.x, sz.y}, c->scaleFactor());
    }
    // The pass's own writes are not changes.
    seenChanges_ = engine_.layoutChanges();
    seenWidth_ = in.screenWidth();
    seenHeight_ = in.screenHeight();
    seenActive_ = &engine_.activeScene();
    canvasesChanged_ = false;
}

// Sliders are updated before Walk goes down to the children, so a fill below its slider is laid
// out with the current value in the same pass. Graphics are appended parent first, which puts
// children on top.
void UiSystem::Collect(GameObject& go, float scale) {
    for (const auto& comp : go.components()) {
        Component* c = comp.get();
        if (c->IsPendingDestroy() || !c->IsEnabled()) continue;
        if (auto* s = ComponentAs<Slider>(c)) {
            s->UpdateVisuals();
            sliders_.emplace_back(s);
        } else if (auto* b = ComponentAs<Button>(c)) {
            b->RefreshLook();
            buttons_.emplace_back(b);
        } else if (auto* g = ComponentAs<Graphic>(c)) {
            drawList_.push_back({g, scale});
        }
    }
}

void UiSystem::Walk(Transform& t, const Vec4& parentRect, float scale) {
    for (Transform* child : t.children()) {
        GameObject& go = child->gameObject();
        // Watched even when inactive: its activation is a change.
        Watch(*child);
        // An inactive child's descendants are neither laid out nor watched; activating the child
        // triggers the pass that reaches them.
        if (!go.activeSelf() || go.IsPendingDestroy()) continue;
        // A child without a RectTransform hands a zero rectangle down, so anchors below it add
        // nothing and only sizeDelta and anchoredPosition count.
        Vec4 rect(0);
        if (auto* rt = go.GetComponent<RectTransform>()) {
            rt->Layout(parentRect);
            rect = rt->rect();
            // Copied after Layout, which may have rewritten anchoredPosition; a copy taken earlier
            // would look like a change next time.
            rects_.push_back(
                {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta});
        }
        Collect(go, scale);
        Walk(*child, rect, scale);
    }
}

Graphic* UiSystem::Raycast(const Vec2& p) const {
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
        Graphic* g = it->graphic;
        // Graphics that are no raycast target, as Text is by default, let the pointer through to
        // what lies beneath.
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (const RectTransform* rt = g->rectTransform(); rt && rt->Contains(p)) return g;
    }
    return nullptr;
}

// Only the topmost hit graphic is considered: if neither it nor an ancestor has a handler, the
// result is null, even with a button underneath.
GameObject* UiSystem::HandlerObjectAt(const Vec2& p) const {
    Graphic* g = Raycast(p);
    if (!g) return nullptr;
    for (Transform* t = &g->transform(); t; t = t->parent())
        if (HasHandler(t->gameObject())) return &t->gameObject();
    return nullptr;
}

bool UiSystem::IsPointerPressingUi(int pointerId) const {
    auto it = presses_.find(pointerId);
    return it != presses_.end() && it->second.target;
}

void UiSystem::Began(int id, const Vec2& p) {
    GameObject* target = HandlerObjectAt(p);
    // Stored even without a target, so a press that began beside the widgets stays without one
    // when it slides over a button.
    presses_[id] = {target, p, p};
    if (!target) return;
    const PointerEvent e{id, p, {0, 0}, p};
    ForHandlers(*target, [&](PointerHandler& h) {
        if (h.AcceptsPointer()) h.OnPointerDown(e);
    });
}

void UiSystem::Moved(int id, const Vec2& p) {
    auto it = presses_.find(id);
    if (it == presses_.end() || p == it->second.last) return;
    // The delta needs the old position, so last is updated afterwards: from (10, 10) to (14, 10)
    // gives (4, 0).
    const PointerEvent e{id, p, p - it->second.last, it->second.pressPosition};
    it->second.last = p;
    // AcceptsPointer is not checked for drags; a handler that may turn non-interactable during a
    // press has to check for itself, as Slider does.
    if (GameObject* target = it->second.target.Get())
        ForHandlers(*target, [&](PointerHandler& h) { h.OnDrag(e); });
}

void UiSystem::Ended(int id, const Vec2& p, bool canceled) {
    auto it = presses_.find(id);
    if (it == presses_.end()) return;
    // Copied and erased before any handler runs, so IsPointerPressingUi already answers false
    // inside OnPointerUp and OnPointerClick.
    const Press press = it->second;
    presses_.erase(it);
    GameObject* target = press.target.Get();
    if (!target) return;
    const PointerEvent e{id, p, p - press.last, press.pressPosition};
    ForHandlers(*target, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // Hit-tested after OnPointerUp, so whatever that handler hid or disabled can still prevent the
    // click.
    if (canceled || HandlerObjectAt(p) != target) return;
    ForHandlers(*target, [&](PointerHandler& h) {
        if (h.AcceptsPointer()) h.OnPointerClick(e);
    });
}

void UiSystem::OnInputFrame(Input& in) {
    // Hit tests read the rectangles and draw list, so these are brought up to date before any
    // event is handled.
    Layout();
    std::set<int> seen;
    if (in.mousePresent()) {
        const Vec2 p = in.mousePosition();
        // Press, move and release are tested in this order so that a click that starts and ends
        // within one frame still runs through all its steps.
        if (in.GetMouseButtonDown(0)) Began(-1, p);
        if (in.GetMouseButton(0) || in.GetMouseButtonUp(0)) Moved(-1, p);
        if (in.GetMouseButtonUp(0)) Ended(-1, p, false);
        if (in.GetMouseButton(0)) seen.insert(-1);
    }
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                Began(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                Moved(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
                // Delivers the last stretch as a drag before the release; the release event then
                // carries a zero delta.
                Moved(t.fingerId, t.position);
                Ended(t.fingerId, t.position, false);
                break;
            case TouchPhase::Canceled:
                Ended(t.fingerId, t.position, true);
                break;
        }
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) seen.insert(t.fingerId);
    }
    // A pointer that vanished without an end (focus loss) is let go without a click.
    std::vector<int> stale;
    // Ids are gathered first because Ended erases from presses_, which must not happen while
    // iterating over it.
    for (const auto& [id, press] : presses_)
        if (!seen.contains(id)) stale.push_back(id);
    for (int id : stale) Ended(id, presses_[id].last, true);
}

void UiSystem::DrawOverlay(SpriteBatch& batch, int, int) {
    // Anything changed since the input step is laid out before drawing; if nothing changed, the
    // existing draw list is used again.
    Layout();
    for (const DrawEntry& e : drawList_) {
        if (!e.graphic->IsActiveAndEnabled()) continue;
        e.graphic->Populate(batch, UiDrawContext{*this, e.scale});
    }
}

}  // namespace nb
