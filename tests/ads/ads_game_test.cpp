// The ads manager inside the real game set-up: made from its prefab with the shipped
// settings, and reached by the moments the level flow and the loading scene announce.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "ads/ads_manager.h"
#include "game_setup.h"
#include "level/ad_announcements.h"
#include "platform/app/app.h"
#include "platform/assets/prefab_library.h"
#include "platform/prefs/temp_dir.h"

TEST(AdsInTheGame, the_prefab_makes_the_manager_and_announced_moments_reach_it) {
    nb::test::TempDir temp;
    setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);  // no user settings in the way
    nb::AppOptions options;
    options.headless = true;
    auto engine = nb::CreateEngine(options, GameHooksForNightblade(), temp.Path() / "prefs.db");
    // The front end's set-up makes the one manager from its prefab.
    ASSERT_NE(nb::PrefabLibrary::Of(*engine).Get("prefabs/AdsManager"), nullptr);
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(std::regex_match(ads->netBGameId, std::regex("[0-9]{7}")));
    EXPECT_TRUE(std::regex_match(ads->NetA_appKey, std::regex("[0-9a-f]{8}")));
    EXPECT_EQ(ads->rewarded_netB_ads, "rewardedVideo");

    for (int i = 0; i < 40; ++i) engine->Frame(1.0f / 60.0f);  // the shipped 0.5 s fill delay
    EXPECT_NE(ads->networkA()->banner(), nullptr);
    EXPECT_TRUE(ads->CheckNetBRewardedVideoAvailable());
    AdAnnouncements::Announce(*engine);
    engine->Frame(1.0f / 60.0f);
    ASSERT_EQ(ads->networkB()->shownPlacements().size(), 1u);
    EXPECT_EQ(ads->networkB()->shownPlacements()[0], "video");
    EXPECT_EQ(ads->currentAdCounter, 1);
}
