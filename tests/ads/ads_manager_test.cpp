/*
 * Checks the ads manager against two simulated networks whose fill, delay and failures are set by
 * each test, so the results follow from the settings and the frames run. Start builds a new
 * engine, manager and menu, and the table tests call it again for each case. A test then asks the
 * manager for an ad, runs frames to let it play or closes its card, and compares the counters of
 * the manager and the networks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ads_fixture.h"

using nb::AdResult;

namespace {

// Matches a whole log line, so a longer message that merely includes the text does not count.
bool Logged(const nb::LogCapture& log, const std::string& text) {
    const auto lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const nb::LogLine& l) { return l.text == text; });
}

}  // namespace

TEST_F(AdsTest, first_manager_is_the_instance_shows_the_top_banner_and_survives_scene_changes) {
    // The capture must exist before Start, or the checks that the ids stay out of the log would
    // miss everything written during set-up.
    nb::LogCapture log;
    Start();
    ASSERT_EQ(AdsManager::Instance(), manager);
    EXPECT_TRUE(A().initialized());
    EXPECT_TRUE(B().initialized());
    EXPECT_EQ(A().interstitialLoadRequests(), 1) << "the first interstitial is requested at start";
    EXPECT_TRUE(manager->isNetABannerDisplayed);
    ASSERT_NE(A().banner(), nullptr) << "network A's banner shows once loaded";
    EXPECT_EQ(B().banner(), nullptr) << "no fallback banner while A's loaded";
    // The ids come from settings and never reach the log in full.
    EXPECT_EQ(manager->netBGameId, "7654321");
    EXPECT_EQ(manager->NetA_appKey, "0badc0de");
    EXPECT_FALSE(log.Contains("7654321"));
    EXPECT_FALSE(log.Contains("0badc0de"));

    // A Ref turns false when its object is destroyed, which a plain pointer could not show. That
    // is how the checks after the scene change tell the surviving manager from the removed copy.
    nb::Ref<AdsManager> first = manager;
    nb::Ref<AdsManager> second = Spawn();
    EXPECT_EQ(second->networkA(), nullptr) << "a later copy starts nothing";
    engine().RegisterScene("Loading", [](nb::Scene&) { return std::string(); });
    engine().LoadScene("Loading");
    Run(0.1f);
    EXPECT_FALSE(second) << "a later copy destroys itself";
    ASSERT_TRUE(first);
    EXPECT_EQ(AdsManager::Instance(), manager);
    EXPECT_NE(A().banner(), nullptr) << "the banner stays up across scenes";

    engine().SetApplicationPaused(true);
    EXPECT_TRUE(A().paused());
    engine().SetApplicationPaused(false);
    EXPECT_FALSE(A().paused());
}

TEST_F(AdsTest, interstitials_rotate_b_a_b_a_and_the_fifth_moment_resets_to_b) {
    Start();
    struct Step {
        int videos, aShown, counter;
    };
    // The first two columns are running totals, so the third moment raises B's videos to 2 and
    // leaves A at 1. The counter reads 1 after B's turn and 2 after A's.
    const Step expected[] = {{1, 0, 1}, {1, 1, 2}, {2, 1, 1}, {2, 2, 2}, {3, 2, 1}};
    for (const Step& s : expected) {
        manager->showInterstitialAdsInCounter();
        Frame();
        EXPECT_EQ(BShows("video"), s.videos);
        EXPECT_EQ(A().interstitialsShown(), s.aShown);
        EXPECT_EQ(manager->currentAdCounter, s.counter);
        CloseCards();
    }
    EXPECT_EQ(A().interstitialLoadRequests(), 3) << "one at start, one after each show of A";
}

// The first moment under each readiness of the two networks.
TEST_F(AdsTest, first_moment_falls_back_from_b_to_a_after_a_tenth_of_a_second_of_scaled_time) {
    struct Case {
        float bFill, aFill;
        int videos, aShown, aLoads;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 1},  // B ready: B shows, A is untouched
        {0, 1, 0, 1, 2},  // B not ready: A shows after the wait and loads the next one
        {1, 0, 1, 0, 1},  // A's readiness does not matter on B's turn
        {0, 0, 0, 0, 1},  // neither: nothing shows, nothing extra is loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "B fill " << c.bFill << ", A fill " << c.aFill);
        // Each case needs a new engine, since the totals and the turn counter would otherwise
        // carry over.
        Start({.aFill = c.aFill, .bFill = c.bFill});
        engine().clock().timeScale = 0.5f;  // the waits count scaled time: 0.1 s takes 0.2 s here
        manager->showInterstitialAdsInCounter();
        // This is 0.075 s of scaled time, and the next run brings it to 0.125 s, so the two checks
        // stand on either side of the wait. A wait in real time would already have shown A here.
        Run(0.15f);
        EXPECT_EQ(A().interstitialsShown(), 0) << "nothing from A before 0.1 s of scaled time";
        Run(0.1f);
        EXPECT_EQ(BShows("video"), c.videos);
        EXPECT_EQ(A().interstitialsShown(), c.aShown);
        EXPECT_EQ(A().interstitialLoadRequests(), c.aLoads);
        // Without B the counter ends at 2 even when A had nothing to show, so the turn still
        // passes back to B.
        EXPECT_EQ(manager->currentAdCounter, c.bFill > 0 ? 1 : 2);
        Run(0.3f);  // a not-ready A ends its own 0.1 s wait too
        EXPECT_EQ(A().interstitialsShown(), c.aShown) << "a late fill of A is not shown";
        EXPECT_EQ(manager->netBAdsAttemptCounter, 0);
        EXPECT_EQ(manager->netAAdWaitCounter, 0);
        CloseCards();
        if (c.bFill == 0) {
            // After a fall-back the next moment is network B's again.
            B().config.fillRate = 1;
            // Gives network B a few frames to fill at its new rate before the manager asks for its
            // video.
            Run(0.05f);
            manager->showInterstitialAdsInCounter();
            Frame();
            EXPECT_EQ(BShows("video"), 1);
            CloseCards();
        }
    }
}

TEST_F(AdsTest, a_finished_rewarded_video_rewards_once_a_skipped_or_failed_one_never) {
    struct Case {
        const char* name;
        float fail;
        bool watch;
        int unlocked;
        bool warned;
    };
    const Case cases[] = {
        {"finished", 0, true, 1, false},
        {"skipped", 0, false, 0, false},
        {"failed", 1, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({.bFail = c.fail});
        // Created after Start, so only lines from this showing are searched.
        nb::LogCapture log;
        // Holds for the failing case too: a fail rate of 1 does not stop the video from being
        // ready, it only makes the showing fail.
        ASSERT_TRUE(manager->CheckNetBRewardedVideoAvailable());
        manager->ShowNetBRewardedAd(menu);
        EXPECT_EQ(manager->rewardedReceiver(), menu);
        Frame();
        // The card lasts 3 s by default, so 3.5 s covers its end and its result, while closing it
        // early counts as skipped.
        if (c.watch)
            Run(3.5f);  // the card plays to its end and closes itself
        else
            CloseCards();
        Run(0.1f);
        EXPECT_EQ(menu->unlocked, c.unlocked);
        EXPECT_EQ(Logged(log, "rewarded unlocked level"), c.unlocked == 1);
        EXPECT_EQ(Logged(log, "The ad did not finish due to an error."), c.warned);
        EXPECT_EQ(manager->rewardedReceiver(), nullptr) << "the rewarded result settles its receiver";
        // A second result for the same placement rewards nothing more.
        manager->OnNetBAdsDidFinish("rewardedVideo", AdResult::Finished);
        // The receiver was cleared by the first result, so a late Finished finds nobody to reward:
        // the count stays at 1 in the first case and at 0 in the others.
        EXPECT_EQ(menu->unlocked, c.unlocked);
    }
}

TEST_F(AdsTest, an_interstitial_finishing_during_a_rewarded_video_keeps_its_receiver) {
    Start();
    manager->showInterstitialAdsInCounter();  // network B's "video" card
    Frame();
    manager->ShowNetBRewardedAd(menu);
    Frame();
    ASSERT_EQ(B().shownCards().size(), 2u);
    B().shownCards().front()->closeButton()->Click();  // the interstitial ends first
    Frame();
    Frame();
    // The results are told apart by placement. If the end of "video" also cleared the receiver,
    // the rewarded video would finish with nobody to reward and the count below would stay 0.
    EXPECT_EQ(manager->rewardedReceiver(), menu) << "an interstitial's result is not the reward's";
    Run(3.5f);
    EXPECT_EQ(menu->unlocked, 1);
    EXPECT_EQ(manager->rewardedReceiver(), nullptr);
}

TEST_F(AdsTest, a_reward_for_a_menu_that_is_gone_is_logged_and_dropped) {
    Start();
    nb::LogCapture log;
    manager->ShowNetBRewardedAd(menu);
    // The menu goes while its video is still playing, so the result arrives about 3 s later for an
    // object that no longer exists. The checks then read the log and the manager, because the menu
    // pointer may not be used any more.
    menu->Destroy(&menu->gameObject());
    Run(3.5f);
    EXPECT_TRUE(log.Contains("no longer exists"));
    EXPECT_FALSE(Logged(log, "rewarded unlocked level"));
    EXPECT_EQ(manager->rewardedReceiver(), nullptr);
}

TEST_F(AdsTest, a_failed_top_banner_falls_back_to_network_b_or_to_none_for_the_run) {
    for (float bBanner : {1.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "B banner fill " << bBanner);
        // Made anew in each round, so a warning from one cannot count in the other.
        nb::LogCapture log;
        // A's banner fails after 0.2 s; B's placement has long been ready or never fills.
        Start({.aBannerFill = 0, .bBannerFill = bBanner, .aDelay = 0.2f});
        Run(0.3f);
        EXPECT_EQ(A().banner(), nullptr);
        // The flag stays true with no banner on screen: it records that the banner was asked for,
        // not that it is visible.
        EXPECT_TRUE(manager->isNetABannerDisplayed);
        Run(0.6f);
        EXPECT_EQ(B().banner() != nullptr, bBanner > 0);
        // Five more seconds would give a repeated request time to change the outcome.
        Run(5);
        EXPECT_EQ(A().banner(), nullptr);
        EXPECT_EQ(B().banner() != nullptr, bBanner > 0) << "the banner is asked for once per run";
        EXPECT_EQ(log.Contains("neither network has a banner"), bBanner == 0);
    }
}

TEST_F(AdsTest, the_rewarded_offer_follows_network_b_readiness) {
    nb::LogCapture log;
    Start({.bFill = 0});
    Run(1);
    EXPECT_FALSE(manager->CheckNetBRewardedVideoAvailable());
    // About sixty frames without a fill have passed by now, so a message written on each try would
    // be counted many times.
    EXPECT_EQ(log.Count("'rewardedVideo' has no fill yet"), 1) << "a network that never fills says so once";
    B().config.fillRate = 1;
    Run(0.1f);
    EXPECT_TRUE(manager->CheckNetBRewardedVideoAvailable()) << "network B keeps trying to fill";
}
