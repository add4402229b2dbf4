/*
 * Checks that the preference store keeps what it was given: values and their types, the order of
 * deletions and sets, odd keys, and saved data when the process dies. The persistence tests write
 * through one Prefs, let the end of its scope close it, and read through a second one, so the
 * result comes from disk and not from the first object's cache. CountRows looks at the table
 * through plain SQLite where the number of stored rows matters.
 */
#include "platform/prefs/prefs.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "temp_dir.h"

namespace nb {
namespace {

using test::TempDir;

// Counts rows past the Prefs cache, on a read-only connection that cannot create the file. Returns
// -1 when the table is missing or unreadable, which no expected count matches; finalize accepts
// the null statement left by a failed prepare.
int CountRows(const std::filesystem::path& db) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM prefs", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        rows = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return rows;
}

TEST(Prefs, ValuesOfEachTypeSurviveSaveAndReopen) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    const std::string big(100000, 'x');
    // The explicit length keeps all three bytes; from a bare literal the string would end at the
    // NUL as just a.
    const std::string withNul("a\0b", 3);
    {
        Prefs prefs(path);
        ASSERT_TRUE(prefs.IsPersistent());
        prefs.SetInt("unlockedLevel_ep", 7);
        prefs.SetInt("min", INT_MIN);
        prefs.SetInt("max", INT_MAX);
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("inf", std::numeric_limits<float>::infinity());
        // SQLite turns a bound NaN into NULL, so this value cannot return as an ordinary REAL. It
        // is checked with isnan below because NaN never equals itself.
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        prefs.SetString("name", "Kage \xe5\xbd\xb1");
        prefs.SetString("big", big);
        prefs.SetString("nul", withNul);
        prefs.SetString("empty", "");
        ASSERT_TRUE(prefs.Save());
    }
    Prefs prefs(path);
    EXPECT_EQ(prefs.GetInt("unlockedLevel_ep", -1), 7);
    EXPECT_EQ(prefs.GetInt("min"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("max"), INT_MAX);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);  // exact: floats go through double unchanged
    EXPECT_EQ(prefs.GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
    EXPECT_EQ(prefs.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(prefs.GetString("name"), "Kage \xe5\xbd\xb1");
    EXPECT_EQ(prefs.GetString("big"), big);
    EXPECT_EQ(prefs.GetString("nul"), withNul);
    // A stored empty string must differ from a missing key: the latter would read as def.
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "def"), "");
}

TEST(Prefs, MissingKeysAndOtherTypesReadAsTheDefault) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    {
        Prefs prefs(path);
        EXPECT_EQ(prefs.GetInt("RateUS", 0), 0);
        EXPECT_EQ(prefs.GetFloat("missing", 2.5f), 2.5f);
        EXPECT_EQ(prefs.GetString("missing", "fallback"), "fallback");
        EXPECT_FALSE(prefs.HasKey("missing"));
        prefs.SetInt("i", 3);
        prefs.SetFloat("f", 1.5f);
        prefs.SetString("s", "5");
        ASSERT_TRUE(prefs.Save());
    }
    // The type is stored with the value: it must hold after a reload, not only in the cache.
    Prefs prefs(path);
    // Reads across types are not converted: the int 3 does not become 3.0, and the string 5 does
    // not become an int.
    EXPECT_EQ(prefs.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    EXPECT_EQ(prefs.GetInt("f", -1), -1);
    EXPECT_EQ(prefs.GetString("f", "d"), "d");
    EXPECT_EQ(prefs.GetInt("s", -1), -1);
    EXPECT_EQ(prefs.GetFloat("s", -1.0f), -1.0f);
    // Overwriting with another type replaces the value and its type.
    prefs.SetString("i", "three");
    EXPECT_EQ(prefs.GetInt("i", -1), -1);
    EXPECT_EQ(prefs.GetString("i"), "three");
}

TEST(Prefs, DeletionsAndSetsAreSavedInTheOrderTheyWereMade) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    {
        Prefs prefs(path);
        prefs.SetInt("old1", 1);
        prefs.SetInt("old2", 2);
        prefs.SetInt("kept", 3);
        ASSERT_TRUE(prefs.Save());
        // The first Save put rows on disk, so this batch has something to clear. The deletion
        // shows in HasKey at once, before the second Save.
        prefs.DeleteAll();
        prefs.SetInt("new", 4);  // set after DeleteAll in the same batch: must survive it
        prefs.SetInt("kept", 5);
        prefs.DeleteKey("gone");  // deleting a key that never existed is harmless
        prefs.SetInt("readded", 6);
        prefs.DeleteKey("readded");
        prefs.SetInt("readded", 7);  // delete then set: the set wins
        EXPECT_FALSE(prefs.HasKey("old1"));
        ASSERT_TRUE(prefs.Save());
    }
    Prefs prefs(path);
    EXPECT_FALSE(prefs.HasKey("old1"));
    EXPECT_FALSE(prefs.HasKey("old2"));
    EXPECT_EQ(prefs.GetInt("new"), 4);
    EXPECT_EQ(prefs.GetInt("kept"), 5);
    EXPECT_EQ(prefs.GetInt("readded"), 7);
    prefs.DeleteKey("kept");
    ASSERT_TRUE(prefs.Save());
    // new, kept and readded were stored; deleting kept leaves two rows.
    EXPECT_EQ(CountRows(path), 2);
}

TEST(Prefs, KeysAndValuesWithSqlSyntaxAreStoredAsData) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    const std::vector<std::string> keys = {
        "x'); DROP TABLE prefs; --", "\"quoted\"", "it's", "semi;colon", "100%_like", "", "?1", "key\nline",
    };
    {
        Prefs prefs(path);
        for (const auto& key : keys) prefs.SetString(key, key + "'; DELETE FROM prefs; --");
        ASSERT_TRUE(prefs.Save());
        prefs.DeleteKey("' OR '1'='1");  // would match every row if it were pasted into SQL
        ASSERT_TRUE(prefs.Save());
    }
    // Eight keys, the empty one included, give eight rows. A dropped table would give -1 and an
    // executed delete fewer.
    EXPECT_EQ(CountRows(path), static_cast<int>(keys.size()));
    Prefs prefs(path);
    for (const auto& key : keys) {
        EXPECT_EQ(prefs.GetString(key), key + "'; DELETE FROM prefs; --") << key;
    }
}

// Writes a few values, saves, and kills itself before any destructor or close can run.
[[noreturn]] void SaveThenDie(const std::filesystem::path& path) {
    Prefs prefs(path);
    prefs.SetInt("unlockedLevel_ep", 1);
    // _exit skips destructors and exit handlers, so the child neither closes the store nor runs
    // the test framework's cleanup. Codes 3 and 4 tell which save failed; 5 would mean that the
    // signal did not end the process.
    if (!prefs.Save()) _exit(3);
    // Overwrites the value of the first save, so a result of 1 would show that only that one
    // survived.
    prefs.SetInt("unlockedLevel_ep", 4);
    prefs.SetFloat("volume", 0.25f);
    prefs.SetString("name", "kage");
    if (!prefs.Save()) _exit(4);
    raise(SIGKILL);
    _exit(5);
}

TEST(Prefs, SavedValuesSurviveTheProcessBeingKilledRightAfterSave) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    {
        Prefs prefs(path);  // an earlier run's progress, already checkpointed into the main file
        prefs.SetInt("RateUS", 1);
        ASSERT_TRUE(prefs.Save());
    }
    // Forks only after the block above closed its store, since a SQLite connection must not be
    // carried into a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveThenDie(path);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // The connection was never closed, so the new values live only in the write-ahead log.
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db-wal"));

    LogCapture log;
    Prefs prefs(path);
    EXPECT_EQ(prefs.GetInt("unlockedLevel_ep"), 4);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.25f);
    EXPECT_EQ(prefs.GetString("name"), "kage");
    EXPECT_EQ(prefs.GetInt("RateUS"), 1);
    EXPECT_FALSE(log.Contains("Prefs:"));
}

TEST(Prefs, DestructorSavesPendingChanges) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    { Prefs(path).SetInt("unlockedLevel_ep", 2); }
    // A temporary Prefs lives until the end of its statement, so the one above has saved and
    // closed before this one opens.
    EXPECT_EQ(Prefs(path).GetInt("unlockedLevel_ep"), 2);
}

TEST(Prefs, DefaultPathFollowsXdgDataHomeAndFallsBackToHome) {
    TempDir dir;
    const std::string data = (dir / "data").string();
    const std::string home = (dir / "home").string();
    test::ScopedEnv homeEnv("HOME", home.c_str());
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
        EXPECT_EQ(Prefs::DefaultPath(), dir / "data/nightblade/prefs.db");
        Prefs prefs;  // creates the missing directories
        EXPECT_TRUE(prefs.IsPersistent());
        EXPECT_TRUE(std::filesystem::exists(dir / "data/nightblade/prefs.db"));
    }
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Prefs::DefaultPath(), dir / "home/.local/share/nightblade/prefs.db");
    }
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // not absolute: ignored
        EXPECT_EQ(Prefs::DefaultPath(), dir / "home/.local/share/nightblade/prefs.db");
    }
}

TEST(Prefs, RunsInMemoryWhenNoFileCanBeCreated) {
    TempDir dir;
    test::WriteFile(dir / "blocker", "a file where a directory should be");
    LogCapture log;
    // A regular file stands where a directory is needed, so creation fails even for root, which a
    // permission-based setup would not achieve.
    Prefs prefs(dir / "blocker/nightblade/prefs.db");
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(log.Count("in memory"), 1);
    prefs.SetInt("unlockedLevel_ep", 3);
    EXPECT_EQ(prefs.GetInt("unlockedLevel_ep"), 3);
    EXPECT_FALSE(prefs.Save());
}

}  // namespace
}  // namespace nb
