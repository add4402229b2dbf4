// Desktop bindings as the player may change them: the shipped ones give no input two jobs, a
// rebind at run time takes its keys from their old buttons, and changes persist in the
// user's settings file without touching what else it holds.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/prefs/temp_dir.h"

namespace nb {
namespace {

// Reads in binary so that a comparison with the written text is byte for byte. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ControlBindings, the_built_in_and_shipped_bindings_give_no_input_two_jobs_and_agree) {
    EXPECT_EQ(ControlBindings::Defaults().Conflicts(), std::vector<std::string>{});
    // Read from the source assets, so it is the file in the repository that is compared with the
    // built-in defaults.
    const auto shipped =
        nlohmann::json::parse(ReadAll(std::filesystem::path(NB_SOURCE_ASSETS) / "controls.json"));
    std::string error;
    const auto file = ControlBindings::FromJson(shipped, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Conflicts(), std::vector<std::string>{});
    // Both sides are compared as ToJson output, so the layout and key order of the shipped file
    // make no difference.
    EXPECT_EQ(file->ToJson(), ControlBindings::Defaults().ToJson())
        << "controls.json and the defaults differ";
    // What ToJson writes, FromJson reads back unchanged.
    const auto again = ControlBindings::FromJson(file->ToJson(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->ToJson(), file->ToJson());
}

TEST(ControlBindings, a_rebind_takes_its_inputs_from_the_buttons_that_had_them) {
    ControlBindings b = ControlBindings::Defaults();
    // The three lists are keys, mouse buttons and gamepad buttons. F1 comes from FirstPerson and B
    // from Kick, and only those inputs are taken away: Kick keeps its Alpha2 key.
    b.Rebind("Punch", {{KeyCode::F1, KeyCode::Alpha1}, {0}, {GamepadButton::B}});
    EXPECT_EQ(b.Conflicts(), std::vector<std::string>{});
    EXPECT_TRUE(b.buttons["FirstPerson"].keys.empty()) << "F1 left the camera mode";
    EXPECT_TRUE(b.buttons["Kick"].padButtons.empty()) << "pad B left the kick";
    EXPECT_EQ(b.buttons["Kick"].keys, std::vector<KeyCode>{KeyCode::Alpha2});
}

// Points the user's configuration directory at a temporary one. The members depend on each other
// in this order, and tests create their Engine in the body, after the variable is set.
class UserBindings : public ::testing::Test {
  protected:
    test::TempDir dir;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};
    std::filesystem::path settings = dir.Path() / "nightblade" / "settings.json";
};

TEST_F(UserBindings, a_rebind_at_run_time_drives_the_button_and_persists_beside_other_settings) {
    // Stops the test before anything is written if the settings path does not lead into the
    // temporary directory.
    ASSERT_EQ(TouchControls::UserSettingsFile(), settings);
    std::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"audio": {"masterVolume": 0.4}})";
    {
        // The inner scope ends this engine before the second one starts, which stands for quitting
        // and running the game again.
        Engine engine;
        Input& input = Input::Of(engine);
        TouchControls& kit = TouchControls::Of(engine);
        // The empty lists leave Jump without mouse or gamepad input, so J is its only trigger.
        kit.Rebind("Jump", {{KeyCode::J}, {}, {}});
        input.Feed(InputEvent::Key(KeyCode::J, true));
        engine.Frame(1.0f / 60);
        EXPECT_TRUE(kit.GetButtonDown("Jump"));
        // J goes up and Space goes down in the same frame, so a button still held here could only
        // come from the old binding.
        input.Feed(InputEvent::Key(KeyCode::J, false));
        input.Feed(InputEvent::Key(KeyCode::Space, true));
        engine.Frame(1.0f / 60);
        EXPECT_FALSE(kit.GetButton("Jump")) << "space no longer jumps";
        ASSERT_TRUE(kit.SaveUserBindings(settings));
    }
    const auto saved = nlohmann::json::parse(ReadAll(settings));
    EXPECT_EQ(saved["audio"]["masterVolume"], 0.4) << "the rest of the file is kept";
    EXPECT_EQ(saved["controls"]["buttons"]["Jump"]["keys"], nlohmann::json::array({"j"}));

    // A new run starts with the player's binding.
    Engine engine;
    // No load is called here: a new engine picks up the user's file by itself. Punch was not
    // rebound and still has its default key.
    TouchControls& kit = TouchControls::Of(engine);
    EXPECT_EQ(kit.bindings().buttons.at("Jump").keys, std::vector<KeyCode>{KeyCode::J});
    EXPECT_EQ(kit.bindings().buttons.at("Punch").keys, std::vector<KeyCode>{KeyCode::Alpha1});
}

TEST_F(UserBindings, a_broken_settings_file_is_neither_used_nor_overwritten) {
    std::filesystem::create_directories(settings.parent_path());
    // The text breaks off after "controls":, so the whole file fails to parse although its audio
    // part is well formed.
    const std::string broken = R"({"audio": {"masterVolume": 0.4}, "controls": )";
    std::ofstream(settings) << broken;
    // Capturing starts before the engine exists because the settings are read while the engine and
    // its controls are set up.
    LogCapture log;
    Engine engine;
    TouchControls& kit = TouchControls::Of(engine);
    EXPECT_TRUE(log.Contains("settings.json"));
    EXPECT_EQ(kit.bindings().ToJson(), ControlBindings::Defaults().ToJson());
    // Saving has to keep the file's other settings, which cannot be done when they cannot be
    // parsed, so it refuses and leaves the bytes as they were.
    EXPECT_FALSE(kit.SaveUserBindings(settings));
    EXPECT_EQ(ReadAll(settings), broken);

    // An unknown key in the user's controls: logged, the bindings stay.
    std::ofstream(settings) << R"({"controls": {"buttons": {"Jump": {"keys": ["warp"]}}}})";
    log.Clear();
    // This file does parse, but "warp" names no key, so the load fails as a whole and Jump stays
    // on Space.
    EXPECT_FALSE(kit.LoadUserBindings(settings));
    EXPECT_TRUE(log.Contains("warp"));
    EXPECT_EQ(kit.bindings().buttons.at("Jump").keys, std::vector<KeyCode>{KeyCode::Space});
}

}  // namespace
}  // namespace nb
