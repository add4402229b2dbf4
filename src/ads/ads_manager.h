#pragma once
// The game's single point of contact with the two ad networks. Other code only announces
// interstitial moments, asks whether a rewarded video is ready and asks for one on behalf of
// a receiver (the main menu), which is told when a video was watched to the end.
#include "platform/core/core.h"

/// Receives the reward of a rewarded video that was watched to the end.
class RewardedVideoReceiver {
  public:
    virtual ~RewardedVideoReceiver() = default;
    /// Called once per finished rewarded video requested by this receiver.
    virtual void UnlockLevelAfterWatchingVideo() = 0;
};

/// The persistent ads manager (one per run; later copies destroy themselves).
class AdsManager : public nb::Component {
    NB_COMPONENT(AdsManager)

  public:
    /// The single live instance, or null before the front end has created it.
    static AdsManager* adsInitializer;
    static AdsManager* Instance() { return adsInitializer; }

    /// An interstitial may be shown now; the manager picks the network.
    void showInterstitialAdsInCounter();
    /// Whether network B's rewarded placement is ready to show.
    bool CheckNetBRewardedVideoAvailable();
    /// Shows network B's rewarded video; a finished one calls the receiver back.
    void ShowNetBRewardedAd(RewardedVideoReceiver* referClass);

    void Awake() override;
    void OnDestroy() override;

    static void Describe(nb::TypeBuilder<AdsManager>&) {}

  private:
    RewardedVideoReceiver* myRefClass = nullptr;
};

/// Registers the ads component types.
void RegisterAdsTypes(nb::TypeRegistry& types);
