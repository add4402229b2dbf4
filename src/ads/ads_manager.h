#pragma once
// The game's single point of contact with the two ad networks. Other code only announces
// interstitial moments, asks whether a rewarded video is ready and asks for one on behalf of
// a receiver (the main menu), which is told when a video was watched to the end.
//
// Network A shows the top banner from start-up and serves every other interstitial; network
// B serves the rest, the rewarded video and a fallback banner. The networks' ids come from
// settings ("ads.netBGameId", "ads.NetA_appKey") and are never logged in full.
#include <string>

#include "platform/core/core.h"
#include "platform/kits/ads/ad_network_a.h"
#include "platform/kits/ads/ad_network_b.h"

/// Receives the reward of a rewarded video that was watched to the end.
class RewardedVideoReceiver {
  public:
    virtual ~RewardedVideoReceiver() = default;
    /// Called once per finished rewarded video requested by this receiver.
    virtual void UnlockLevelAfterWatchingVideo() = 0;
};

/// The persistent ads manager (one per run; later copies destroy themselves).
class AdsManager : public nb::Component, private nb::AdNetworkBListener {
    NB_COMPONENT(AdsManager)

  public:
    /// Network B's game id; empty takes the setting "ads.netBGameId".
    std::string netBGameId;
    /// Asks network B for test ads.
    bool netBTestMode = false;
    /// Network A's application key; empty takes the setting "ads.NetA_appKey".
    std::string NetA_appKey;
    std::string non_rewarded_netB_ads = "video";
    std::string rewarded_netB_ads = "rewardedVideo";
    std::string banner_netB_ads = "bannerPlacement";
    /// Set when network A's banner was requested and again when its load ended.
    bool isNetABannerDisplayed = false;
    /// 0.1 s waits a network B interstitial may take before passing to the rotation.
    static constexpr int NetBAds_Max_Attempts = 1;
    int netBAdsAttemptCounter = 0;
    /// 0.5 s waits the fallback banner may take.
    static constexpr int NetB_BannerAds_Max_Attempts = 1;
    int netAAdWaitCounter = 0;
    /// 0.1 s waits a network A interstitial may take.
    int NetAAdsMaxWait = 1;
    /// Position in the interstitial rotation (B, A, B, A...); starts at 0 every run.
    int currentAdCounter = 0;

    /// The single live instance, or null before the front end has created it.
    static AdsManager* adsInitializer;
    static AdsManager* Instance() { return adsInitializer; }

    /// An interstitial may be shown now; the manager picks the network.
    void showInterstitialAdsInCounter();
    /// Whether network B's rewarded placement is ready to show.
    bool CheckNetBRewardedVideoAvailable();
    /// Shows network B's rewarded video; a finished one calls the receiver back. The receiver
    /// should be a component, so that a result for one that is gone can be told apart.
    void ShowNetBRewardedAd(RewardedVideoReceiver* referClass);
    /// The receiver of the running rewarded video, or null.
    RewardedVideoReceiver* rewardedReceiver() const { return myRefClass; }

    /// Initialises both networks and requests the top banner.
    void MyStart();
    void ShowNetABannerView();
    void HideNetABannerView();
    void DestroyNetABannerView();
    void ShowNetBBanner();
    void ShowNetBAds();
    void ShowNetAInterstitial();
    nb::Routine ShowNetBAdWhenReady();
    nb::Routine ShowNetAInterstitialAdsWhenReady();
    nb::Routine ShowNetBBannerWhenReady();

    /// Network A's banner events.
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const nb::AdError& error);
    /// Network B's listener notices.
    void OnNetBAdsReady(const std::string& placementId);
    void OnNetBAdsDidStart(const std::string& placementId);
    void OnNetBAdsDidError(const std::string& message);
    void OnNetBAdsDidFinish(const std::string& placementId, nb::AdResult result);

    /// The two simulated networks (on this object, created by MyStart).
    nb::AdNetworkA* networkA() const { return netA_.Get(); }
    nb::AdNetworkB* networkB() const { return netB_.Get(); }
    /// Height of the banner on the top edge in 1280x720 height-scaled canvas units, 0 when
    /// none shows: the HUD keeps its top row below it.
    float TopBannerHeight() const;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    static void Describe(nb::TypeBuilder<AdsManager>& t);

  private:
    void OnAdReady(const std::string& placementId) override { OnNetBAdsReady(placementId); }
    void OnAdStart(const std::string& placementId) override { OnNetBAdsDidStart(placementId); }
    void OnAdError(const std::string& message) override { OnNetBAdsDidError(message); }
    void OnAdFinish(const std::string& placementId, nb::AdResult result) override {
        OnNetBAdsDidFinish(placementId, result);
    }

    RewardedVideoReceiver* myRefClass = nullptr;
    /// The receiver as a component, when it is one: tells a live menu from a gone one.
    nb::Ref<nb::Component> myRefComponent;
    bool receiverIsComponent_ = false;
    nb::Ref<nb::AdNetworkA> netA_;
    nb::Ref<nb::AdNetworkB> netB_;
};

/// Registers the ads component types.
void RegisterAdsTypes(nb::TypeRegistry& types);
