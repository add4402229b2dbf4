#pragma once
// Simulated ad network A: a top banner from start-up and interstitials. Readiness is answered
// at once; the banner reports loaded or failed through its two events. Nothing goes online:
// fill, delay and failures come from `config`, and a shown ad is a house card.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/kits/ads/ad_network_config.h"
#include "platform/kits/ads/simulated_ad_unit.h"

namespace nb {

class HouseAdBanner;
class HouseAdCard;

/// What a failed banner load reports (callers may ignore it).
struct AdError {
    std::string message;
};

class AdNetworkA : public Component {
    NB_COMPONENT(AdNetworkA)

  public:
    /// How this network fills; set before Initialize.
    AdNetworkConfig config;
    /// Banner events, called between frames on the main thread.
    std::vector<std::function<void()>> bannerLoaded;
    std::vector<std::function<void(const AdError&)>> bannerLoadFailed;

    /// Starts the network with the application key (kept, never logged in full).
    void Initialize(const std::string& appKey);
    /// Asks for the next interstitial; it is ready after the configured delay if it fills.
    void LoadInterstitial();
    /// Answered at once.
    bool IsInterstitialReady() const { return interstitial_.Ready(); }
    /// Shows the loaded interstitial as a house card; without one nothing shows.
    void ShowInterstitial();
    /// Loads a standard-size banner at `position`; it shows itself once loaded.
    void LoadBanner(AdBannerPosition position);
    void HideBanner();
    void DestroyBanner();
    /// The application went to the background (true) or came back: loads wait meanwhile.
    void SetPaused(bool paused) { paused_ = paused; }

    bool initialized() const { return initialized_; }
    bool paused() const { return paused_; }
    /// Interstitial load requests so far.
    int interstitialLoadRequests() const { return loadRequests_; }
    /// Interstitials shown so far.
    int interstitialsShown() const { return shown_; }
    /// The card on screen, or nullptr.
    HouseAdCard* shownCard() const;
    /// The banner strip on screen, or nullptr.
    HouseAdBanner* banner() const;

    void Update() override;

  private:
    std::string appKey_;
    bool initialized_ = false;
    bool paused_ = false;
    int loadRequests_ = 0;
    int shown_ = 0;
    std::size_t nextCard_ = 0;
    SimulatedAdUnit interstitial_;
    SimulatedAdUnit bannerUnit_;
    AdBannerPosition bannerPosition_ = AdBannerPosition::TopCenter;
    bool bannerHidden_ = false;
    Ref<HouseAdCard> card_;
    Ref<HouseAdBanner> banner_;
    std::mt19937_64 rng_{1};
};

}  // namespace nb
