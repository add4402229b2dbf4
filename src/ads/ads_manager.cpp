#include "ads/ads_manager.h"

// Placeholder until the simulated networks land: no ad is ever ready.
AdsManager* AdsManager::adsInitializer = nullptr;

void AdsManager::Awake() {
    if (!adsInitializer) adsInitializer = this;
}

void AdsManager::OnDestroy() {
    if (adsInitializer == this) adsInitializer = nullptr;
}

void AdsManager::showInterstitialAdsInCounter() {}

bool AdsManager::CheckNetBRewardedVideoAvailable() {
    return false;
}

void AdsManager::ShowNetBRewardedAd(RewardedVideoReceiver* referClass) {
    myRefClass = referClass;
}

void RegisterAdsTypes(nb::TypeRegistry& types) {
    types.Register<AdsManager>();
}
