/*
 * Opens preference stores damaged in different ways and checks that the bad file is moved aside
 * unchanged, one warning is logged and an empty, working store takes its place. Each DamageCase
 * builds its file through a callback; the parameterized test reads the bytes before Prefs opens
 * the path, since opening moves them, and compares them with the copy afterwards. The edge tests
 * cover input that must not count as damage and copies that would share a name.
 */
#include <sqlite3.h>

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "temp_dir.h"

namespace nb {
namespace {

using test::TempDir;

// Seeded linear congruential bytes, the same on each run. The 32-bit arithmetic wraps, and the top
// byte is used because the low bits of such sequences repeat quickly. Seed 1 first gives
// 1015568748, whose top byte is 60.
std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Works on its own connection, past Prefs, so a test can plant schemas and rows directly. The
// error text belongs to SQLite and must go through sqlite3_free, which accepts null.
void RawSql(const std::filesystem::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A real store with enough rows to span many pages, closed cleanly (WAL checkpointed).
void RealStore(const std::filesystem::path& path) {
    Prefs prefs(path);
    // The values alone take 400 * 200 = 80000 bytes, about 20 pages of 4096, so halving the file
    // or overwriting its fourth page hits used space.
    for (int i = 0; i < 400; ++i) prefs.SetString("key" + std::to_string(i), std::string(200, 'v'));
    ASSERT_TRUE(prefs.Save());
}

struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path& db)> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsRecovery : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PrefsRecovery, DamagedFileIsMovedAsideAndAFreshStoreIsUsed) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    GetParam().make(path);
    const std::string original = test::ReadFile(path);
    const bool hadWal = std::filesystem::exists(dir / "prefs.db-wal");
    const std::string originalWal = hadWal ? test::ReadFile(dir / "prefs.db-wal") : "";

    LogCapture log;
    {
        Prefs prefs(path);
        ASSERT_TRUE(prefs.IsPersistent());
        EXPECT_FALSE(prefs.HasKey("key1"));
        prefs.SetInt("unlockedLevel_ep", 2);
        ASSERT_TRUE(prefs.Save());
    }

    // The damaged bytes are kept, unchanged, under a timestamped name next to the store.
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // regex_match must cover the whole name, so the copy's -wal companion is not counted as a
        // second copy.
        if (std::regex_match(name, std::regex(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)")))
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(test::ReadFile(aside[0]) == original);  // not EXPECT_EQ: no byte dumps
    if (hadWal) {
        EXPECT_TRUE(test::ReadFile(aside[0].string() + "-wal") == originalWal);
    }

    // One warning that names both files.
    int warnings = 0;
    for (const LogLine& line : log.Lines()) {
        if (line.text.find(path.string() + " is unreadable") == std::string::npos) continue;
        ++warnings;
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << "one line, even for multi-line SQLite reports";
        EXPECT_NE(line.text.find(aside[0].string()), std::string::npos) << line.text;
    }
    EXPECT_EQ(warnings, 1);

    // The fresh store is a good file: it reopens quietly with the new value.
    log.Clear();
    Prefs reopened(path);
    EXPECT_EQ(reopened.GetInt("unlockedLevel_ep"), 2);
    EXPECT_FALSE(log.Contains("Prefs:"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsRecovery,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const auto& db) {
                       test::WriteFile(db, Garbage(8192, 1));
                       test::WriteFile(db.string() + "-wal", Garbage(600, 2));
                   }},
        DamageCase{"SqliteHeaderThenGarbage",
                   [](const auto& db) {
                       // The length 16 takes in the literal's closing NUL, which is part of
                       // SQLite's magic header. 16 + 4080 fills one 4096-byte page.
                       test::WriteFile(db, std::string("SQLite format 3", 16) + Garbage(4080, 3));
                   }},
        DamageCase{"TruncatedRealStore",
                   [](const auto& db) {
                       RealStore(db);
                       std::filesystem::resize_file(db, std::filesystem::file_size(db) / 2);
                   }},
        DamageCase{"RealStoreWithAPageOverwritten",
                   [](const auto& db) {
                       RealStore(db);
                       std::string bytes = test::ReadFile(db);
                       // Replaces bytes 12288 to 16383. The header and schema at the start stay
                       // intact, so opening the file and reading its header is not enough to find
                       // this damage.
                       bytes.replace(4096 * 3, 4096, Garbage(4096, 4));
                       test::WriteFile(db, bytes);
                   }},
        DamageCase{
            "ForeignSchema",
            [](const auto& db) {
                RawSql(db,
                       "CREATE TABLE players (name TEXT, score INT); INSERT INTO players VALUES ('a', 1);");
            }},
        DamageCase{"PrefsTableWithOtherColumns",
                   [](const auto& db) { RawSql(db, "CREATE TABLE prefs (k TEXT PRIMARY KEY, v);"); }},
        DamageCase{"UnknownSchemaVersion",
                   [](const auto& db) {
                       // SQLite keeps user_version in the file header for the application's own
                       // use, so this file is sound to SQLite and only Prefs can reject it.
                       RawSql(
                           db,
                           "CREATE TABLE prefs (\"key\" TEXT PRIMARY KEY NOT NULL, \"type\" TEXT NOT NULL, "
                           "\"value\"); PRAGMA user_version = 7;");
                   }}),
    [](const auto& c) { return std::string(c.param.name); });

// SQLite treats a zero-byte file as a valid empty database, so nothing is logged or set aside.
TEST(PrefsRecoveryEdges, EmptyFileIsAFreshStoreNotDamage) {
    // What a kill during the very first creation can leave behind.
    TempDir dir;
    const auto path = dir / "prefs.db";
    test::WriteFile(path, "");
    LogCapture log;
    Prefs prefs(path);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_FALSE(log.Contains("Prefs:"));
    prefs.SetInt("unlockedLevel_ep", 1);
    EXPECT_TRUE(prefs.Save());
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.db.corrupt")) << entry.path();
    }
}

TEST(PrefsRecoveryEdges, RowsWithMismatchedTypesAreSkippedNotFatal) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    { Prefs(path).SetInt("good", 1); }
    // Each row breaks differently: text under int, an unknown type name, a number above INT_MAX
    // (2147483647), and a blob under string. All four count in the warning, while the row for good
    // still loads.
    RawSql(path,
           "INSERT INTO prefs VALUES ('bad_int', 'int', 'text'), ('bad_type', 'bool', 1), "
           "('huge', 'int', 99999999999), ('blob', 'string', x'00ff');");
    LogCapture log;
    Prefs prefs(path);
    EXPECT_EQ(prefs.GetInt("good"), 1);
    EXPECT_FALSE(prefs.HasKey("bad_int"));
    EXPECT_FALSE(prefs.HasKey("huge"));
    EXPECT_FALSE(prefs.HasKey("blob"));
    EXPECT_TRUE(log.Contains("ignored 4 malformed row(s)"));
    EXPECT_FALSE(log.Contains("unreadable"));
}

// Names carry the time to the second, so two quick recoveries want the same one; the second must
// not replace the first. The count accepts any suffix after the prefix except the -wal and -shm
// companions.
TEST(PrefsRecoveryEdges, TwoRecoveriesInOneSecondKeepBothCopies) {
    TempDir dir;
    const auto path = dir / "prefs.db";
    for (std::uint32_t seed : {10u, 11u}) {
        test::WriteFile(path, Garbage(4096, seed));
        Prefs prefs(path);
    }
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().starts_with("prefs.db.corrupt-") &&
            !entry.path().filename().string().ends_with("-wal") &&
            !entry.path().filename().string().ends_with("-shm")) {
            ++copies;
        }
    }
    EXPECT_EQ(copies, 2);
}

}  // namespace
}  // namespace nb
