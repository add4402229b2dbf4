#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/asset_location.h"
#include "platform/prefs/temp_dir.h"

namespace fs = std::filesystem;

TEST(AssetLocation, an_installed_binary_uses_its_own_share_folder_and_a_built_one_the_sources) {
    nb::test::TempDir temp;
    const fs::path prefix = temp.Path() / "opt" / "nightblade";
    fs::create_directories(prefix / "share" / "nightblade");
    std::ofstream(prefix / "share" / "nightblade" / "settings.json") << "{}";

    EXPECT_EQ(nb::AssetsForExecutable(prefix / "bin" / "nightblade"), prefix / "share" / "nightblade");
    // Built here and not installed: the source tree's assets, wherever the build put it.
    EXPECT_EQ(nb::AssetsForExecutable(fs::path(NB_TEST_BUILD_TREE) / "src" / "nightblade"),
              fs::path(NB_SOURCE_ASSETS));
    // A share folder without settings is not an asset folder.
    fs::create_directories(temp.Path() / "bare" / "share" / "nightblade");
    EXPECT_NE(nb::AssetsForExecutable(temp.Path() / "bare" / "bin" / "nightblade"),
              temp.Path() / "bare" / "share" / "nightblade");
    // The flag and the environment come first.
    EXPECT_EQ(nb::FindAssets("/given"), fs::path("/given"));
}
