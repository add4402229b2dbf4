/*
 * Runs one interstitial slot and one banner slot, whose loads are started by the load calls but
 * moved on by Update. Once an interstitial is ready, ShowInterstitial turns it into a card; a
 * filled banner becomes a strip straight from Update. Both slots share rng_ and the nextCard_
 * counter, and neither advances before Initialize or while paused.
 */
#include "platform/kits/ads/ad_network_a.h"

#include "platform/core/log.h"
#include "platform/kits/ads/house_ad_card.h"

namespace nb {

void AdNetworkA::Initialize(const std::string& appKey) {
    appKey_ = appKey;
    initialized_ = true;
    rng_.seed(config.seed);
    Log::Info("Ad network A: initialised, app key " + MaskIdentifier(appKey_));
}

void AdNetworkA::LoadInterstitial() {
    ++loadRequests_;
    if (!initialized_) return Log::Warning("Ad network A: interstitial load before initialisation ignored");
    if (!interstitial_.Ready()) interstitial_.Load(config.readyDelay);
}

void AdNetworkA::ShowInterstitial() {
    // One card at a time; a card that closed this frame is already on its way out.
    if (!interstitial_.Ready() || (card_ && !card_->IsPendingDestroy())) return;
    // Used up before the failure draw, so an interstitial that fails to play still costs the
    // loaded ad and counts in shown_.
    interstitial_.Consume();
    ++shown_;
    if (SimulatedAdUnit::Draw(rng_) < config.failRate) {
        Log::Warning("Ad network A: the interstitial failed to play");
        return;
    }
    card_ = HouseAdCard::Create(gameObject(), HouseAdContentFor(config, nextCard_++, "Network A", false),
                                config.cardSeconds, [](AdResult) {});
}

void AdNetworkA::LoadBanner(AdBannerPosition position) {
    bannerPosition_ = position;
    bannerHidden_ = false;
    // A strip that already exists is only made visible again: no new load starts and bannerLoaded
    // is not called.
    if (banner_) return banner_->gameObject().SetActive(true);
    bannerUnit_.Load(config.readyDelay);
}

void AdNetworkA::HideBanner() {
    bannerHidden_ = true;
    if (banner_) banner_->gameObject().SetActive(false);
}

void AdNetworkA::DestroyBanner() {
    if (banner_) Destroy(&banner_->gameObject());
    banner_.Reset();
    bannerUnit_.Consume();
}

HouseAdCard* AdNetworkA::shownCard() const {
    return card_.Get();
}

HouseAdBanner* AdNetworkA::banner() const {
    return banner_.Get();
}

void AdNetworkA::Update() {
    if (paused_ || !initialized_) return;
    const float dt = Time().unscaledDeltaTime;
    interstitial_.Tick(dt, config.fillRate, config.readyDelay, false, rng_);
    if (interstitial_.TakeFirstNoFill()) Log::Info("Ad network A: no interstitial to show (no fill)");
    // Read before Tick, which can change the state: going from Loading to Idle without a fill is
    // how a failed load is recognised.
    const bool wasLoading = bannerUnit_.state() == SimulatedAdUnit::State::Loading;
    if (bannerUnit_.Tick(dt, config.bannerFillRate, config.readyDelay, false, rng_)) {
        banner_ = HouseAdBanner::Create(
            gameObject(), HouseAdContentFor(config, nextCard_++, "Network A", false), bannerPosition_);
        if (bannerHidden_) banner_->gameObject().SetActive(false);
        // Walks a copy, so a handler may add or remove handlers without invalidating the loop.
        for (auto& f : std::vector(bannerLoaded)) f();
    } else if (wasLoading && bannerUnit_.state() == SimulatedAdUnit::State::Idle) {
        const AdError error{"no banner fill"};
        for (auto& f : std::vector(bannerLoadFailed)) f(error);
    }
}

}  // namespace nb
