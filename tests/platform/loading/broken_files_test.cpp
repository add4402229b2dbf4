// Broken files of every kind the game loads: each gives one clear log line in the loaders'
// common form (naming the file, the place in it and the field), a safe outcome, and no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench_access.h"
#include "platform/core/log.h"

using namespace nb;
using loading::Kind;

namespace {

// Puts files that are cut short, absurdly nested, out of range or really directories in front of
// the game's loaders, and checks that the log reports each one and no exception gets out. Each row
// of a table gives the bytes to put on disk and the result to expect; the parameterised test
// writes them under the bench's scratch folder, loads them as the row's kind, then compares the
// outcome flags and the captured log. One shared engine serves all rows as well as the closing
// test of the shipped assets, so a refused load must leave it fit for the next.
struct BrokenFile {
    // Names both the file on disk and the generated test, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    Kind kind;
    std::string content;  // ignored for a directory
    // Searched for as a plain substring, and it must stand in the same log line as the file's
    // path.
    const char* expected;
    /// The game still has something to run with (a stand-in, the defaults, a fresh store).
    bool usable;
    // Creates a directory at the path where the loader expects a file; `content` is then never
    // written.
    bool directory = false;
    /// Part of the file (or of the store) is still used: items at fault were skipped.
    bool partly = false;
};

// Each level opens two brackets, the object and its child list, so 100000 levels are over 200000
// brackets deep. DeepScene(1) is one object "a" holding the leaf "b".
std::string DeepScene(int levels) {
    return "{\"objects\":[" + test::Repeat("{\"name\":\"a\",\"children\":[", levels) + "{\"name\":\"b\"}" +
           test::Repeat("]}", levels) + "]}";
}

// Each level opens three brackets: the blend tree, its child list and the child. With 5 around
// them, 36 levels reach 5 + 36 * 3 = 113, under the JSON reader's 128 but over the 32 blend trees
// allowed, so the controller's own limit answers. At 100000 levels the reader's limit answers
// first.
std::string NestedMotions(int levels) {
    return R"({"parameters":[{"name":"X","type":"float"}],"layers":[{"name":"Base","states":[{"name":"S","motion":)" +
           test::Repeat(R"({"blend":"1D","parameter":"X","children":[{"threshold":0,"motion":)", levels) +
           "null" + test::Repeat("}]}", levels) + "}]}]}";
}

// Each level opens two brackets, so 40 levels reach 4 + 40 * 2 = 84, plus one for the innermost
// state. That stays under the reader's 128 and lets the limit of 32 machines be the one that
// trips. The state "Top" lies outside the nesting and gives the loader something to keep.
std::string NestedMachines(int levels) {
    return R"({"layers":[{"name":"Base","states":[{"name":"Top"}],"machines":[)" +
           test::Repeat(R"({"name":"m","states":[{"name":"s"}],"machines":[)", levels) +
           test::Repeat("]}", levels) + "]}]}";
}

// The flags after `expected` are positional: usable, directory, partly; those left out are false.
// So "true, false, true" is a file with bad items skipped, and "false, true" a directory that
// yields nothing usable. The value 1e39 recurs because it fits a double but not a float (largest
// about 3.4e38): the JSON parses, and the field's range check has to catch it.
const BrokenFile kCases[] = {
    {"scene_not_json", Kind::Scene, "{\"objects\": [", "not valid JSON", false},
    {"scene_directory", Kind::Scene, "", "not a regular file", false, true},
    {"scene_nested_100000_deep", Kind::Scene, DeepScene(100000), "nested deeper than 128 levels", false},
    {"scene_float_past_range", Kind::Scene, R"({"objects":[{"name":"A","position":[1e39,0,0]}]})",
     "object 'A': field 'position': expected a finite number within float range", false},
    {"scene_absolute_prefab", Kind::Scene, R"({"objects":[{"prefab":"/etc/passwd"}]})", "refused asset path",
     false},
    {"scene_climbing_prefab", Kind::Scene, R"({"objects":[{"prefab":"../../etc/passwd"}]})",
     "refused asset path", false},
    {"controller_not_json", Kind::Controller, "{\"layers\": [", "not valid JSON", true},
    {"controller_nested_100000_deep", Kind::Controller, NestedMotions(100000),
     "nested deeper than 128 levels", true},
    {"controller_blend_trees_too_deep", Kind::Controller, NestedMotions(36),
     "blend trees nested deeper than 32 levels", true, false, true},
    {"controller_machines_too_deep", Kind::Controller, NestedMachines(40),
     "machines nested deeper than 32 levels", true, false, true},
    {"controller_exit_time_past_range", Kind::Controller,
     R"({"layers":[{"name":"Base","states":[{"name":"A","transitions":[{"to":"A","exitTime":1e39}]}]}]})",
     "transitions[0]: field 'exitTime': expected a finite number within float range", true, false, true},
    {"clip_length_past_range", Kind::Clip, R"({"length": 1e39})",
     "field 'length': expected a finite number within float range", false},
    {"clip_directory", Kind::Clip, "", "not a regular file", false, true},
    {"rig_without_bones", Kind::Rig, R"({"bones": []})", "field 'bones': a rig needs at least one bone",
     false},
    {"settings_directory", Kind::Settings, "", "not a regular file; ignoring the settings defaults file",
     true, true},
    {"user_settings_directory", Kind::UserSettings, "",
     "not a regular file; ignoring the settings override file", true, true},
    {"user_settings_nested_100000_deep", Kind::UserSettings,
     test::Repeat("{\"a\":", 100000) + "1" + test::Repeat("}", 100000), "nested deeper than 128 levels",
     true},
    {"user_settings_not_an_object", Kind::UserSettings, "[1, 2]", "must hold a JSON object at the top", true},
    {"controls_not_json", Kind::Controls, "{\"buttons\": ", "not valid JSON", true},
    {"controls_directory", Kind::Controls, "", "not a regular file; keeping the default bindings", true,
     true},
    {"prefs_not_a_database", Kind::Prefs, std::string(4096, 'x'), "moved it to", true, false, true},
    {"sound_not_a_sound", Kind::Sound, "RIFF....WAVEfmt garbage", "cannot open the sound", true},
    {"sound_directory", Kind::Sound, "", "cannot open the sound", true, true},
    {"video_not_a_video", Kind::Video, std::string(2048, '\x42'), "the video", true},
    {"replay_frame_at_the_largest_integer", Kind::Replay,
     R"({"version":1,"frames":[{"frame":9223372036854775807,"events":[]}]})", "a frame entry without", false},
    {"replay_other_version", Kind::Replay, R"({"version":7,"frames":[]})", "unknown replay version", false},
    {"replay_nested_100000_deep", Kind::Replay, test::Repeat("[", 100000) + test::Repeat("]", 100000),
     "nested deeper than 128 levels", false},
    {"replay_bad_hash", Kind::Replay, R"({"version":1,"frames":[],"hashes":["xyz"]})",
     "hashes[0]: expected 16 lower-case hex digits", false},
    {"mesh_position_past_range", Kind::Mesh,
     R"({"positions":[[1e39,0,0],[0,1,0],[0,0,1]],"indices":[0,1,2]})",
     "\"positions\" must be a list of [x, y, z] within float range", false},
    {"mesh_flat_position_past_range", Kind::Mesh,
     R"({"positions":[0,0,0, 0,-1e39,0, 0,0,1],"indices":[0,1,2]})",
     "\"positions\" must be a list of [x, y, z] within float range", false},
    {"mesh_uv_past_range", Kind::Mesh,
     R"({"positions":[[0,0,0],[0,1,0],[0,0,1]],"uvs":[[0,0],[1e39,0],[0,1]],"indices":[0,1,2]})",
     "\"uvs\" must be a list of [u, v] within float range", false},
    {"mesh_part_scale_past_range", Kind::Mesh, R"({"parts":[{"primitive":"box","scale":[1,1e39,1]}]})",
     "a part's position, rotation and scale must be [x, y, z]", false},
    {"texture_header_asks_for_gigabytes", Kind::Texture, test::PngHeader(16384, 16000),
     "the image is 16384 x 16000 pixels; at most 8192 a side are loaded", false},
    {"texture_not_an_image", Kind::Texture, std::string(512, '\x42'), "cannot read the image", false},
    {"materials_not_an_object", Kind::Materials, "[1, 2]", "expected an object of materials", true},
    {"materials_nested_100000_deep", Kind::Materials, test::Repeat("[", 100000) + test::Repeat("]", 100000),
     "nested deeper than 128 levels", true},
    {"materials_tiling_past_range", Kind::Materials, R"({"stone":{"tiling":[1e39,1]}})", "tiling", true},
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as
// BrokenFile. Without it, failure messages would show the struct as raw bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << c.name;
}

class BrokenFiles : public ::testing::TestWithParam<BrokenFile> {};

}  // namespace

TEST_P(BrokenFiles, give_one_clear_line_and_a_safe_outcome) {
    const BrokenFile& c = GetParam();
    loading::Bench& bench = test::SharedBench();
    const auto dir = bench.scratch() / "broken";
    std::filesystem::create_directories(dir);
    auto file = dir / c.name;
    // The store gets a folder of its own, named after the case, with the database inside. `file`
    // must point at the database, since that is the path looked for in the log.
    if (c.kind == Kind::Prefs) {
        std::filesystem::create_directories(dir / c.name);
        file = dir / c.name / "prefs.db";
    }
    if (c.directory) {
        std::filesystem::create_directories(file);
    } else {
        // The stream is a temporary, closed and flushed at the end of this statement, so the bytes
        // are on disk before the load. Binary mode keeps them exactly as the table has them.
        std::ofstream(file, std::ios::binary) << c.content;
    }
    // Capture begins after the shared bench exists, so what its construction logs in the first
    // case is not searched.
    LogCapture log;
    loading::Outcome out;
    // `out` is declared outside because the macro wraps its statement in a block. If the load
    // throws, the checks below still run, on a default outcome.
    EXPECT_NO_THROW(out = bench.Load(c.kind, file));
    EXPECT_EQ(out.usable, c.usable);
    // `loaded` and `usable` are separate answers. Broken controls fall back to the default
    // bindings: usable but not loaded. A controller with one branch cut off is both, and a scene
    // that is not JSON is neither.
    EXPECT_EQ(out.loaded, c.partly) << "a broken file is never taken as good";
    bool found = false;
    for (const LogLine& l : log.Lines()) {
        const bool names = l.text.find(file.string()) != std::string::npos;
        if (names && l.text.find(c.expected) != std::string::npos) found = true;
        // One format for every loader (the store's recovery is its own).
        if (names && c.kind != Kind::Prefs) {
            // rfind with position 0 can only match at the very start, so this is a "starts with"
            // test. It applies to every line naming the file, not just the one with the expected
            // text.
            EXPECT_EQ(l.text.rfind("load: " + file.string() + ": ", 0), 0u) << l.text;
        }
    }
    EXPECT_TRUE(found) << "no line naming " << file << " and saying '" << c.expected << "'";
}

// The lambda turns the row's name into the last part of the test name, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The counterpart of the table: limits tightened to refuse a broken file must still let the real
// assets through.
TEST(GoodFiles, every_shipped_file_loads_as_its_kind) {
    loading::Bench& bench = test::SharedBench();
    const auto root = loading::DefaultAssets();
    // Prefabs go through the scene loader, as they share its kind.
    const std::pair<const char*, Kind> folders[] = {
        {"scenes", Kind::Scene}, {"prefabs", Kind::Scene}, {"controllers", Kind::Controller},
        {"clips", Kind::Clip},   {"rigs", Kind::Rig},      {"sounds", Kind::Sound},
        {"video", Kind::Video}};
    for (const auto& [folder, kind] : folders) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            // Subfolders are walked into but not loaded themselves. Any file here that is not .md
            // is taken as the folder's kind, so a stray file of another type fails the test.
            if (!e.is_regular_file() || e.path().extension() == ".md") continue;
            EXPECT_TRUE(bench.Load(kind, e.path()).loaded) << e.path();
        }
    }
    // These two lie directly in the assets root, outside the folders walked above.
    EXPECT_TRUE(bench.Load(Kind::Settings, root / "settings.json").loaded);
    EXPECT_TRUE(bench.Load(Kind::Controls, root / "controls.json").loaded);
}
