// The main menu's own rules: what the store unlocks (clamped to the levels that exist), locked
// presses, the video unlock, the back key, rate us and the outside links.
#include <chrono>
#include <fstream>
#include <thread>

#include "audio/sound_manager.h"
#include "frontend/rewarded_relay.h"
#include "frontend_fixture.h"
#include "platform/core/log.h"
#include "platform/kits/ads/ad_network_b.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/ui/button.h"

namespace nb::test {
namespace {

using GC = GameConstants;

// Starts the game over a store with known contents, acts on the menu, and compares the widgets
// with the GC globals and the saved values. Levels have indices 0 to 8, and one is locked when its
// index is above the unlocked level. A second Launch within a test drops the engine and clears the
// globals, so what shows afterwards must come from the store. The rewarded-video tests go through
// the splash to give the ad networks time to fill, and the link tests put a small script ahead of
// the system's opener on PATH.
TEST_F(FrontendTest, the_menu_unlocks_what_the_store_holds_clamped_to_the_levels_that_exist) {
    struct Case {
        int stored;  // -1000: no value stored
        int unlocked;
    };
    // 8 is the last index that exists, so 40 comes down to 8 while -3 comes up to 0; a store
    // without a value counts as 0.
    const Case cases[] = {{-1000, 0}, {0, 0}, {6, 6}, {8, 8}, {40, 8}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The cases share one path, so the value left by the case before is removed first.
        std::filesystem::remove(PrefsPath());
        if (c.stored != -1000) PrepareStore(c.stored);
        LogCapture log;
        Launch();
        Open("MainMenu");
        Frame();
        EXPECT_EQ(GC::unlockedLevel, c.unlocked);
        EXPECT_EQ(GC::currentLevel, c.unlocked);
        EXPECT_TRUE(log.Contains("CL:" + std::to_string(c.unlocked)));
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(Locked(i), i > c.unlocked) << "level index " << i;
            // The menu was opened directly, without the second on the splash in which the networks
            // fill.
            EXPECT_FALSE(VideoOffered(i)) << "no rewarded video is ready";
        }
        EXPECT_TRUE(SoundManager::Instance().MusicAudioSource->isPlaying()) << "menu music";
    }
}

TEST_F(FrontendTest, a_press_on_a_locked_level_starts_nothing) {
    PrepareStore(2);
    Launch();
    Open("MainMenu");
    Tap("Canvas/MainPanel/PlayButton");
    // The menu had set this to 2, the unlocked level. A different value shows that the refused
    // presses leave it alone.
    GC::currentLevel = 1;
    // Through the screen the lock overlay takes the press; through the call itself it is refused.
    Tap("Canvas/LevelSelectionPanel/Levels/Level6");
    // Index 7 exists but is locked at an unlocked level of 2; index 12 is beyond the last level.
    Menu()->PlayLevel(7);
    Menu()->PlayLevel(12);
    // Gives a scene change time to show, had one of the presses started it.
    Run(0.3f);
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_EQ(GC::currentLevel, 1);
    EXPECT_EQ(GC::currentScene, "MainMenu");

    Menu()->PlayLevel(-1);
    EXPECT_TRUE(ArriveIn("GamePlay"));
    EXPECT_EQ(GC::currentLevel, 1) << "a negative index plays the current level";
}

TEST_F(FrontendTest, a_finished_rewarded_video_unlocks_the_next_level_once_and_saves_it) {
    struct Case {
        int stored;
        int after;
    };
    // The last level cannot be unlocked past; the unlock is judged by the unlocked level, not
    // by the level last played.
    const Case cases[] = {{0, 1}, {6, 7}, {7, 8}, {8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PrepareStore(c.stored);
        Launch();
        Open("MainMenu");
        Frame();
        // Set to 0 to separate the two levels: with 6 stored the result must be 7, where counting
        // from the level last played would give 1.
        GC::currentLevel = 0;
        // Called directly, in place of a finished video, so the case needs no ad.
        Menu()->UnlockLevelAfterWatchingVideo();
        EXPECT_EQ(GC::unlockedLevel, c.after);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(Locked(i), i > c.after) << "level index " << i;
        Launch();
        Open("MainMenu");
        EXPECT_EQ(GC::unlockedLevel, c.after) << "saved at once";
    }
}

/// The menu reached the way a player reaches it: the splash plays while the ad networks fill.
class RewardedOfferTest : public FrontendTest {
  protected:
    // Leaves the level panel open over the given store. The second on the splash is needed, since
    // the offers appear only if a video is ready when the menu looks; the tap then ends the
    // splash.
    void ToMenu(int stored) {
        PrepareStore(stored);
        Launch();
        Open("Splash");
        Run(1.0f);
        TapAt({640, 360});
        ASSERT_TRUE(ArriveIn("MainMenu", 0.5f));
        Tap("Canvas/MainPanel/PlayButton");
    }
    // Null if the manager, the network or a card is absent, so the tests also use it to see when a
    // card has gone.
    HouseAdCard* Card() {
        AdsManager* ads = AdsManager::Instance();
        return ads && ads->networkB() ? ads->networkB()->shownCard() : nullptr;
    }
};

TEST_F(RewardedOfferTest, the_offer_sits_on_the_next_level_and_only_while_one_is_left_to_offer) {
    struct Case {
        int stored;
        int offered;  // -1: none
    };
    // With 6 unlocked, index 7 is offered. With 7 the next would be index 8, the last level, which
    // is not offered, and with 8 nothing is left.
    const Case cases[] = {{0, 1}, {6, 7}, {7, -1}, {8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ToMenu(c.stored);
        // An offered value of -1 matches no index, so the same line then checks that no button has
        // an offer.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(VideoOffered(i), i == c.offered) << "level index " << i;
    }
}

TEST_F(RewardedOfferTest, a_watched_video_unlocks_the_next_level_once_and_a_skipped_one_does_not) {
    ToMenu(6);
    // Level8 is index 7, the next one after the stored 6.
    Tap("Canvas/LevelSelectionPanel/Levels/Level8/WatchVideo");
    ASSERT_NE(Card(), nullptr) << "the rewarded card covers the menu";
    // Half a second in, the video is still running, so closing the card counts as skipping it.
    Run(0.5f);
    Card()->closeButton()->Click();
    Run(0.2f);
    EXPECT_EQ(GC::unlockedLevel, 6) << "skipped: nothing unlocked";
    EXPECT_TRUE(Locked(7));

    Run(1.0f);  // the network fills again
    Tap("Canvas/LevelSelectionPanel/Levels/Level8/WatchVideo");
    ASSERT_NE(Card(), nullptr);
    // Nobody presses close this time: the card has to go away by itself, which is what earns the
    // reward.
    ASSERT_TRUE(RunUntil([&] { return Card() == nullptr; }, 10)) << "the card plays to its end";
    Run(0.2f);
    EXPECT_EQ(GC::unlockedLevel, 7);
    EXPECT_FALSE(Locked(7));
    EXPECT_FALSE(VideoOffered(7));
    EXPECT_FALSE(VideoOffered(8)) << "the last level is won by play";
    // Time for a late second reward to arrive; it would raise the level to 8.
    Run(2.0f);
    EXPECT_EQ(GC::unlockedLevel, 7) << "once";
    Launch();
    Open("MainMenu");
    EXPECT_EQ(GC::unlockedLevel, 7) << "saved at once";
}

TEST_F(FrontendTest, a_reward_for_a_menu_that_has_gone_is_logged_and_unlocks_nothing) {
    PrepareStore(2);
    Launch();
    Open("MainMenu");
    // The receiver the menu hands to the ads manager outlives the menu's scene.
    RewardedUnlockRelay& relay = RewardedUnlockRelay::Of(*engine);
    // Hands over the menu as if a video had been asked for, without needing an ad.
    relay.menu = Menu();
    // Destroys the menu while the relay still refers to it, so the reward arrives with nobody to
    // receive it.
    Open("GamePlay");
    LogCapture log;
    relay.UnlockLevelAfterWatchingVideo();
    EXPECT_EQ(log.Count("after its menu closed"), 1);
    EXPECT_EQ(GC::unlockedLevel, 2);
    // The store is checked as well as the global, since an unlock would change both.
    EXPECT_EQ(AppContext::Of(*engine)->prefs().GetInt(level_progress::kUnlockedLevel), 2);
}

TEST_F(FrontendTest, back_quits_from_the_main_panel_and_returns_from_the_level_panel) {
    Launch();
    Open("MainMenu");
    Tap("Canvas/MainPanel/PlayButton");
    ASSERT_TRUE(Shown("Canvas/LevelSelectionPanel"));
    // Counted after the level panel has opened, so that the difference belongs to the back key
    // alone.
    const int before = Announced();
    Press(KeyCode::Escape);
    EXPECT_TRUE(Shown("Canvas/MainPanel"));
    EXPECT_FALSE(Shown("Canvas/LevelSelectionPanel"));
    EXPECT_EQ(Announced(), before + 1) << "one interstitial opportunity";
    EXPECT_FALSE(engine->QuitRequested());

    Tap("Canvas/MainPanel/ExitButton");
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(FrontendTest, rate_us_stays_hidden_once_pressed) {
    Launch();
    Open("MainMenu");
    EXPECT_TRUE(Shown("Canvas/MainPanel/RateUsButton"));
    Tap("Canvas/MainPanel/RateUsButton");
    EXPECT_FALSE(Shown("Canvas/MainPanel/RateUsButton"));
    // The new engine can know of the press only through the store, so this shows that the choice
    // was saved.
    Launch();
    Open("MainMenu");
    Frame();
    EXPECT_FALSE(Shown("Canvas/MainPanel/RateUsButton"));
    EXPECT_EQ(AppContext::Of(*engine)->prefs().GetInt(level_progress::kRateUs), 1);
}

/// An opener on PATH that writes the arguments it got, one per line, after their count.
class OpenerTest : public FrontendTest {
  protected:
    // The order of these members matters: path is built from bin, and pathEnv takes its text from
    // path.
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path got = dir / "opened.txt";
    // The test's folder comes first, so its xdg-open is found before an installed one.
    std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ScopedEnv pathEnv{"PATH", path.c_str()};

    void SetUp() override {
        FrontendTest::SetUp();
        std::filesystem::create_directories(bin);
        // The script writes to a temporary name and then renames it, so whoever waits for the file
        // finds it complete. The count on the first line shows whether the link was split into
        // several arguments.
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << got.string() << ".tmp' && mv '"
            << got.string() << ".tmp' '" << got.string() << "'\n";
        // Without execute permission the script would not be run as the opener.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    // The opener is a separate process, so this waits up to 2 s (200 steps of 10 ms) for its file.
    // The file is removed after reading, or the next case would find this answer at once.
    std::string Opened() {
        for (int i = 0; i < 200 && !std::filesystem::exists(got); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = ReadFile(got);
        std::filesystem::remove(got);
        return text;
    }
};

TEST_F(OpenerTest, links_reach_the_opener_as_one_argument_and_other_schemes_are_refused) {
    Launch();
    Open("MainMenu");
    struct Case {
        const char* button;
        std::string* url;
        const char* value;
        bool opened;
    };
    // The first link's & and + must arrive unchanged. The second would create a file called x if a
    // shell expanded it, which is checked after the loop. The RateUsButton row can appear just
    // once, as that button hides when pressed.
    Case cases[] = {
        {"MoreGamesButton", &GC::More_Game_URL, "https://store.example/dev?id=Corvex+Games&page=2", true},
        {"MoreGamesButton", &GC::More_Game_URL, "https://store.example/$(touch x);y", false},
        {"PrivacyButton", &GC::Game_PrivacyPolicy_URL, "https://nightblade.example/privacy", true},
        {"MoreGamesButton", &GC::More_Game_URL, "file:///etc/passwd", false},
        {"PrivacyButton", &GC::Game_PrivacyPolicy_URL, "https://a.example/x y", false},
        {"RateUsButton", &GC::Rate_Us_URL, "market://details?id=com.corvex.nightblade", true},
    };
    // The links are static and the fixture does not reset them, so they are copied here and
    // restored at the end for later tests. The loop uses no fatal checks of its own, so the
    // restore is reached.
    const std::string saved[] = {GC::More_Game_URL, GC::Game_PrivacyPolicy_URL, GC::Rate_Us_URL};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        *c.url = c.value;
        LogCapture log;
        Tap(std::string("Canvas/MainPanel/") + c.button);
        if (c.opened) {
            // One argument, then the link exactly as it was set.
            EXPECT_EQ(Opened(), std::string("1\n") + c.value + "\n");
        } else {
            EXPECT_TRUE(log.Contains("Open URL refused"));
            // An opener started by mistake would need a moment to write its file, so checking at
            // once would prove little.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(std::filesystem::exists(got));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x")) << "no shell ran";
    GC::More_Game_URL = saved[0];
    GC::Game_PrivacyPolicy_URL = saved[1];
    GC::Rate_Us_URL = saved[2];
}

}  // namespace
}  // namespace nb::test
