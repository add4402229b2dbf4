#pragma once
// The receiver the menu hands to the ads manager for a rewarded video. It lives for the whole
// run, so a result that arrives after the menu scene has gone reaches a live object (which
// logs it) instead of a destroyed menu.
#include "ads/ads_manager.h"
#include "frontend/main_menus.h"
#include "platform/core/core.h"

/// Passes a finished rewarded video on to the menu that asked for it (engine service).
class RewardedUnlockRelay : public nb::EngineService, public RewardedVideoReceiver {
  public:
    /// No frame work of its own.
    nb::FramePhase phase() const override { return nb::FramePhase::App; }
    /// The menu waiting for the reward; empty once its scene is gone.
    nb::Ref<MainMenus> menu;

    void UnlockLevelAfterWatchingVideo() override;
    /// The relay of this engine, created on first use.
    static RewardedUnlockRelay& Of(nb::Engine& engine);
};
