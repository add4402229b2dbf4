/*
 * Alternates interstitials between two ad networks, shows a top banner with a fallback, and passes
 * the reward of a finished video to whoever asked for it. The first instance to wake runs MyStart,
 * which attaches and configures both networks, registers this object as network B's listener and
 * requests the first ads. Showing an interstitial starts a coroutine that polls for readiness with
 * short waits; its attempt counter is a member, so it outlives the routine. Network B reports back
 * through the listener overrides, network A's banner through callbacks added in MyStart.
 */
#include "ads/ads_manager.h"

#include <exception>
#include <regex>

#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/kits/ads/house_ad_card.h"

using nb::AdResult;
using nb::Log;

AdsManager* AdsManager::adsInitializer = nullptr;

namespace {
// The settings name the deployer's accounts; only their forms are checked here.
std::string IdSetting(const nb::Settings& settings, const char* key, const std::string& own, const char* form,
                      const char* what) {
    // The component's own value wins over the setting. An id of the wrong form is still returned
    // and used; it only costs a warning, which names the key and leaves the value out of the log.
    std::string id = own.empty() ? settings.GetString(std::string("ads.") + key) : own;
    // regex_match must cover the whole string, so an id of eight digits fails "[0-9]{7}" although
    // it contains seven.
    if (!std::regex_match(id, std::regex(form)))
        Log::Warning(std::string("AdsManager: setting 'ads.") + key + "' is not " + what +
                     "; the network may serve nothing");
    return id;
}
}  // namespace

void AdsManager::Awake() {
    if (!adsInitializer) {
        adsInitializer = this;
        MyStart();
    } else if (adsInitializer != this) {
        // A duplicate never ran MyStart, so its netA_ and netB_ are unset; that is why OnDestroy
        // and OnApplicationPause test them.
        Destroy(&gameObject());
    }
    engine().DontDestroyOnLoad(&gameObject());
}

void AdsManager::OnDestroy() {
    // Network B was given a plain pointer to this object, so it has to be cleared before the
    // object goes.
    if (netB_) netB_->SetListener(nullptr);
    // Only at shutdown (or when a test drops its engine): the instance must not dangle.
    if (adsInitializer == this) adsInitializer = nullptr;
}

void AdsManager::MyStart() {
    nb::AppContext* app = nb::AppContext::Of(engine());
    // Stands in when the engine has no AppContext. It is a named local because the reference below
    // may bind to it and is used to the end of the method.
    const nb::Settings noSettings;
    const nb::Settings& settings = app ? app->settings() : noSettings;
    netBGameId = IdSetting(settings, "netBGameId", netBGameId, "[0-9]{7}", "7 decimal digits");
    NetA_appKey =
        IdSetting(settings, "NetA_appKey", NetA_appKey, "[0-9a-f]{8}", "8 lowercase hexadecimal characters");

    // A network component already on the object is reused, so running MyStart again does not add a
    // second one.
    netA_ = gameObject().GetComponent<nb::AdNetworkA>();
    if (!netA_) netA_ = gameObject().AddComponent<nb::AdNetworkA>();
    netB_ = gameObject().GetComponent<nb::AdNetworkB>();
    if (!netB_) netB_ = gameObject().AddComponent<nb::AdNetworkB>();
    netA_->config = nb::AdNetworkConfig::FromSettings(settings, "networkA");
    nb::AdNetworkConfig b = nb::AdNetworkConfig::FromSettings(settings, "networkB");
    // The placements are ours; the network only needs to know which to keep loaded.
    if (b.placements.empty()) b.placements = {non_rewarded_netB_ads, rewarded_netB_ads, banner_netB_ads};
    if (b.rewardedPlacements.empty()) b.rewardedPlacements = {rewarded_netB_ads};
    if (b.bannerPlacements.empty()) b.bannerPlacements = {banner_netB_ads};
    netB_->config = std::move(b);

    // Config and listener are set before Initialize, so a notice raised during it finds its
    // receiver.
    netB_->SetListener(this);
    netB_->Initialize(netBGameId, netBTestMode);
    netA_->Initialize(NetA_appKey);
    netA_->LoadInterstitial();
    // The callbacks are in place before the banner is requested below. They are appended, not
    // replaced, so a second MyStart on this object would handle each banner event twice.
    netA_->bannerLoaded.push_back([this] { BannerAdLoadedEvent(); });
    netA_->bannerLoadFailed.push_back([this](const nb::AdError& e) { BannerAdLoadFailedEvent(e); });
    isNetABannerDisplayed = true;
    ShowNetABannerView();
}

void AdsManager::ShowNetABannerView() {
    netA_->LoadBanner(nb::AdBannerPosition::TopCenter);
}

void AdsManager::HideNetABannerView() {
    netA_->HideBanner();
}

void AdsManager::DestroyNetABannerView() {
    netA_->DestroyBanner();
}

void AdsManager::BannerAdLoadedEvent() {
    isNetABannerDisplayed = true;
}

void AdsManager::BannerAdLoadFailedEvent(const nb::AdError&) {
    isNetABannerDisplayed = true;
    ShowNetBBanner();
}

void AdsManager::ShowNetBBanner() {
    netB_->SetBannerPosition(nb::AdBannerPosition::TopCenter);
    StartRoutine(ShowNetBBannerWhenReady());
}

nb::Routine AdsManager::ShowNetBBannerWhenReady() {
    // Local to the coroutine, so two fallback waits running at once do not use up each other's
    // attempts.
    int attempts = 0;
    while (true) {
        if (netB_->IsReady(banner_netB_ads)) {
            netB_->ShowBanner(banner_netB_ads);
            co_return;
        }
        ++attempts;
        co_await nb::Wait(0.5f);
        if (attempts >= NetB_BannerAds_Max_Attempts) break;
    }
    Log::Info("AdsManager: neither network has a banner; none is shown this run");
}

void AdsManager::showInterstitialAdsInCounter() {
    try {
        const int n = currentAdCounter;
        // Moved on before any show call, because a network B routine that gives up comes back into
        // this method and has to find network A's turn.
        currentAdCounter = n + 1;
        if (n == 0) {
            ShowNetBAds();
        } else if (n == 1) {
            ShowNetAInterstitial();
        } else {
            // Keeps the alternation going without returning to 0. From the start, the calls find
            // 0, 1, 2, 1, 2 and show B, A, B, A, B.
            currentAdCounter = 1;
            ShowNetBAds();
        }
    } catch (const std::exception& e) {
        Log::Info(e.what());
    }
}

void AdsManager::ShowNetBAds() {
    StartRoutine(ShowNetBAdWhenReady());
}

void AdsManager::ShowNetAInterstitial() {
    StartRoutine(ShowNetAInterstitialAdsWhenReady());
}

nb::Routine AdsManager::ShowNetBAdWhenReady() {
    while (true) {
        // The limit is tested before readiness. With a maximum of 1, an unready network B is asked
        // once, waited on for 0.1 s and then passed over.
        if (netBAdsAttemptCounter >= NetBAds_Max_Attempts) {
            // Not ready in time: the rotation hands this moment to network A.
            showInterstitialAdsInCounter();
            // Left at the maximum, the counter would make the next network B turn give up without
            // asking IsReady.
            netBAdsAttemptCounter = 0;
            co_return;
        }
        if (netB_->IsReady(non_rewarded_netB_ads)) {
            netB_->Show(non_rewarded_netB_ads);
            netBAdsAttemptCounter = 0;
            co_return;
        }
        ++netBAdsAttemptCounter;
        co_await nb::Wait(0.1f);
    }
}

nb::Routine AdsManager::ShowNetAInterstitialAdsWhenReady() {
    netAAdWaitCounter = 0;
    while (netAAdWaitCounter < NetAAdsMaxWait) {
        if (netA_->IsInterstitialReady()) break;
        ++netAAdWaitCounter;
        co_await nb::Wait(0.1f);
    }
    // A ready ad breaks the loop with the counter still below the limit; running out of waits
    // leaves it at the limit, and then nothing is shown. A limit of 0 skips the loop and shows
    // nothing either.
    if (netAAdWaitCounter < NetAAdsMaxWait) {
        netA_->ShowInterstitial();
        // The next interstitial is requested at once, so it can load during network B's turn.
        netA_->LoadInterstitial();
    }
    netAAdWaitCounter = 0;
}

bool AdsManager::CheckNetBRewardedVideoAvailable() {
    return netB_ && netB_->IsReady(rewarded_netB_ads);
}

void AdsManager::ShowNetBRewardedAd(RewardedVideoReceiver* referClass) {
    myRefClass = referClass;
    auto* component = dynamic_cast<nb::Component*>(referClass);
    // Remembers whether the receiver was a component at all. Without this flag, a receiver that is
    // not a component and a component since destroyed would look the same, as myRefComponent is
    // null for both.
    receiverIsComponent_ = component != nullptr;
    myRefComponent = component;
    netB_->Show(rewarded_netB_ads);
}

void AdsManager::OnNetBAdsReady(const std::string&) {}

void AdsManager::OnNetBAdsDidStart(const std::string&) {}

void AdsManager::OnNetBAdsDidError(const std::string&) {}

void AdsManager::OnNetBAdsDidFinish(const std::string& placementId, AdResult result) {
    // Only the rewarded placement's own result settles its receiver: an interstitial that
    // ends while a rewarded video plays must not cost the player the reward.
    if (placementId != rewarded_netB_ads) return;
    // The request is copied out and cleared before the callback, so a receiver that asks for
    // another video from inside it keeps its new registration, and a repeated finish notice finds
    // null and grants nothing. gone has to be worked out before the Reset.
    RewardedVideoReceiver* receiver = myRefClass;
    const bool gone = receiverIsComponent_ && !myRefComponent;
    myRefClass = nullptr;
    myRefComponent.Reset();
    receiverIsComponent_ = false;
    switch (result) {
        case AdResult::Failed:
            Log::Warning("The ad did not finish due to an error.");
            break;
        case AdResult::Finished:
            if (gone) {
                // The plain receiver pointer may dangle here, so it is not touched.
                Log::Warning("AdsManager: a rewarded video finished for a menu that no longer exists");
            } else if (receiver) {
                receiver->UnlockLevelAfterWatchingVideo();
                Log::Info("rewarded unlocked level");
            }
            break;
        case AdResult::Skipped:
            break;
    }
}

void AdsManager::OnApplicationPause(bool paused) {
    if (netA_) netA_->SetPaused(paused);
}

void AdsManager::Describe(nb::TypeBuilder<AdsManager>& t) {
    t.Field("netBGameId", &AdsManager::netBGameId)
        .Field("netBTestMode", &AdsManager::netBTestMode)
        .Field("NetA_appKey", &AdsManager::NetA_appKey)
        .Field("non_rewarded_netB_ads", &AdsManager::non_rewarded_netB_ads)
        .Field("rewarded_netB_ads", &AdsManager::rewarded_netB_ads)
        .Field("banner_netB_ads", &AdsManager::banner_netB_ads)
        .Field("NetAAdsMaxWait", &AdsManager::NetAAdsMaxWait)
        .Method("showInterstitialAdsInCounter", &AdsManager::showInterstitialAdsInCounter);
}

void RegisterAdsTypes(nb::TypeRegistry& types) {
    types.Register<AdsManager>();
}

float AdsManager::TopBannerHeight() const {
    // Network A is asked first, and a network that is not set up yet counts as having no banner.
    // Both share one strip height, so the result does not depend on which banner shows.
    for (const nb::HouseAdBanner* b : {netA_ ? netA_->banner() : nullptr, netB_ ? netB_->banner() : nullptr})
        if (b && b->atTop() && b->shown()) return nb::HouseAdBanner::kStripSize.y;
    return 0;
}
