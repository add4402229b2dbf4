// Bad cut-scene data: a template without its camera, a clip event naming an operation nobody
// has, a caption id beyond its table. Each gets one clear log line, the cut scene ends and
// the player gets control back.
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "cutscenes/cut_scene_fixture.h"
#include "level/cut_scene_waves.h"
#include "platform/core/log.h"

using namespace nb;
using namespace nb::test;

namespace {

using Json = nlohmann::json;

/// The game's assets with some files of this test's own.
class CutSceneInput : public CutSceneTest {
  public:
    // Initialised while the fixture is constructed, so the inherited dir must already have its
    // value then, before SetUp runs.
    std::filesystem::path assets = dir / "assets";

    void SetUp() override {
        CutSceneTest::SetUp();
        // Hard links need both folders on the same file system, and one cannot be made over an
        // existing file, so the copy of an earlier round has to be gone before this runs again.
        const std::filesystem::path real =
            std::filesystem::absolute(std::getenv("NB_ASSETS") ? std::getenv("NB_ASSETS") : "assets");
        // Hard links: the asset loader refuses symbolic links that lead out of its folder.
        std::filesystem::copy(
            real, assets,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    }
    /// Rewrites one asset file (the hard link is replaced, the shipped file stays).
    void Edit(const std::string& file, const std::function<void(Json&)>& change) {
        const auto path = assets / file;
        Json j = Json::parse(std::ifstream(path));
        change(j);
        // Removing the name first breaks the link. Opening the file for writing in place would
        // truncate the data it shares with the shipped asset.
        std::filesystem::remove(path);
        std::ofstream(path) << j.dump(1);
    }
    // Takes the place of StartLevel for edited assets. Edits must be made before this call, as the
    // engine is created here on the test's own folder.
    void StartWithOwnAssets(int dungeon) {
        AppOptions o;
        o.headless = true;
        o.assets = assets.string();
        // A challenge is chosen by its dungeon number with the level set to -1; without one, level
        // 0 is played.
        o.level = dungeon >= 0 ? -1 : 0;
        o.dungeon = dungeon;
        engine = CreateEngine(o, GameHooksForNightblade(), PrefsPath());
        ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
        ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
        Bind();
        GameObject* c = engine->Find("CutSceneController");
        intro = c ? c->GetComponent<CutSceneController>() : nullptr;
        ASSERT_NE(intro, nullptr);
        clock = 0;
    }
};

/// Removes every object named `name` below `j`.
void RemoveObject(Json& j, const std::string& name) {
    for (const char* key : {"objects", "children"}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        Json& list = *it;
        // Goes from the back so that an erase does not shift entries still to be visited; an empty
        // list ends the loop at once.
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i].value("name", "") == name) list.erase(i);
        for (Json& child : list) RemoveObject(child, name);
    }
}

void RenameEvent(Json& clip, const std::string& from, const std::string& to) {
    // Renames each matching event. If none matches, the clip stays as it was and the missing log
    // line is what fails the test.
    for (Json& e : clip["events"])
        if (e["function"] == from) e["function"] = to;
}

TEST_F(CutSceneInput, each_fault_is_logged_once_and_play_goes_on_with_control_back) {
    struct Case {
        const char* what;
        int dungeon;
        std::function<void(CutSceneInput&)> edit;
        const char* says;
        float controlWithin;  // seconds after the objective closed
    };
    // The limits follow from when each fault shows. A missing camera ends the cut scene at once,
    // hence 0.1 s. A caption fault appears with showText at 1.0 s, hence 1.2 s. A lost end event
    // is noticed only when the clip runs out; the intact flight ends between 11.1 and 11.3 s,
    // hence 12.5 s.
    const Case cases[] = {
        {"template without its camera (a challenge, whose waves still start)", 0,
         [](CutSceneInput& t) {
             t.Edit("levels/Level_0.json", [](Json& j) { RemoveObject(j, "CutSceneCamera"); });
         },
         "no object tagged CutSceneCamera", 0.1f},
        {"end event naming an operation nobody has", -1,
         [](CutSceneInput& t) {
             t.Edit("clips/cutscene/flythrough_L0.json",
                    [](Json& j) { RenameEvent(j, "BackToPlay", "BackToPlai"); });
         },
         "no component takes the message 'BackToPlai'", 12.5f},
        {"caption id beyond its table", -1,
         [](CutSceneInput& t) {
             t.Edit("clips/cutscene/flythrough_L0.json", [](Json& j) {
                 for (Json& e : j["events"])
                     if (e["function"] == "showText") e["int"] = 3;
             });
         },
         "camera caption 3 of level 0 is not in the table", 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once; repeating the pair gives each case a fresh
        // asset copy, so one case's edit does not leak into the next.
        TearDown();
        SetUp();
        c.edit(*this);
        // Opened before the engine starts, so a fault reported during loading is counted too.
        LogCapture log;
        StartWithOwnAssets(c.dungeon);
        SkipIntro();
        CloseObjective();
        const float closed = clock;
        // Waits 0.2 s beyond the limit, so a slightly late return of control fails the next check
        // with its measured time while the remaining checks still run.
        ASSERT_TRUE(Until([&] { return ControlsShown() && !Flying(); }, c.controlWithin + 0.2f));
        EXPECT_LE(clock - closed, c.controlWithin);
        EXPECT_EQ(log.Count(c.says), 1);
        if (c.dungeon >= 0) {
            const auto* waves = engine->services().Get<CutSceneWaves>();
            ASSERT_NE(waves, nullptr);
            EXPECT_EQ(waves->started, 1);
        }
        EXPECT_GT(Walk(1.5f), 0.5f) << "the player has control";
        EXPECT_EQ(GameConstants::currentGameState, GameConstants::GameState::GamePlay);
    }
}

TEST_F(CutSceneInput, an_intro_clip_that_never_ends_itself_still_opens_the_objective) {
    // With its closing event renamed, the clip plays to the end without anything ending the cut
    // scene.
    Edit("clips/cutscene/intro_L0.json", [](Json& j) { RenameEvent(j, "SkipCutScene", "SkipCutScen"); });
    LogCapture log;
    StartWithOwnAssets(-1);
    ASSERT_TRUE(Until([&] { return DialogShown(HUD::GP_Menus::LevelObjective); }, 2 + 24.3f + 1.2f));
    // The lower bound, 26.3 s after the start, shows that the clip was played out and the
    // objective did not open early; the wait above allows up to 27.5 s.
    EXPECT_GT(clock, 2 + 24.3f);
    EXPECT_EQ(log.Count("ended without ending the cut scene"), 1);
    CloseObjective();
}

}  // namespace
