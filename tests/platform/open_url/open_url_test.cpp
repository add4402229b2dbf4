#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/open_url.h"
#include "platform/core/log.h"
#include "platform/prefs/settings.h"
#include "platform/prefs/temp_dir.h"

using namespace nb;

namespace {

const std::vector<std::string> kAllowed{"https", "mailto"};

/// What the stand-in opener wrote: its arguments, or nothing if it never ran.
std::vector<std::string> WaitForRecord(const std::filesystem::path& file) {
    // The opener is a process of its own, so its file may appear after OpenUrl has returned. Waits
    // up to 500 times 10 ms, five seconds; if nothing comes, the stream fails to open and the list
    // is empty.
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct OpenUrlTest : ::testing::Test {
    test::TempDir temp;
    std::filesystem::path record = temp.Path() / "record.txt";
    OpenUrlTest() {
        setenv("NB_OPENER_RECORD", record.c_str(), 1);
        // In the same directory as the record, so that the final rename stays within one file
        // system.
        setenv("NB_OPENER_RECORD_TMP", (temp.Path() / "record.tmp").c_str(), 1);
    }
    ~OpenUrlTest() override {
        unsetenv("NB_OPENER_RECORD");
        unsetenv("NB_OPENER_RECORD_TMP");
        // Set by one test only, but cleared here so that it goes even when an assertion ends that
        // test early.
        unsetenv("NB_URL_OPENER");
    }
};

}  // namespace

TEST_F(OpenUrlTest, an_allowed_url_reaches_the_opener_as_its_one_argument) {
    // Characters a shell would split or expand on, none of which may be refused here.
    const std::string url = "https://store.example/store/apps/developer?id=Corvex+Games&hl=en#top";
    LogCapture log;
    ASSERT_EQ(OpenUrl(url, kAllowed, NB_URL_OPENER_STANDIN), OpenUrlResult::Opened);
    // The first line is the argument count, so "1" shows that the URL was not split.
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{"1", url}));
    EXPECT_TRUE(log.Contains("Open URL: https://store.example/"));
}

TEST_F(OpenUrlTest, the_opener_comes_from_settings_or_the_environment) {
    const Settings settings(
        nlohmann::json{{"open_url", {{"allowedSchemes", {"https"}}, {"opener", NB_URL_OPENER_STANDIN}}}});
    ASSERT_EQ(OpenUrl("https://a.example/x", settings), OpenUrlResult::Opened);
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{"1", "https://a.example/x"}));

    // Otherwise the next wait would return at once with the record of the first call.
    std::filesystem::remove(record);
    const Settings missing(
        nlohmann::json{{"open_url", {{"opener", (temp.Path() / "no-such-opener").string()}}}});
    LogCapture log;
    // Failed, not Refused: these settings list no schemes, yet https gets past the check and it is
    // the launch that fails.
    EXPECT_EQ(OpenUrl("https://a.example/y", missing), OpenUrlResult::Failed);
    EXPECT_TRUE(log.Contains("Open URL failed"));
    // The settings still name the opener that doesn't exist, so success here shows that the
    // environment takes precedence.
    setenv("NB_URL_OPENER", NB_URL_OPENER_STANDIN, 1);
    ASSERT_EQ(OpenUrl("https://a.example/z", missing), OpenUrlResult::Opened);
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{"1", "https://a.example/z"}));
}

TEST_F(OpenUrlTest, other_schemes_and_shell_or_control_characters_are_refused_and_logged) {
    // Covers schemes off the list, blanks and shell characters, control characters, a missing
    // scheme or empty rest, and a leading dash, which a program could read as an option.
    const char* refused[] = {
        "http://store.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "market://details?id=x",
        "https://a.example/ ; rm -rf",
        "https://a.example/$(id)",
        "https://a.example/`id`",
        "https://a.example/a|b",
        "https://a.example/a;b",
        "https://a.example/a\nFAKE LOG",
        "https://a.example/\x1b[2J",
        "https://a.example/'x'",
        "https:",
        "no-scheme",
        "-https://a.example/",
        "https://a.example/a>b",
    };
    for (const char* url : refused) {
        // A new capture for each URL, so the count of 1 belongs to that URL alone.
        LogCapture log;
        EXPECT_EQ(OpenUrl(url, kAllowed, NB_URL_OPENER_STANDIN), OpenUrlResult::Refused) << url;
        EXPECT_EQ(log.Count("Open URL refused"), 1) << url;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_TRUE(IsUrlAllowed("mailto:studio@corvex.example", kAllowed));
    EXPECT_TRUE(IsUrlAllowed("HTTPS://store.example/", kAllowed));
    // An opener started by mistake would need a moment to write its record, so an immediate check
    // could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(record)) << "the opener never ran";
}
