#pragma once
// Simulated ad network B: placements by name (interstitial, rewarded, banner), readiness
// answered at once, and a listener told of every shown placement's result. It keeps its
// placements loaded by itself, retrying a load that did not fill. Nothing goes online.
#include <map>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/kits/ads/ad_network_config.h"
#include "platform/kits/ads/simulated_ad_unit.h"

namespace nb {

class HouseAdBanner;
class HouseAdCard;

/// Receives network B's notices, always between frames on the main thread.
class AdNetworkBListener {
  public:
    virtual ~AdNetworkBListener() = default;
    virtual void OnAdReady(const std::string& placementId) = 0;
    virtual void OnAdStart(const std::string& placementId) = 0;
    virtual void OnAdError(const std::string& message) = 0;
    /// Sent once for every shown placement, interstitials included.
    virtual void OnAdFinish(const std::string& placementId, AdResult result) = 0;
};

class AdNetworkB : public Component {
    NB_COMPONENT(AdNetworkB)

  public:
    /// How this network fills; set before Initialize. `config.placements` load from the start.
    AdNetworkConfig config;

    /// The one listener (or nullptr); it must outlive the network or be cleared first.
    void SetListener(AdNetworkBListener* listener) { listener_ = listener; }
    /// Starts the network with the game id (kept, never logged in full).
    void Initialize(const std::string& gameId, bool testMode);
    /// Answered at once; asking about an unknown placement starts loading it.
    bool IsReady(const std::string& placementId);
    /// Shows a placement as a house card; returns at once, the result comes to the listener.
    void Show(const std::string& placementId);
    void SetBannerPosition(AdBannerPosition position) { bannerPosition_ = position; }
    /// Shows a banner placement's strip if it is ready.
    void ShowBanner(const std::string& placementId);
    void HideBanner();

    bool initialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    /// Placements shown so far, in order.
    const std::vector<std::string>& shownPlacements() const { return shownLog_; }
    /// The newest card on screen, or nullptr.
    HouseAdCard* shownCard() const;
    /// Every card on screen, oldest first.
    std::vector<HouseAdCard*> shownCards() const;
    HouseAdBanner* banner() const;

    void Update() override;

  private:
    struct Notice {
        enum class Kind { Ready, Start, Error, Finish } kind;
        std::string text;
        AdResult result = AdResult::Finished;
    };
    SimulatedAdUnit& Unit(const std::string& placementId);
    void Post(Notice notice) { notices_.push_back(std::move(notice)); }

    AdNetworkBListener* listener_ = nullptr;
    std::string gameId_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::map<std::string, SimulatedAdUnit, std::less<>> units_;
    std::vector<Notice> notices_;
    std::vector<std::string> shownLog_;
    std::vector<Ref<HouseAdCard>> cards_;
    std::size_t nextCard_ = 0;
    AdBannerPosition bannerPosition_ = AdBannerPosition::BottomCenter;
    Ref<HouseAdBanner> banner_;
    std::mt19937_64 rng_{1};
};

}  // namespace nb
