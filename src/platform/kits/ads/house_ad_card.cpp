#include "platform/kits/ads/house_ad_card.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace nb {

namespace {
// Above every canvas the game builds, so an ad always covers the game's own UI.
constexpr int kCardSortingOrder = 1000;
// Below the card order, so a full card also covers a banner that is showing.
constexpr int kBannerSortingOrder = 900;

// Both anchors are the same point, so the size is fixed and does not follow the parent, and the
// position is the offset from that point to the pivot.
RectTransform* Rect(GameObject& go, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = go.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

GameObject& Child(GameObject& parent, std::string name) {
    return *parent.scene().CreateObject(std::move(name), &parent.transform());
}

// The pivot is the centre of the box, so `pos` places the middle of the label and not its edge,
// whatever the text alignment.
Text* Label(GameObject& parent, std::string name, std::string text, int size, Vec2 anchor, Vec2 pos, Vec2 box,
            TextAnchor align, Color color = {1, 1, 1, 1}) {
    GameObject& go = Child(parent, std::move(name));
    Rect(go, anchor, {0.5f, 0.5f}, pos, box);
    auto* t = go.AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    return t;
}

// With `blocks` false the image is decoration and lets touches through to what lies behind it.
Image* Fill(GameObject& go, Color color, bool blocks) {
    auto* img = go.AddComponent<Image>();
    img->color = color;
    img->raycastTarget = blocks;
    return img;
}

GameObject& CanvasRoot(GameObject& parent, std::string name, int order) {
    GameObject& root = Child(parent, std::move(name));
    auto* canvas = root.AddComponent<Canvas>();
    canvas->sortingOrder = order;
    return root;
}
}  // namespace

// The index may grow without limit, since tint and text each wrap round by themselves. With two
// configured cards, index 4 gives tint 4 % 3 = 1 and text 4 % 2 = 0, so the same words can return
// in another colour.
HouseAdContent HouseAdContentFor(const AdNetworkConfig& config, std::size_t index, std::string network,
                                 bool rewarded) {
    // A few calm tints, so that consecutive cards look different.
    static constexpr Color kTints[] = {
        {0.16f, 0.12f, 0.22f, 1}, {0.10f, 0.18f, 0.20f, 1}, {0.22f, 0.12f, 0.10f, 1}};
    HouseAdContent c;
    c.network = std::move(network);
    c.rewarded = rewarded;
    c.color = kTints[index % std::size(kTints)];
    if (config.cards.empty()) {
        c.title = "Advertisement";
        c.body = "This space is kept for our own news.";
    } else {
        const HouseAdText& t = config.cards[index % config.cards.size()];
        c.title = t.title;
        c.body = t.body;
    }
    return c;
}

HouseAdCard* HouseAdCard::Create(GameObject& parent, const HouseAdContent& content, float duration,
                                 std::function<void(AdResult)> onClosed) {
    GameObject& root = CanvasRoot(parent, "HouseAdCard", kCardSortingOrder);
    // Laid out on the whole screen, so the backdrop dims the strip beside a notch too; the
    // centred card stays well clear of any safe-area inset.
    root.GetComponent<Canvas>()->respectSafeArea = false;

    // The backdrop takes every touch, so the game below cannot be played through the ad.
    GameObject& backdrop = Child(root, "Backdrop");
    backdrop.AddComponent<RectTransform>()->Stretch();
    Fill(backdrop, {0.02f, 0.02f, 0.04f, 0.92f}, true);

    GameObject& panel = Child(root, "Panel");
    Rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 520});
    Fill(panel, content.color, true);

    GameObject& stripe = Child(panel, "Stripe");
    Rect(stripe, {0.5f, 1}, {0.5f, 1}, {0, 0}, {900, 56});
    Fill(stripe, {0, 0, 0, 0.35f}, false);
    Label(stripe, "Network", "AD  ·  " + content.network, 20, {0.5f, 0.5f}, {-180, 0}, {500, 40},
          TextAnchor::MiddleLeft, {0.85f, 0.85f, 0.85f, 1});

    Label(panel, "Title", content.title, 52, {0.5f, 0.5f}, {0, 90}, {820, 80}, TextAnchor::MiddleCenter,
          {1, 0.86f, 0.45f, 1});
    Label(panel, "Body", content.body, 28, {0.5f, 0.5f}, {0, -20}, {780, 130}, TextAnchor::MiddleCenter);

    auto* card = root.AddComponent<HouseAdCard>();
    card->duration_ = duration;
    card->rewarded_ = content.rewarded;
    card->onClosed_ = std::move(onClosed);
    card->countdown_ = Label(panel, "Countdown", "", 24, {0.5f, 0}, {0, 50}, {820, 40},
                             TextAnchor::MiddleCenter, {0.9f, 0.9f, 0.9f, 1});

    GameObject& close = Child(panel, "CloseButton");
    Rect(close, {1, 1}, {1, 1}, {-10, -8}, {120, 40});
    Fill(close, {0.85f, 0.25f, 0.2f, 1}, true);
    card->close_ = close.AddComponent<Button>();
    card->close_->AddListener([card] { card->Close(); });
    Label(close, "Label", "CLOSE  X", 20, {0.5f, 0.5f}, {0, 0}, {120, 40}, TextAnchor::MiddleCenter);

    card->RefreshCountdown();
    return card;
}

// Closing early is not a failure: the result is Skipped until the card counts as watched. A
// rewarded card can be closed early too.
void HouseAdCard::Close() {
    Finish(Watched() ? AdResult::Finished : AdResult::Skipped);
}

void HouseAdCard::Update() {
    if (done_) return;
    elapsed_ += Time().unscaledDeltaTime;
    RefreshCountdown();
    if (Watched()) Finish(AdResult::Finished);
}

void HouseAdCard::RefreshCountdown() {
    if (!countdown_) return;
    // Clamped before the cast: a card told to play for longer than int counts would overflow.
    const int left = static_cast<int>(std::ceil(std::clamp(duration_ - elapsed_, 0.0f, 1e6f)));
    countdown_->text = rewarded_ ? fmt::format("Watch to the end for your reward  ·  {} s", left)
                                 : fmt::format("Closes in {} s", left);
}

// The button and the timer can both get here, so done_ lets just the first result through. Destroy
// comes before the callback so that code checking IsPendingDestroy from inside it already sees
// this card as leaving.
void HouseAdCard::Finish(AdResult result) {
    if (done_) return;
    done_ = true;
    Destroy(&gameObject());
    // The callback may start another card; this one is already on its way out.
    if (auto cb = std::move(onClosed_)) cb(result);
}

HouseAdBanner* HouseAdBanner::Create(GameObject& parent, const HouseAdContent& content,
                                     AdBannerPosition position) {
    GameObject& root = CanvasRoot(parent, "HouseAdBanner", kBannerSortingOrder);
    // Scaled by height like the game's HUD, so the strip covers the same HUD units on every
    // screen shape and the HUD can keep its top row below it.
    root.GetComponent<Canvas>()->matchWidthOrHeight = 1;
    const bool top = position == AdBannerPosition::TopCenter;
    GameObject& strip = Child(root, "Strip");
    Rect(strip, {0.5f, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f}, {0, 0}, kStripSize);
    Fill(strip, content.color, true);
    Label(strip, "Text", content.title, 26, {0.5f, 0.5f}, {0, 0}, {640, 56}, TextAnchor::MiddleCenter,
          {1, 0.86f, 0.45f, 1});
    Label(strip, "Tag", "AD", 14, {0, 1}, {18, -12}, {30, 20}, TextAnchor::MiddleCenter,
          {0.85f, 0.85f, 0.85f, 1});
    auto* banner = root.AddComponent<HouseAdBanner>();
    banner->top_ = top;
    return banner;
}

bool HouseAdBanner::shown() const {
    return gameObject().activeInHierarchy();
}

}  // namespace nb
