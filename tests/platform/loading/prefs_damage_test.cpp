// The store moves its file aside only for damage the file itself shows, never for the
// situation around it: a full disk fails the WAL's shared memory with an I/O error, and a
// sound file moved aside for that loses the player's progress.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/prefs/prefs_file.h"

using namespace nb;

TEST(PrefsDamage, only_what_the_file_says_about_itself_is_damage) {
    const std::pair<int, bool> cases[] = {
        {SQLITE_CORRUPT, true},        {SQLITE_NOTADB, true},       {SQLITE_IOERR, false},
        {SQLITE_IOERR_SHMOPEN, false}, {SQLITE_IOERR_WRITE, false}, {SQLITE_FULL, false},
        {SQLITE_CANTOPEN, false},      {SQLITE_READONLY, false},    {SQLITE_BUSY, false},
        {SQLITE_PERM, false},
    };
    for (const auto& [code, damage] : cases)
        EXPECT_EQ(prefs_file::IsDamage(sqlite::Error(code, "x")), damage) << sqlite3_errstr(code);
}
