// The settings panel from the main menu and the pause dialog, driven by touches and keys.
#include <nlohmann/json.hpp>

#include "audio/sound_manager.h"
#include "frontend/frontend_fixture.h"
#include "frontend/settings_panel.h"
#include "platform/kits/touch/touch_controls.h"
#include "player/hero_controls.h"

namespace nb::test {
namespace {

class SettingsTest : public FrontendTest {
  protected:
    static constexpr const char* kPanel = "SettingsCanvas/SettingsPanel";

    void OpenPanel() {
        Open("MainMenu");
        Tap("Canvas/MainPanel/SettingsButton");
        ASSERT_TRUE(Shown(kPanel));
    }
    // Gives the full path of something in the panel's window, so the tests name only the part that
    // differs.
    std::string Path(std::string_view rest) const {
        return std::string(kPanel) + "/Window/" + std::string(rest);
    }
    // Relies on the naming of the rows: "Subtitles" becomes SubtitlesRow/Subtitles/Value, whose
    // text reads On or Off.
    std::string Label(std::string_view toggle) {
        return Find(Path(std::string(toggle) + "Row/" + std::string(toggle) + "/Value"))
            ->GetComponent<Text>()
            ->text;
    }
    /// A finger taps a slider at a fraction of its length.
    void SetSlider(std::string_view name, float fraction) {
        // One frame runs first, so the corners are read from an up-to-date layout.
        Frame();
        const auto c = Find(Path(std::string(name) + "Row/" + std::string(name)))
                           ->GetComponent<RectTransform>()
                           ->ScreenCorners();
        // Corners 0 and 2 are opposite each other: the tap moves from the first towards the second
        // by `fraction` in x and stays halfway between them in y.
        TapAt({c[0].x + (c[2].x - c[0].x) * fraction, (c[0].y + c[2].y) * 0.5f});
    }
    // Parsing runs with exceptions off, so a broken file gives a discarded value that fails
    // `is_object` instead of throwing.
    nlohmann::json File() { return nlohmann::json::parse(ReadFile(UserSettings()), nullptr, false); }
    // Builds a new control source for each call, so the result reflects the bindings in force at
    // that moment.
    HeroControls Controls() {
        HeroControls out;
        TouchControlSource(*engine, nullptr, nullptr).Fill(out, kDt);
        return out;
    }
    /// Whether holding `k` holds the jump of the control struct.
    bool Jumps(KeyCode k) {
        // The key is held for one frame, read, then released for another, so nothing stays pressed
        // for the next call.
        Key(k, true);
        Frame();
        const bool held = Controls().jump.held;
        Key(k, false);
        Frame();
        return held;
    }
};

TEST_F(SettingsTest, a_changed_binding_drives_the_control_struct_and_survives_a_restart) {
    Launch();
    OpenPanel();
    ASSERT_TRUE(Jumps(KeyCode::Space));
    ASSERT_FALSE(Jumps(KeyCode::K));

    // The tap puts the button into a waiting state, and the next key pressed becomes the binding.
    // It replaces the old key rather than joining it, which is why Space must stop working.
    Tap(Path("Bindings/Bind_Jump"));
    EXPECT_EQ(Find(Path("Bindings/Bind_Jump/Key"))->GetComponent<Text>()->text, "press...");
    Press(KeyCode::K);
    EXPECT_EQ(Find(Path("Bindings/Bind_Jump/Key"))->GetComponent<Text>()->text, "K");
    EXPECT_TRUE(Jumps(KeyCode::K));
    EXPECT_FALSE(Jumps(KeyCode::Space));

    // Escape while waiting keeps the binding and leaves the panel open.
    Tap(Path("Bindings/Bind_Punch"));
    // A copy of the keys, so the comparison after Escape is with the earlier binding and not with
    // the live one.
    const auto punch = TouchControls::Of(*engine).bindings().buttons.at("Punch").keys;
    Press(KeyCode::Escape);
    EXPECT_EQ(TouchControls::Of(*engine).bindings().buttons.at("Punch").keys, punch);
    EXPECT_TRUE(Shown(kPanel));
    // The first Escape was used up by the waiting button; only this second one reaches the panel.
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(kPanel)) << "back closes the panel";
    EXPECT_TRUE(Shown("Canvas/MainPanel"));
    EXPECT_FALSE(engine->QuitRequested()) << "the back that closed the panel does not also quit";

    // A second launch stands for a restart: K can work now only if the binding was written to disk
    // and read back.
    Launch();
    Open("MainMenu");
    EXPECT_TRUE(Jumps(KeyCode::K)) << "the binding came back from the user's settings file";
    EXPECT_FALSE(Jumps(KeyCode::Space));
}

TEST_F(SettingsTest, volumes_and_toggles_apply_at_once_and_come_back_after_a_restart) {
    Launch();
    OpenPanel();
    EXPECT_EQ(Label("Subtitles"), "On") << "subtitles default to on";
    EXPECT_EQ(Label("InvertLook"), "Off");
    EXPECT_EQ(Label("FullScreen"), "Off");

    SetSlider("MusicVolume", 0.25f);
    SetSlider("EffectsVolume", 0.5f);
    SoundManager& sound = SoundManager::Instance();
    // The tolerance allows for a tap that lands slightly off the exact fraction.
    EXPECT_NEAR(sound.musicVolume, 0.25f, 0.03f);
    EXPECT_NEAR(sound.effectsVolume, 0.5f, 0.03f);
    EXPECT_NEAR(sound.MusicAudioSource->volume, 0.25f, 0.03f) << "the menu music follows at once";
    SetSlider("LookSensitivity", 0.98f);
    // This slider does not map its length one to one: 0.98 of it gives about 0.49.
    EXPECT_NEAR(TouchControls::Of(*engine).bindings().mouseSensitivity, 0.49f, 0.02f);

    Tap(Path("SubtitlesRow/Subtitles"));
    Tap(Path("InvertLookRow/InvertLook"));
    Tap(Path("FullScreenRow/FullScreen"));
    EXPECT_EQ(Label("Subtitles"), "Off");
    EXPECT_EQ(Label("InvertLook"), "On");
    EXPECT_EQ(Label("FullScreen"), "On");
    EXPECT_TRUE(TouchControls::Of(*engine).bindings().invertLook);

    const nlohmann::json f = File();
    // Must hold before the lookups below, because reading a key from a constant JSON value that is
    // not an object is an error.
    ASSERT_TRUE(f.is_object());
    EXPECT_NEAR(f["audio"]["musicVolume"].get<float>(), 0.25f, 0.03f);
    EXPECT_EQ(f["subtitles"], false);
    EXPECT_EQ(f["video"]["fullscreen"], true);
    EXPECT_EQ(f["controls"]["look"]["invertLook"], true);

    Launch();
    // The sound manager is a singleton in the same process, so the file checks above are what show
    // that the volume was saved.
    EXPECT_NEAR(SoundManager::Instance().musicVolume, 0.25f, 0.03f);
    EXPECT_TRUE(TouchControls::Of(*engine).bindings().invertLook);
    EXPECT_NEAR(TouchControls::Of(*engine).bindings().mouseSensitivity, 0.49f, 0.02f);
    OpenPanel();
    EXPECT_EQ(Label("Subtitles"), "Off");
    EXPECT_EQ(Label("InvertLook"), "On");
}

TEST_F(SettingsTest, a_damaged_settings_file_gives_defaults_and_is_kept_until_the_player_changes_one) {
    // The folder may not exist before the first launch, and the file has to be in place before the
    // engine starts and reads it.
    std::filesystem::create_directories(UserSettings().parent_path());
    // The text breaks off after a readable volume of 0.2. The volume is expected to be 1.0 below,
    // so nothing is salvaged from a file that does not parse as a whole.
    const std::string damaged = "{\"audio\": {\"musicVolume\": 0.2,";
    WriteFile(UserSettings(), damaged);
    LogCapture log;
    Launch();
    OpenPanel();
    Run(0.5f);
    EXPECT_EQ(ReadFile(UserSettings()), damaged) << "not overwritten by merely running";
    EXPECT_EQ(Label("Subtitles"), "On");
    EXPECT_NEAR(SoundManager::Instance().musicVolume, 1.0f, 1e-4f);

    // The first change by the player is what triggers a save; the old text moves to a `.broken`
    // file beside it, and the new file is valid JSON again.
    Tap(Path("SubtitlesRow/Subtitles"));
    EXPECT_EQ(ReadFile(UserSettings().string() + ".broken"), damaged) << "the damaged file is kept aside";
    EXPECT_EQ(File()["subtitles"], false);
    EXPECT_TRUE(log.Contains(".broken"));
}

TEST_F(SettingsTest, the_pause_dialog_opens_the_same_panel_and_back_closes_it_before_resuming) {
    Launch();
    AppOptions o;
    o.level = 0;
    // Besides naming the scene to open, this call takes the options with the chosen level, so it
    // comes before the scene is opened.
    ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
    Open("GamePlay");
    Run(0.3f);
    Tap("HUD/ControlsLayer/PauseButton");
    Tap("HUD/DialogLayer/PauseDialog/SettingsButton");
    // A string rather than a C pointer, so that the paths below can be joined with `+`.
    const std::string panel = kPanel;
    ASSERT_TRUE(Shown(panel));
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(panel)) << "back closes the panel first";
    // Still paused, so the panel used up the Escape and the dialog beneath it did not resume the
    // game.
    EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::LevelPaused);
    Tap("HUD/DialogLayer/PauseDialog/SettingsButton");
    ASSERT_TRUE(Shown(panel));
    Tap(panel + "/Window/InvertLookRow/InvertLook");
    EXPECT_TRUE(TouchControls::Of(*engine).bindings().invertLook);
    Tap(panel + "/Window/CloseButton");
    EXPECT_FALSE(Shown(panel));
    // With the panel closed by its button, Escape now reaches the pause dialog and resumes play.
    Press(KeyCode::Escape);
    EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
}

}  // namespace
}  // namespace nb::test
