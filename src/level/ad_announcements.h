#pragma once
// The one seam between the level flow and advertising. The HUD announces an interstitial
// opportunity on pause, failure and completion; the ads manager, which sits above the level
// module, hooks itself in here when it exists. Until then an announcement is only counted.
#include <functional>

#include "platform/core/core.h"

/// Interstitial opportunities announced by the level flow (engine service).
class AdAnnouncements : public nb::EngineService {
  public:
    /// No frame work of its own.
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    /// Set by the ads manager: counts the occasion and may show an interstitial.
    std::function<void()> showInterstitialAdsInCounter;
    /// Set by the ads manager: height of a banner on the screen's top edge (1280x720
    /// height-scaled canvas units), 0 when none shows.
    std::function<float()> topBannerHeight;
    /// Opportunities announced in this run.
    int announced = 0;

    /// The top banner's height through the engine's service, 0 without one.
    static float TopBannerHeight(nb::Engine& engine);

    /// Announces one opportunity through the engine's service (created on first use).
    static void Announce(nb::Engine& engine);
};
