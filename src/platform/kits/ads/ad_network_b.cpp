/*
 * Keeps one ad unit per placement name and reports to the listener through a queue. Unit creates a
 * placement on first use and starts its load, Show and ShowBanner need a ready unit to put up a
 * card or strip, and Update ticks the units and then delivers the queued notices. The listener is
 * called only from Update, so Show returns before its notices arrive.
 */
#include "platform/kits/ads/ad_network_b.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/kits/ads/house_ad_card.h"

namespace nb {

void AdNetworkB::Initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    rng_.seed(config.seed);
    // Called for its side effect: each configured placement is created and starts loading.
    for (const std::string& p : config.placements) Unit(p);
    Log::Info("Ad network B: initialised, game id " + MaskIdentifier(gameId_) +
              (testMode ? " (test ads)" : ""));
}

// The returned reference stays valid while other placements are added, because std::map does not
// move its elements.
SimulatedAdUnit& AdNetworkB::Unit(const std::string& placementId) {
    auto it = units_.find(placementId);
    if (it == units_.end()) {
        it = units_.emplace(placementId, SimulatedAdUnit{}).first;
        it->second.Load(config.readyDelay);
    }
    return it->second;
}

bool AdNetworkB::IsReady(const std::string& placementId) {
    if (!initialized_) return false;
    return Unit(placementId).Ready();
}

void AdNetworkB::Show(const std::string& placementId) {
    if (!initialized_ || !Unit(placementId).Ready()) {
        // Shown without a loaded ad: the placement still gets its one result.
        Post({Notice::Kind::Error, "placement '" + placementId + "' is not ready"});
        Post({Notice::Kind::Finish, placementId, AdResult::Failed});
        return;
    }
    SimulatedAdUnit& unit = Unit(placementId);
    unit.Consume();
    // Loading again comes before the failure draw, so the next ad is on its way whether this one
    // plays or fails. A placement can therefore be ready again while its earlier card is still up,
    // which is why cards_ is a list.
    unit.Load(config.readyDelay);
    shownLog_.push_back(placementId);
    if (SimulatedAdUnit::Draw(rng_) < config.failRate) {
        Post({Notice::Kind::Error, "placement '" + placementId + "' failed to play"});
        Post({Notice::Kind::Finish, placementId, AdResult::Failed});
        return;
    }
    Post({Notice::Kind::Start, placementId});
    const bool rewarded = config.IsRewarded(placementId);
    HouseAdContent content =
        HouseAdContentFor(config, nextCard_++, testMode_ ? "Network B (test)" : "Network B", rewarded);
    // Finish is queued when the card closes, behind the Start queued above, so the listener gets
    // them in that order.
    cards_.push_back(
        HouseAdCard::Create(gameObject(), content, config.cardSeconds, [this, placementId](AdResult result) {
            Post({Notice::Kind::Finish, placementId, result});
        }));
}

void AdNetworkB::ShowBanner(const std::string& placementId) {
    if (!initialized_ || !Unit(placementId).Ready()) {
        // Unlike a refused Show, a refused banner queues an Error but no Finish.
        Post({Notice::Kind::Error, "banner placement '" + placementId + "' is not ready"});
        return;
    }
    if (banner_) return banner_->gameObject().SetActive(true);
    banner_ = HouseAdBanner::Create(gameObject(), HouseAdContentFor(config, nextCard_++, "Network B", false),
                                    bannerPosition_);
}

void AdNetworkB::HideBanner() {
    if (banner_) banner_->gameObject().SetActive(false);
}

HouseAdCard* AdNetworkB::shownCard() const {
    const auto cards = shownCards();
    return cards.empty() ? nullptr : cards.back();
}

std::vector<HouseAdCard*> AdNetworkB::shownCards() const {
    std::vector<HouseAdCard*> out;
    for (const auto& c : cards_)
        if (c && !c->IsPendingDestroy()) out.push_back(c.Get());
    return out;
}

HouseAdBanner* AdNetworkB::banner() const {
    return banner_.Get();
}

void AdNetworkB::Update() {
    if (!initialized_) return;
    const float dt = Time().unscaledDeltaTime;
    for (auto& [name, unit] : units_) {
        if (unit.Tick(dt, config.FillFor(name), config.readyDelay, true, rng_))
            Post({Notice::Kind::Ready, name});
        if (unit.TakeFirstNoFill())
            Log::Info("Ad network B: placement '" + name + "' has no fill yet; still trying");
    }
    // Drops references whose card is gone; cards that are merely pending destruction are filtered
    // out by shownCards.
    std::erase_if(cards_, [](const Ref<HouseAdCard>& c) { return !c; });
    // Delivered here, between frames; a listener may show another ad while we walk.
    std::vector<Notice> due;
    // Notices posted by a listener land in the emptied notices_ and go out on the next Update;
    // appending to the vector being walked could reallocate it under the loop.
    due.swap(notices_);
    for (const Notice& n : due) {
        // Checked for each notice because a callback may clear the listener; notices without a
        // listener are dropped.
        if (!listener_) continue;
        switch (n.kind) {
            case Notice::Kind::Ready:
                listener_->OnAdReady(n.text);
                break;
            case Notice::Kind::Start:
                listener_->OnAdStart(n.text);
                break;
            case Notice::Kind::Error:
                listener_->OnAdError(n.text);
                break;
            case Notice::Kind::Finish:
                listener_->OnAdFinish(n.text, n.result);
                break;
        }
    }
}

}  // namespace nb
