#pragma once
// The full-screen "house" card a simulated network shows in place of a real ad, and the strip
// it shows as a banner. Both are plain UI built in code on their own canvas, drawn over
// everything else; the card blocks touches to the game below until it closes.
#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/kits/ads/ad_network_config.h"

namespace nb {

class Button;
class Text;

/// What a card shows.
struct HouseAdContent {
    std::string network;
    std::string title;
    std::string body;
    Color color{0.16f, 0.12f, 0.22f, 1};
    /// Rewarded cards say the reward needs the whole video.
    bool rewarded = false;
};

/// The content of the `index`-th card a network shows (its configured cards in turn).
HouseAdContent HouseAdContentFor(const AdNetworkConfig& config, std::size_t index, std::string network,
                                 bool rewarded);

/// One shown card. It plays for `duration` real seconds, then closes itself as watched; the
/// close button ends it earlier (skipped). The owner hears the result once.
class HouseAdCard : public Component {
    NB_COMPONENT(HouseAdCard)

  public:
    /// Builds a card under `parent` (its own canvas) and starts it playing.
    static HouseAdCard* Create(GameObject& parent, const HouseAdContent& content, float duration,
                               std::function<void(AdResult)> onClosed);

    /// Ends the card as the close button does.
    void Close();
    /// Whether the card has played long enough to count as watched.
    bool Watched() const { return elapsed_ >= duration_; }
    /// The close button (tests press it as a player would).
    Button* closeButton() const { return close_; }

    void Update() override;

  private:
    void Finish(AdResult result);
    void RefreshCountdown();

    float duration_ = 0;
    float elapsed_ = 0;
    bool rewarded_ = false;
    bool done_ = false;
    Button* close_ = nullptr;
    Text* countdown_ = nullptr;
    std::function<void(AdResult)> onClosed_;
};

/// A banner strip at the top or bottom of the screen, above the game's own UI.
class HouseAdBanner : public Component {
    NB_COMPONENT(HouseAdBanner)

  public:
    /// Builds a banner under `parent`; it stays until its object is destroyed or hidden.
    static HouseAdBanner* Create(GameObject& parent, const HouseAdContent& content,
                                 AdBannerPosition position);

    /// The strip's size in the units of a 1280x720 canvas scaled by the screen's height, as a
    /// game's own UI usually is: UI laid out that way can keep clear of it.
    static constexpr Vec2 kStripSize{728, 64};

    bool atTop() const { return top_; }
    /// On screen: active, and its strip shows.
    bool shown() const;

  private:
    bool top_ = true;
};

}  // namespace nb
