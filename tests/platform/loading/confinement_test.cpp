// Names read from data files stay inside the folder they are meant for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench_access.h"
#include "platform/core/confined_path.h"
#include "platform/core/log.h"

using namespace nb;

// Builds an assets root with a sibling folder outside it, then links that lead out and one that
// stays in, so both the text of a name and where it really leads are tested.
TEST(Confinement, names_that_leave_the_root_are_refused) {
    const auto base = test::SharedBench().scratch() / "confine";
    const auto root = base / "assets";
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(base / "outside");
    std::ofstream(base / "outside" / "secret.json") << "{}";
    std::ofstream(root / "scenes" / "a.json") << "{}";
    // Taking the error code keeps the link calls from throwing, for example when a link already
    // exists at that path.
    std::error_code ec;
    std::filesystem::create_directory_symlink(base / "outside", root / "linked_out", ec);
    std::filesystem::create_symlink(base / "outside" / "secret.json", root / "secret.json", ec);
    std::filesystem::create_directory_symlink(root / "scenes", root / "linked_in", ec);

    struct Case {
        const char* path;
        const char* why;  // empty: allowed
    };
    // Allowed names need not exist yet. In "scenes/../../outside/secret.json" the first ".." only
    // returns to the root; the second one leaves it.
    const Case cases[] = {
        {"scenes/a.json", ""},
        {"scenes/not-yet-there.json", ""},
        {"linked_in/a.json", ""},
        {"scenes/./a.json", ""},
        {"", "empty path"},
        {"/etc/passwd", "absolute path"},
        {"../outside/secret.json", "climbs out"},
        {"scenes/../../outside/secret.json", "climbs out"},
        {"linked_out/secret.json", "a link leads outside"},
        {"secret.json", "a link leads outside"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto full = ConfinedPath(root, c.path, why);
        if (*c.why == '\0') {
            // An allowed name comes back simply joined to the root, with links and "." left as
            // written: "linked_in/a.json" is not turned into "scenes/a.json".
            EXPECT_EQ(full, root / c.path) << c.path;
            EXPECT_EQ(why, "") << c.path;
        } else {
            EXPECT_TRUE(full.empty()) << c.path;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
    }
}

// The log line carries the name as requested, not a path joined to the root.
TEST(Confinement, the_asset_cache_logs_each_refusal) {
    Engine& engine = test::SharedBench().engine();
    LogCapture log;
    EXPECT_TRUE(engine.assets().Resolve("../../etc/passwd").empty());
    EXPECT_TRUE(log.Contains("load: ../../etc/passwd: refused asset path: path climbs out with \"..\""));
}
