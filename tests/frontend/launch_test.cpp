// From start-up to a level and back: the splash plays the real logo video, the menu shows the
// stored progress, a level starts through "Loading", and the HUD's way home picks the panel.
#include "frontend/game_splash.h"
#include "frontend_fixture.h"
#include "level/hud.h"

namespace nb::test {
namespace {

using GC = GameConstants;

// Follows the game from the splash through the menu and "Loading" into a level and back, with
// touches, keys and frames, and checks which scene and panel come up. The scenes pass requests to
// one another through the GC globals: the level and scene to open, and whether the menu should
// show level selection. Launch clears these and builds a new engine, so a test sets the store
// before it and the globals after it. SplashVideo gives null when the video object or its screen
// is missing, and what it returns belongs to the splash scene.
const VideoPlayer* SplashVideo(Engine& engine) {
    GameObject* s = engine.Find("Canvas/Video");
    auto* screen = s ? s->GetComponent<VideoScreen>() : nullptr;
    return screen ? screen->player() : nullptr;
}

TEST_F(FrontendTest, launch_plays_the_splash_then_the_menu_then_level_3_through_loading) {
    PrepareStore(4);
    Launch();
    AppOptions o;
    EXPECT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "") << "no --level: the start scene";
    Open(GameHooksForNightblade().startScene);
    EXPECT_EQ(SceneName(), "Splash");
    ASSERT_NE(AdsManager::Instance(), nullptr) << "the ads manager exists before Loading first opens";

    // One second is enough to decode more than ten frames, yet well short of the end of the 3 s
    // logo.
    Run(1.0f);
    const VideoPlayer* video = SplashVideo(*engine);
    ASSERT_NE(video, nullptr);
    EXPECT_GT(video->framesDecoded(), 10) << "frames of the real video";
    EXPECT_FALSE(video->finished());
    EXPECT_EQ(SceneName(), "Splash");

    // The touch is fed in two halves, because the cancelled flag has to be read while the splash
    // still holds its video. A whole tap runs another frame, which may already have changed the
    // scene.
    Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchDown, 3, {640, 360}));
    Frame();
    EXPECT_TRUE(video->cancelled());
    Input::Of(*engine).Feed(InputEvent::Touch(InputEvent::Type::TouchUp, 3, {640, 360}));
    // About two seconds of the logo remain, so arriving within half a second can only come from
    // the touch.
    ASSERT_TRUE(ArriveIn("MainMenu", 0.5f)) << "a touch skips the video";

    EXPECT_EQ(GC::unlockedLevel, 4);
    EXPECT_EQ(GC::currentLevel, 4);
    // With 4 stored, indices 0 to 4 are open and 5 to 8 are locked.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Locked(i), i > 4) << "level index " << i;
    EXPECT_TRUE(Shown("Canvas/MainPanel"));
    EXPECT_FALSE(Shown("Canvas/LevelSelectionPanel"));

    Tap("Canvas/MainPanel/PlayButton");
    EXPECT_TRUE(Shown("Canvas/LevelSelectionPanel"));
    const int before = Announced();
    // Button names count from one and level indices from zero, so Level4 is index 3.
    Tap("Canvas/LevelSelectionPanel/Levels/Level4");
    EXPECT_EQ(GC::currentLevel, 3);
    EXPECT_EQ(GC::currentScene, "GamePlay");
    // Waited for separately, because going straight to GamePlay would also satisfy the next line.
    ASSERT_TRUE(RunUntil([&] { return SceneName() == "Loading"; }, 0.5f));
    ASSERT_TRUE(ArriveIn("GamePlay"));
    EXPECT_EQ(GC::currentLevel, 3);
    EXPECT_EQ(Announced(), before + 1);

    // Home from the failed level asks for the level-selection panel.
    ASSERT_TRUE(RequestLevelState(GC::GameState::LevelFailed));
    ASSERT_TRUE(RunUntil([&] { return Shown("HUD/DialogLayer/LevelFailedDialog/HomeButton"); }, 3));
    // An ad card over the dialog could take the tap meant for the home button.
    CloseAdCards();
    Tap("HUD/DialogLayer/LevelFailedDialog/HomeButton");
    ASSERT_TRUE(ArriveIn("MainMenu"));
    EXPECT_TRUE(Shown("Canvas/LevelSelectionPanel"));
    EXPECT_FALSE(Shown("Canvas/MainPanel"));
    EXPECT_FALSE(GC::isLevelSelectionMenu) << "the request is used once";
}

TEST_F(FrontendTest, a_return_that_is_not_home_opens_the_main_panel_and_keeps_the_runs_progress) {
    PrepareStore(2);
    Launch();
    Open("MainMenu");
    EXPECT_EQ(GC::unlockedLevel, 2);
    // The level flow raised the unlock during the run; the store is not read again.
    GC::unlockedLevel = 5;
    // The store now says 1 and the running game 5, so the checks below tell which of the two the
    // menu used: index 5 is open and 6 locked.
    PrepareStore(1);
    Open("MainMenu");
    EXPECT_TRUE(Shown("Canvas/MainPanel"));
    EXPECT_FALSE(Shown("Canvas/LevelSelectionPanel"));
    EXPECT_EQ(GC::unlockedLevel, 5);
    EXPECT_FALSE(Locked(5));
    EXPECT_TRUE(Locked(6));
}

TEST_F(FrontendTest, the_splash_moves_on_without_its_video_and_a_key_skips_it) {
    struct Case {
        const char* what;
        const char* video;
        bool pressKey;
    };
    const Case cases[] = {
        {"missing video", "Nowhere.mp4", false},
        {"no video", "", false},
        {"a key", "Corvex.mp4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a message from an earlier case cannot satisfy this
        // one.
        LogCapture log;
        Launch();
        ASSERT_TRUE(engine->LoadSceneNow("Splash"));
        auto* splash = Find("Splash")->GetComponent<GameSplash>();
        ASSERT_NE(splash, nullptr);
        // Start has not run yet: the field is read on the first frame.
        splash->videoName = c.video;
        Frame();
        if (c.pressKey) {
            // The video is still playing after half a second, which leaves the key as the reason
            // for moving on.
            Run(0.5f);
            EXPECT_EQ(SceneName(), "Splash");
            Press(KeyCode::Space);
        }
        EXPECT_TRUE(ArriveIn("MainMenu", 0.3f));
        // Made a std::string because == on two char pointers would compare addresses, not text.
        if (std::string(c.video) == "Nowhere.mp4") {
            EXPECT_TRUE(log.Contains("Nowhere.mp4"));
        }
    }
}

TEST_F(FrontendTest, the_splash_video_plays_to_its_end_on_its_own) {
    Launch();
    Open("Splash");
    // Still on the splash at 2.5 s and in the menu by about 4 s, which brackets the 3 s video
    // without relying on an exact frame.
    Run(2.5f);
    EXPECT_EQ(SceneName(), "Splash");
    EXPECT_TRUE(ArriveIn("MainMenu", 1.5f)) << "the 3 s logo ends and the menu opens";
}

TEST_F(FrontendTest, loading_blinks_its_indicator_and_opens_the_scene_asked_for) {
    for (const std::string target : {"GamePlay", "MainMenu"}) {
        SCOPED_TRACE(target);
        Launch();
        // These have to follow Launch, which resets both globals.
        GC::isGamePlayVisited = true;
        GC::currentScene = target;
        ASSERT_TRUE(engine->LoadSceneNow("Loading"));
        // A weak handle: the indicator goes with its scene once the load completes.
        Ref<GameObject> indicator(Find("Canvas/LoadingIndicator"));
        ASSERT_TRUE(indicator);
        const bool first = indicator->activeSelf();
        Frame();
        ASSERT_TRUE(indicator) << "the target scene replaces Loading on a later frame";
        EXPECT_NE(indicator->activeSelf(), first) << "the indicator flips while the load runs";
        // The engine is new for each target, so this one announcement belongs to this load.
        EXPECT_EQ(Announced(), 1);
        EXPECT_TRUE(ArriveIn(target));
    }
}

}  // namespace
}  // namespace nb::test
