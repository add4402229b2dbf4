#pragma once
// The UI back end (engine service): lays out every canvas, turns mouse and touches into
// pointer events on widgets, and draws the canvases over the 3D view.
//
// Order within a frame: right after the input poll (as an InputListener, before any Update)
// the canvases are laid out and pointer events delivered, so a click's on-click methods run
// in the input phase; in the render phase the canvases are laid out again and drawn. Draw
// order: canvases by sortingOrder, then each canvas depth first in child order (later
// children on top); a press goes to the topmost raycast target under it.
#include <map>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/sprite_batch.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace nb {

class Canvas;
class Graphic;

class UiSystem : public EngineService, public InputListener, public OverlayDrawer {
  public:
    FramePhase phase() const override { return FramePhase::Ui; }
    explicit UiSystem(Engine& engine);
    /// The engine's UI service, created on first use (with Input, if missing).
    static UiSystem& Of(Engine& engine);

    int InputOrder() const override { return 0; }
    void OnInputFrame(Input& input) override;
    void DrawOverlay(SpriteBatch& batch, int screenWidth, int screenHeight) override;

    /// Fits every canvas to the screen and lays out all active rectangles (the canvases'
    /// subtrees only: the rest of the scenes is never visited). When nothing a layout reads
    /// changed since the last pass (screen size, canvases, rectangle fields, poses, children,
    /// activation, components), the last pass stands and only sliders and buttons refresh.
    void Layout();
    /// Lays everything out again, whether or not anything changed.
    void ForceLayout();
    /// How many full layout passes ran (a changed UI costs one; an unchanged one none).
    std::uint64_t layoutPasses() const { return layoutPasses_; }
    /// Canvases join when enabled and leave when disabled (Canvas does it).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    /// Topmost raycast-target graphic under a screen pixel (as of the last layout).
    Graphic* Raycast(const Vec2& screenPoint) const;
    /// The object whose pointer handlers a press at this pixel reaches, or nullptr.
    GameObject* HandlerObjectAt(const Vec2& screenPoint) const;
    /// Whether a pointer (finger id, -1 mouse) is pressing something on the UI.
    bool IsPointerPressingUi(int pointerId) const;
    /// DejaVu Sans, loaded on first use; nullptr if it cannot be read (logged once).
    const Font* DefaultFont();
    /// Number of graphics in the last layout's draw list.
    std::size_t graphicCount() const { return drawList_.size(); }

  private:
    struct DrawEntry {
        Graphic* graphic;
        float scale;
    };
    struct Press {
        Ref<GameObject> target;
        Vec2 pressPosition;
        Vec2 last;
    };
    /// What a layout pass read of one rectangle, to tell whether the next pass can be skipped.
    struct RectInputs {
        Ref<RectTransform> rect;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    struct CanvasInputs {
        Canvas* canvas;
        Vec2 referenceResolution;
        float matchWidthOrHeight;
        bool scaleWithScreenSize;
        int sortingOrder;
    };
    bool Unchanged();
    void Watch(Transform& t);
    void Walk(Transform& t, const Vec4& parentRect, float scale);
    void Collect(GameObject& go, float scale);
    void Began(int id, const Vec2& p);
    void Moved(int id, const Vec2& p);
    void Ended(int id, const Vec2& p, bool canceled);

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<DrawEntry> drawList_;
    // The last full pass: what it read, and the objects it watches for changes.
    std::vector<RectInputs> rects_;
    std::vector<CanvasInputs> canvasInputs_;
    std::vector<Ref<Transform>> watched_;
    std::vector<Ref<Slider>> sliders_;
    std::vector<Ref<Button>> buttons_;
    std::uint64_t seenChanges_ = 0;
    std::uint64_t layoutPasses_ = 0;
    int seenWidth_ = -1, seenHeight_ = -1;
    const Scene* seenActive_ = nullptr;
    bool canvasesChanged_ = true;
    std::map<int, Press> presses_;
    std::shared_ptr<Font> defaultFont_;
    bool fontTried_ = false;
};

}  // namespace nb
