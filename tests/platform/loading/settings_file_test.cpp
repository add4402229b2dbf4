// The player's settings file as the settings panel writes it, and the ads settings as the ads
// read them: a file the game accepts at start-up is never taken for a damaged one by a writer,
// absurd nesting is refused by every reader alike, and numbers past any sane range are clamped
// before they reach a cast.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_access.h"
#include "frontend/user_settings.h"
#include "platform/core/log.h"
#include "platform/kits/ads/ad_network_config.h"
#include "platform/kits/ads/house_ad_card.h"
#include "platform/kits/touch/touch_controls.h"
#include "platform/prefs/settings.h"
#include "platform/ui/text.h"

using namespace nb;

namespace {

// Binary mode keeps the bytes unchanged, so a comparison with the text written is exact. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SettingsFile : ::testing::Test {
    std::filesystem::path dir = test::SharedBench().scratch() / "settings-file";
    std::filesystem::path file = dir / "settings.json";
    // The directory sits in the shared bench's scratch space, so it is emptied before each test. A
    // ".broken" file left by the nesting test would otherwise fail the check that none exists.
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
};

}  // namespace

TEST_F(SettingsFile, a_hand_edited_file_with_comments_is_kept_by_every_writer) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the first reader opens it.
    std::ofstream(file)
        << "// mine\n{\"audio\": {\"mute\": true /* quiet nights */}, \"video\": {\"width\": 1600}}\n";
    Engine& engine = test::SharedBench().engine();
    TouchControls& kit = TouchControls::Of(engine);
    // The engine and its touch controls are shared with other tests. The bindings are kept here
    // and put back once the file has been saved.
    const ControlBindings before = kit.bindings();
    LogCapture log;
    EXPECT_TRUE(kit.LoadUserBindings(file));
    // Each writer has to parse what is already there: this one meets the hand-written comments,
    // and SaveUserBindings below meets this one's result.
    ASSERT_TRUE(user_settings::Write(file, {"audio", "musicVolume"}, 0.5f));
    EXPECT_TRUE(kit.SaveUserBindings(file));
    kit.SetBindings(before);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".broken")) << ReadAll(file);
    EXPECT_FALSE(log.Contains("damaged")) << ReadAll(file);
    const Settings s({}, file);
    EXPECT_TRUE(s.GetBool("audio.mute"));
    // Neither writer was asked to change the width or the mute flag, so both must come through the
    // two rewrites.
    EXPECT_EQ(s.GetInt("video.width"), 1600);
    EXPECT_FLOAT_EQ(s.GetFloat("audio.musicVolume"), 0.5f);
    EXPECT_TRUE(s.Json().contains("controls"));
}

TEST_F(SettingsFile, nesting_far_past_any_real_file_is_refused_alike_by_readers_and_writers) {
    // 100000 objects inside one another, about 600 KB of text, against a limit of 128 levels.
    const std::string deep = test::Repeat("{\"a\":", 100000) + "1" + test::Repeat("}", 100000);
    Engine& engine = test::SharedBench().engine();
    TouchControls& kit = TouchControls::Of(engine);
    std::ofstream(file) << deep;
    {
        // This capture ends with the block, and the one below starts empty, so Write has to log
        // the refusal itself.
        LogCapture log;
        EXPECT_FALSE(kit.LoadUserBindings(file));
        EXPECT_FALSE(kit.SaveUserBindings(file));
        EXPECT_TRUE(log.Contains("nested deeper than 128 levels"));
        EXPECT_EQ(ReadAll(file), deep) << "a file the bindings cannot read is left as it is";
    }
    LogCapture log;
    // Unlike the bindings, this writer does not give up on a file it cannot read: it moves the
    // file to ".broken" and starts a new one holding the value.
    ASSERT_TRUE(user_settings::Write(file, {"audio", "musicVolume"}, 0.25f));
    EXPECT_TRUE(log.Contains("nested deeper than 128 levels"));
    EXPECT_EQ(ReadAll(file.string() + ".broken"), deep) << "the player's file is kept aside";
    EXPECT_FLOAT_EQ(Settings({}, file).GetFloat("audio.musicVolume"), 0.25f);
}

TEST(AdsSettings, rates_and_times_past_range_are_clamped_and_the_card_counts_down_sanely) {
    // 1e30 and 3e38 still fit a float, whose limit is about 3.4e38, but 1e39 and -1e300 do not.
    // The fills end at 1 and 0, both times at 600, and the 0.5 in range is unchanged.
    const Settings settings(nlohmann::json::parse(R"({"ads": {
        "cardSeconds": 1e30, "readyDelay": 3e38,
        "networkB": {"placementFill": {"video": 1e39, "banner": -1e300, "half": 0.5}}}})"));
    const AdNetworkConfig b = AdNetworkConfig::FromSettings(settings, "networkB");
    EXPECT_EQ(b.FillFor("video"), 1.0f);
    EXPECT_EQ(b.FillFor("banner"), 0.0f);
    EXPECT_EQ(b.FillFor("half"), 0.5f);
    EXPECT_EQ(b.cardSeconds, 600.0f);
    EXPECT_EQ(b.readyDelay, 600.0f);

    // A card told to play far longer than an int counts, as a caller may still ask.
    Engine& engine = test::SharedBench().engine();
    Scene staging(engine, "ads", Scene::Kind::Staging);
    GameObject* parent = staging.CreateObject("Ads");
    // The duration goes straight to Create, past the 600 s clamp of the settings, so the card
    // needs a limit of its own before it counts in whole seconds.
    HouseAdCard* card =
        HouseAdCard::Create(*parent, {.network = "networkB", .title = "t", .body = "b"}, 3e38f, {});
    ASSERT_NE(card, nullptr);
    Transform* countdown = card->transform().Find("Panel/Countdown");
    ASSERT_NE(countdown, nullptr);
    // No frame has run yet, so the text must already be right when the card is created.
    EXPECT_EQ(countdown->gameObject().GetComponent<Text>()->text, "Closes in 1000000 s");
}
