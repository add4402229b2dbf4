// The Android paths that also run on Linux: the app's storage folders, and shipped files read
// through SDL's RWops (the APK reader on a phone), with the refusals a damaged package needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/app/device_storage.h"
#include "platform/prefs/prefs.h"

using namespace nb;

namespace {

TEST(DeviceStorage, linux_keeps_progress_where_the_preferences_always_lived) {
    const DeviceStorage s = AppStorage();
    EXPECT_EQ(s.data / "prefs.db", Prefs::DefaultPath());
    EXPECT_EQ(s.config.filename(), "nightblade");
}

TEST(DeviceStorage, packed_files_read_whole_and_bad_ones_are_refused) {
    const std::filesystem::path settings = std::filesystem::path(NB_TEST_ASSETS) / "settings.json";
    std::ifstream in(settings, std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in), {}};
    const auto read = ReadPackedFile(settings.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, expected);

    const auto empty =
        std::filesystem::temp_directory_path() / ("packed-empty-" + std::to_string(::getpid()));
    std::ofstream(empty).close();
    const auto none = ReadPackedFile(empty.string());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    std::filesystem::remove(empty);

    EXPECT_FALSE(ReadPackedFile(settings.string(), 16)) << "larger than allowed";
    EXPECT_FALSE(ReadPackedFile("/nonexistent-nb-folder/x.json"));
    EXPECT_FALSE(ReadPackedFile(std::filesystem::temp_directory_path().string())) << "a folder";
}

}  // namespace
