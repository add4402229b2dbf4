/*
 * Checks command-line parsing, the URL filter and the headless run loop. Argument lists pass
 * through a helper that prepends the program name, and the result is judged by its options or its
 * error text. The headless test builds an engine from options, hooks and a preferences path, loads
 * a one-object scene and compares the world hashes of two runs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/app/app.h"
#include "platform/app/open_url.h"
#include "platform/core/log.h"

using namespace nb;

namespace {
// errorPart is a substring of the expected message and is read only when ok is false, so good rows
// leave it empty.
struct ArgCase {
    std::vector<const char*> argv;
    bool ok;
    const char* errorPart;
};

// Takes the list by value, so putting the program name in slot 0 leaves the caller's table row
// unchanged.
ParsedArgs Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "nightblade");
    return ParseArgs(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(AppArgs, table_of_good_and_bad_command_lines) {
    const ArgCase cases[] = {
        {{"--headless", "--frames", "10", "--seed", "4", "--scene", "Demo"}, true, ""},
        {{"--screenshot", "out.png@30"}, true, ""},
        {{"--frames", "0"}, false, "--frames"},
        {{"--frames", "ten"}, false, "--frames"},
        {{"--frames"}, false, "--frames"},
        {{"--seed", "-1"}, false, "--seed"},
        {{"--scene", "../etc"}, false, "plain scene name"},
        {{"--screenshot", "out.png"}, false, "FILE@FRAME"},
        {{"--screenshot", "out.png@0"}, false, "FILE@FRAME"},
        {{"--headless", "--profile", "--audio-out", "a.wav"}, true, ""},
        {{"--audio-out", "a.wav"}, false, "--audio-out needs --headless"},
        {{"--fly"}, false, "unknown argument '--fly'"},
    };
    for (const auto& c : cases) {
        const ParsedArgs p = Parse(c.argv);
        EXPECT_EQ(p.options.has_value(), c.ok) << c.argv[0];
        if (!c.ok) {
            EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
        }
    }
    const ParsedArgs p = Parse({"--headless", "--frames", "10", "--seed", "4", "--screenshot", "a@b.png@7"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->frames, 10);
    EXPECT_EQ(p.options->seed, 4u);
    EXPECT_EQ(p.options->screenshotFile, "a@b.png");
    EXPECT_EQ(p.options->screenshotFrame, 7);
}

TEST(OpenUrl, only_allowed_schemes_and_well_formed_urls) {
    const std::vector<std::string> allowed{"https", "market"};
    EXPECT_TRUE(IsUrlAllowed("https://store.example/store/apps/developer?id=Corvex", allowed));
    EXPECT_TRUE(IsUrlAllowed("market://details?id=com.corvex.nightblade", allowed));
    EXPECT_TRUE(IsUrlAllowed("HTTPS://store.example/", allowed));
    EXPECT_FALSE(IsUrlAllowed("http://store.example/", allowed));
    EXPECT_FALSE(IsUrlAllowed("file:///etc/passwd", allowed));
    EXPECT_FALSE(IsUrlAllowed("https://a.example/ ; rm -rf /", allowed));
    EXPECT_FALSE(IsUrlAllowed("https:", allowed));
    EXPECT_FALSE(IsUrlAllowed("no-scheme", allowed));
    // Capture starts after the IsUrlAllowed checks, so the refusal line must come from the OpenUrl
    // call.
    LogCapture log;
    EXPECT_EQ(OpenUrl("javascript:alert(1)", allowed), OpenUrlResult::Refused);
    EXPECT_TRUE(log.Contains("Open URL refused"));
}

TEST(Headless, same_seed_same_world_and_a_summary) {
    // The process id in the name keeps test processes running side by side off each other's
    // database.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("nb-app-" + std::to_string(::getpid()) + ".db");
    AppOptions o;
    o.headless = true;
    o.frames = 90;
    o.seed = 11;
    GameHooks hooks;
    hooks.setUp = [](Engine& e, AppContext&) {
        e.RegisterScene("Tiny", [](Scene& s) {
            s.CreateObject("A")->transform().SetPosition({1, 2, 3});
            return std::string();
        });
    };
    std::uint64_t hashes[2];
    // Each pass builds its own engine on the same preferences path; the hash has to repeat
    // although the second run finds what the first one stored.
    for (auto& h : hashes) {
        auto engine = CreateEngine(o, hooks, prefs);
        ASSERT_TRUE(engine->LoadSceneNow("Tiny"));
        const RunSummary s = RunHeadless(*engine, o);
        EXPECT_EQ(s.frames, 90);
        EXPECT_EQ(s.objects, 1u);
        h = s.worldHash;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // Removes the database and its SQLite side files; remove() just returns false for one that
    // does not exist.
    std::filesystem::remove(prefs);
    std::filesystem::remove(prefs.string() + "-wal");
    std::filesystem::remove(prefs.string() + "-shm");
}
