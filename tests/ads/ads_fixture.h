#pragma once
// An engine with settings that pin both simulated networks (fill, delay, failures), an ads
// manager made the way the front end makes it, and a receiver standing in for the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "platform/app/app.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/settings.h"
#include "platform/prefs/temp_dir.h"
#include "platform/ui/button.h"

/// Counts the rewards it is given, as the menu would unlock levels.
class RewardCounter : public nb::Component, public RewardedVideoReceiver {
    NB_COMPONENT(RewardCounter)
  public:
    int unlocked = 0;
    void UnlockLevelAfterWatchingVideo() override { ++unlocked; }
};

struct NetworkSetup {
    float aFill = 1, bFill = 1;
    float aBannerFill = 1, bBannerFill = 1;
    float bFail = 0;
    float readyDelay = 0;
    /// Network A's own delay (negative: `readyDelay`).
    float aDelay = -1;
    float cardSeconds = 3;
};

class AdsTest : public ::testing::Test {
  protected:
    static constexpr float kDt = 1.0f / 60.0f;

    /// A fresh engine whose networks behave as `n` says, with the manager and the menu in it.
    void Start(const NetworkSetup& n = {}) {
        menu = nullptr;
        manager = nullptr;
        enginePtr.reset();
        enginePtr = std::make_unique<nb::Engine>();
        nlohmann::json settings = {
            {"ads",
             {{"netBGameId", "7654321"},
              {"NetA_appKey", "0badc0de"},
              {"readyDelay", n.readyDelay},
              {"cardSeconds", n.cardSeconds},
              {"networkA",
               {{"fillRate", n.aFill},
                {"bannerFillRate", n.aBannerFill},
                {"readyDelay", n.aDelay < 0 ? n.readyDelay : n.aDelay}}},
              {"networkB",
               {{"fillRate", n.bFill}, {"bannerFillRate", n.bBannerFill}, {"failRate", n.bFail}}}}}};
        engine().services().Emplace<nb::AppContext>(nb::Settings(settings),
                                                    std::make_unique<nb::Prefs>(temp.Path() / "prefs.db"));
        manager = Spawn();
        menu = engine().activeScene().CreateObject("Menu")->AddComponent<RewardCounter>();
        Frame();  // the networks settle their first loads (no delay here)
    }
    AdsManager* Spawn() {
        return engine().activeScene().CreateObject("AdsManager")->AddComponent<AdsManager>();
    }

    nb::Engine& engine() { return *enginePtr; }
    void Frame() { engine().Frame(kDt); }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kDt) Frame();
    }
    nb::AdNetworkA& A() { return *manager->networkA(); }
    nb::AdNetworkB& B() { return *manager->networkB(); }
    /// Closes every card on screen with its close button, as a player would.
    void CloseCards() {
        if (auto* card = A().shownCard()) card->closeButton()->Click();
        for (auto* card : B().shownCards()) card->closeButton()->Click();
        Frame();
        Frame();
    }
    int BShows(const std::string& placement) const {
        int n = 0;
        for (const auto& p : manager->networkB()->shownPlacements()) n += p == placement;
        return n;
    }

    nb::test::TempDir temp;
    std::unique_ptr<nb::Engine> enginePtr;
    AdsManager* manager = nullptr;
    RewardCounter* menu = nullptr;
};
