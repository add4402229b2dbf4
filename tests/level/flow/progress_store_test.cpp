// Saved progress: a writer killed at any moment keeps the last unlock it reported; a damaged
// or unusable store leaves the game playable; a stored unlock is never lowered.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

#include "core/level_end.h"
#include "level/flow/gameplay_fixture.h"
#include "level/level_progress.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

using namespace nb;
using namespace nb::test;
using GS = GameConstants::GameState;

namespace {

class ProgressStore : public GamePlayTest {
  protected:
    // Requests the completed state and waits up to a second for the HUD to show it. The further
    // 2.2 seconds let the end of the level play out before callers look at the saved unlock. A
    // failed ASSERT here leaves this helper, not the calling test.
    void CompleteLevel() {
        Frame();  // the level has started
        ASSERT_TRUE(RequestLevelState(GS::LevelCompleted));
        ASSERT_TRUE(RunUntil([&] { return hud->isLevelCompleted; }, 1));
        Run(2.2f);
    }
};

TEST_F(ProgressStore, a_writer_killed_during_its_writes_keeps_every_unlock_it_reported) {
    // The fixed seed repeats the same delays from run to run; where a kill lands in the child's
    // work still depends on scheduling.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        // Side files go with the database. A store left from the previous trial could satisfy the
        // check below without this trial having saved anything.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(PrefsPath().string() + s);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves this block only through _exit or the kill, so it never runs on into the
        // parent's checks or the destructors of the forked fixture.
        if (child == 0) {
            ::close(pipeFds[0]);
            Log::SetStderrLevel(LogLevel::Error);
            Prefs store(PrefsPath());
            // Raise the unlock level by level, with other writes in between so that the kill
            // can land in the middle of any transaction; report each unlock once it is saved.
            for (int round = 0;; ++round) {
                for (int level = 1; level <= level_progress::kHighestUnlock; ++level) {
                    // A byte goes out only after the save has returned true. A kill between the
                    // two leaves the disk ahead of the report, which is why the check below is "at
                    // least" and not "equal".
                    if (level_progress::SaveUnlockedLevel(store, level)) {
                        const char b = static_cast<char>(level);
                        if (::write(pipeFds[1], &b, 1) != 1) ::_exit(1);
                    }
                    store.SetString("scratch",
                                    std::string(4096, static_cast<char>('a' + (round + level) % 26)));
                    store.Save();
                }
                if (round > 10000) ::_exit(0);
            }
        }
        ::close(pipeFds[1]);
        ::usleep(std::uniform_int_distribution<unsigned>(500, 30000)(rng));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The parent has closed its own write end, so once the child is dead this loop drains the
        // pipe and meets its end instead of blocking.
        int reported = 0;
        char b = 0;
        while (::read(pipeFds[0], &b, 1) == 1) reported = std::max(reported, static_cast<int>(b));
        ::close(pipeFds[0]);
        Prefs after(PrefsPath());
        EXPECT_GE(after.GetInt(level_progress::kUnlockedLevel, 0), reported);
    }
}

TEST_F(ProgressStore, a_damaged_store_is_set_aside_and_the_game_goes_on_saving) {
    {
        std::ofstream garbage(PrefsPath(), std::ios::binary);
        garbage << std::string(8192, '\x5a') << "not a database";
    }
    LogCapture log;
    Start(0);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(GameConstants::unlockedLevel, 0);
    CompleteLevel();
    // The default of -1 tells a missing key from a stored 0; completing level 0 must have written
    // 1.
    EXPECT_EQ(Prefs(PrefsPath()).GetInt(level_progress::kUnlockedLevel, -1), 1);
    bool movedAside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        movedAside |= e.path().filename().string().find("corrupt") != std::string::npos;
    EXPECT_TRUE(movedAside) << "the damaged file is kept beside the new one";
}

TEST_F(ProgressStore, an_unusable_store_keeps_the_unlock_for_the_run_and_says_so) {
    // The store's folder is a file: nothing can be written there.
    std::ofstream(dir / "blocked") << "x";
    AppOptions o;
    o.headless = true;
    o.level = 0;
    LogCapture log;
    engine = CreateEngine(o, GameHooksForNightblade(), dir / "blocked" / "prefs.db");
    ASSERT_EQ(DirectStartScene(o, *AppContext::Of(*engine)), "GamePlay");
    ASSERT_TRUE(engine->LoadSceneNow("GamePlay"));
    Bind();
    Run(0.2f);
    CompleteLevel();
    EXPECT_EQ(GameConstants::unlockedLevel, 1);
    EXPECT_TRUE(hud->isLevelCompleted);
    EXPECT_TRUE(log.Contains("cannot create directory"));
    EXPECT_TRUE(log.Contains("level 1 is unlocked for this run only"));
}

TEST_F(ProgressStore, a_direct_start_never_lowers_the_saved_unlock) {
    {
        // The scope closes this store before the game opens the same file.
        Prefs store(PrefsPath());
        store.SetInt(level_progress::kUnlockedLevel, 6);
        store.Save();
    }
    Start(2);
    EXPECT_EQ(GameConstants::unlockedLevel, 6) << "read at the start, as the menu would";
    CompleteLevel();
    EXPECT_EQ(GameConstants::unlockedLevel, 6);
    EXPECT_EQ(Prefs(PrefsPath()).GetInt(level_progress::kUnlockedLevel), 6);

    // Even a run whose memory says less keeps the better record on disk.
    Prefs store(PrefsPath());
    // True although 3 is not written over the 6: the result says that the disk holds at least the
    // level asked for.
    EXPECT_TRUE(level_progress::SaveUnlockedLevel(store, 3));
    EXPECT_EQ(Prefs(PrefsPath()).GetInt(level_progress::kUnlockedLevel), 6);
}

TEST_F(ProgressStore, stored_values_outside_the_levels_are_clamped_with_a_log_line) {
    struct Case {
        int stored, expect;
    };
    for (const Case c : {Case{57, 8}, Case{-3, 0}, Case{5, 5}}) {
        SCOPED_TRACE(c.stored);
        Prefs store(PrefsPath());
        store.SetInt(level_progress::kUnlockedLevel, c.stored);
        store.Save();
        LogCapture log;
        EXPECT_EQ(level_progress::ReadUnlockedLevel(store, 0), c.expect);
        // A line naming the key is expected exactly when the value was changed: 57 becomes 8 and
        // -3 becomes 0, while 5 passes silently.
        EXPECT_EQ(log.Contains("unlockedLevel_ep"), c.stored != c.expect);
    }
}

}  // namespace
