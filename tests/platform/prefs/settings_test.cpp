/*
 * Checks how settings are merged and read: an override laid over defaults key by key, and typed
 * getters that take dotted paths and fall back to the caller's default. The tests capture the log
 * as well as the values, because a missing key or override must stay silent while a broken file,
 * missing defaults or a wrong type must be logged. Fallbacks are often chosen to differ from the
 * expected value, so that a lookup that failed cannot pass.
 */
#include "platform/prefs/settings.h"

#include <cstdlib>
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "temp_dir.h"

namespace nb {
namespace {

using nlohmann::json;
using test::TempDir;

// The environment variable wins over the path compiled in as NB_SOURCE_ASSETS. A variable that is
// set but empty still counts and gives an empty path.
std::filesystem::path AssetsDir() {
    const char* env = std::getenv("NB_ASSETS");
    return env ? std::filesystem::path(env) : std::filesystem::path(NB_SOURCE_ASSETS);
}

// Shared by file and in-memory tests. It has nesting two levels deep and an array, so both merge
// rules can be tried on it.
constexpr const char* kDefaults = R"({
  "audio": {"masterVolume": 1.0, "mute": false, "music": {"volume": 0.8, "track": "menu"}},
  "video": {"width": 1280, "height": 720},
  "open_url": {"allowedSchemes": ["https", "market"]}
})";

TEST(Settings, OverrideFileWinsKeyByKeyAndKeepsTheRestOfEachSection) {
    TempDir dir;
    test::WriteFile(dir / "defaults.json", kDefaults);
    test::WriteFile(dir / "override.json", R"({
      // the user's own file may carry comments
      "audio": {"mute": true, "music": {"volume": 0.2}},
      "video": {"fullscreen": true},
      "open_url": {"allowedSchemes": ["https"]}
    })");
    LogCapture log;
    Settings s(dir / "defaults.json", dir / "override.json");
    EXPECT_TRUE(s.GetBool("audio.mute"));
    EXPECT_EQ(s.GetFloat("audio.masterVolume"), 1.0f);  // sibling of an overridden key survives
    EXPECT_EQ(s.GetFloat("audio.music.volume"), 0.2f);  // two levels down
    EXPECT_EQ(s.GetString("audio.music.track"), "menu");
    EXPECT_EQ(s.GetInt("video.width"), 1280);
    EXPECT_TRUE(s.GetBool("video.fullscreen"));  // new key from the override
    EXPECT_EQ(s.GetStringList("open_url.allowedSchemes"),
              std::vector<std::string>{"https"});  // arrays replace
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Settings, JsonValuesMergeTheSameWayAsFiles) {
    // In nlohmann json a braced list whose elements are all pairs starting with a string becomes
    // an object, hence the doubled braces.
    Settings s(json::parse(kDefaults), json{{"audio", {{"music", {{"track", "battle"}}}}}});
    EXPECT_EQ(s.GetString("audio.music.track"), "battle");
    EXPECT_EQ(s.GetFloat("audio.music.volume"), 0.8f);
}

struct BrokenOverride {
    const char* name;
    const char* text;
};

class SettingsBrokenOverride : public ::testing::TestWithParam<BrokenOverride> {};

TEST_P(SettingsBrokenOverride, IsLoggedAndIgnoredWhileDefaultsStillApply) {
    TempDir dir;
    test::WriteFile(dir / "defaults.json", kDefaults);
    test::WriteFile(dir / "override.json", GetParam().text);
    LogCapture log;
    Settings s(dir / "defaults.json", dir / "override.json");
    EXPECT_EQ(s.GetInt("video.width"), 1280);
    // The defaults say false and the fallback is true, so false proves the defaults were read. In
    // the Truncated case it also proves that mute, readable before the cut, was not taken over.
    EXPECT_FALSE(s.GetBool("audio.mute", true));
    // Asserted, not expected, because the lines below index the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find((dir / "override.json").string()), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find("ignoring"), std::string::npos);
}

// The first four texts do not parse; the last two are valid JSON but not objects, so they have no
// keys to merge. Empty is a file that exists without content, which warns, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsBrokenOverride,
                         ::testing::Values(BrokenOverride{"Truncated", R"({"audio": {"mute": true)"},
                                           BrokenOverride{"TrailingGarbage", R"({"audio": {}} x)"},
                                           BrokenOverride{"Empty", ""},
                                           BrokenOverride{"BinaryBytes", "\x89PNG\r\n\x1a\n\xff\xfe"},
                                           BrokenOverride{"TopLevelArray", R"([{"audio": {"mute": true}}])"},
                                           BrokenOverride{"TopLevelString", R"("audio.mute")"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Settings, MissingOverrideIsSilentAndMissingDefaultsAreLogged) {
    TempDir dir;
    test::WriteFile(dir / "defaults.json", kDefaults);
    {
        LogCapture log;
        Settings s(dir / "defaults.json", dir / "no-such-override.json");
        EXPECT_EQ(s.GetInt("video.height"), 720);
        EXPECT_TRUE(log.Lines().empty());
    }
    LogCapture log;
    Settings s(dir / "no-such-defaults.json", dir / "no-such-override.json");
    EXPECT_EQ(s.GetInt("video.height", 480), 480);
    EXPECT_TRUE(log.Contains("no-such-defaults.json"));
}

// A JSON value that does not fit the getter. readsDefault calls that getter and returns true when
// it gave the caller's fallback.
struct WrongType {
    const char* name;
    const char* value;  // JSON
    std::function<bool(const Settings&)> readsDefault;
};

class SettingsWrongType : public ::testing::TestWithParam<WrongType> {};

TEST_P(SettingsWrongType, ReturnsTheDefaultAndLogsOncePerKey) {
    Settings s(json{{"section", {{"key", json::parse(GetParam().value)}}}});
    LogCapture log;
    // Three reads but one warning: settings may be read often, so a bad key must not fill the log.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(GetParam().readsDefault(s));
    EXPECT_EQ(log.Count("'section.key'"), 1);
    EXPECT_EQ(log.Lines().at(0).level, LogLevel::Warning);
}

// The numeric fallbacks differ from what a conversion might give: 1.5 cut to 1, true as 1 and
// 4294967296 (2^32) wrapped to 0 all differ from 7. 1e300 fits a double but not a float. For
// BoolFromInt both would be true, so there the required warning tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWrongType,
    ::testing::Values(
        WrongType{"IntFromString", R"("1280")",
                  [](const Settings& s) { return s.GetInt("section.key", 7) == 7; }},
        WrongType{"IntFromFraction", "1.5",
                  [](const Settings& s) { return s.GetInt("section.key", 7) == 7; }},
        WrongType{"IntOutOfRange", "4294967296",
                  [](const Settings& s) { return s.GetInt("section.key", 7) == 7; }},
        WrongType{"IntFromBool", "true", [](const Settings& s) { return s.GetInt("section.key", 7) == 7; }},
        WrongType{"FloatFromString", R"("0.5")",
                  [](const Settings& s) { return s.GetFloat("section.key", 2) == 2; }},
        WrongType{"FloatOutOfRange", "1e300",
                  [](const Settings& s) { return s.GetFloat("section.key", 2) == 2; }},
        WrongType{"BoolFromInt", "1", [](const Settings& s) { return s.GetBool("section.key", true); }},
        WrongType{"BoolFromString", R"("false")",
                  [](const Settings& s) { return s.GetBool("section.key", true); }},
        WrongType{"StringFromNumber", "5",
                  [](const Settings& s) { return s.GetString("section.key", "d") == "d"; }},
        WrongType{"StringFromObject", R"({"a": 1})",
                  [](const Settings& s) { return s.GetString("section.key", "d") == "d"; }},
        WrongType{"ListWithANumber", R"(["https", 3])",
                  [](const Settings& s) {
                      // One wrong element rejects the whole list; it is not filtered down to
                      // https.
                      return s.GetStringList("section.key", {"d"}) == std::vector<std::string>{"d"};
                  }},
        WrongType{"ListFromString", R"("https")",
                  [](const Settings& s) {
                      // A lone string is not promoted to a one-element list.
                      return s.GetStringList("section.key", {"d"}) == std::vector<std::string>{"d"};
                  }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Settings, DottedKeysWalkNestedObjectsOnly) {
    // x.y is one literal key with a dot in it, which no lookup can reach because paths are split
    // at dots.
    Settings s(json::parse(R"({"a": {"b": {"c": 3}, "n": 5}, "top": 1, "x.y": 9})"));
    LogCapture log;
    EXPECT_EQ(s.GetInt("a.b.c"), 3);
    EXPECT_EQ(s.GetInt("top"), 1);
    EXPECT_TRUE(s.Has("a.b"));
    // Missing or malformed paths read as the default, quietly: a missing key is not an error.
    EXPECT_EQ(s.GetInt("a.b.missing", -1), -1);
    EXPECT_EQ(s.GetInt("a.n.deeper", -1), -1);  // through a number
    // Empty segments are not skipped, so a..b.c does not find a.b.c.
    EXPECT_EQ(s.GetInt("a..b.c", -1), -1);
    EXPECT_EQ(s.GetInt(".a.b.c", -1), -1);
    EXPECT_EQ(s.GetInt("a.b.c.", -1), -1);
    EXPECT_EQ(s.GetInt("", -1), -1);
    EXPECT_EQ(s.GetInt("x.y", -1), -1);  // a dot always means nesting
    EXPECT_FALSE(s.Has("missing"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Settings, DefaultOverridePathFollowsXdgConfigHomeAndFallsBackToHome) {
    test::ScopedEnv home("HOME", "/home/ninja");
    {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(Settings::DefaultOverridePath(), "/cfg/nightblade/settings.json");
    }
    // The cast is needed because a braced list deduces one element type, and a bare nullptr would
    // conflict with the string literals.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "cfg/relative"}) {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(Settings::DefaultOverridePath(), "/home/ninja/.config/nightblade/settings.json");
    }
}

TEST(Settings, ShippedSettingsFileHoldsWellFormedValues) {
    TempDir dir;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());  // no user override in the way
    LogCapture log;
    const Settings s = Settings::FromAssets(AssetsDir());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(std::regex_match(s.GetString("ads.netBGameId"), std::regex("[0-9]{7}")));
    EXPECT_TRUE(std::regex_match(s.GetString("ads.NetA_appKey"), std::regex("[0-9a-f]{8}")));
    // A missing key would read as -1 and fail both this check and the next, which still allows a
    // delay of zero.
    EXPECT_GT(s.GetFloat("ads.fillRate", -1), 0.0f);
    EXPECT_GE(s.GetFloat("ads.readyDelay", -1), 0.0f);
    EXPECT_TRUE(std::regex_match(s.GetString("links.More_Game_URL"),
                                 std::regex(R"(https://[a-z.]+\.example/store/apps/developer\?id=.+)")));
    EXPECT_TRUE(s.GetString("links.Game_PrivacyPolicy_URL").starts_with("https://"));
    EXPECT_TRUE(std::regex_match(s.GetString("links.Game_Package_Name"), std::regex(R"([a-z]+(\.[a-z]+)+)")));
    EXPECT_EQ(s.GetStringList("open_url.allowedSchemes"), (std::vector<std::string>{"https", "market"}));
    EXPECT_EQ(s.GetFloat("audio.masterVolume", -1), 1.0f);
    // The fallback is the opposite of the expected value, so a missing key fails.
    EXPECT_FALSE(s.GetBool("audio.mute", true));
    EXPECT_EQ(s.GetInt("video.width"), 1280);
    EXPECT_EQ(s.GetInt("video.height"), 720);
    EXPECT_TRUE(s.GetBool("video.vsync"));
    EXPECT_FALSE(s.GetBool("video.fullscreen", true));
    EXPECT_TRUE(log.Lines().empty());  // every value had the type its reader expects
}

}  // namespace
}  // namespace nb
