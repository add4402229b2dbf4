// Every file the fuzzers ever broke a loader with (crashers/<kind>/...) loads safely now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_access.h"

using namespace nb;

TEST(Crashers, each_one_loads_without_a_fault) {
    int files = 0;
    for (const auto& dir : std::filesystem::directory_iterator(NB_CRASHERS)) {
        if (!dir.is_directory()) continue;
        const auto kind = loading::KindByName(dir.path().filename().string());
        // The folder name selects the loader, so an unknown one stops the test here, before `kind`
        // is dereferenced.
        ASSERT_TRUE(kind) << "crashers folder " << dir.path() << " names no loader";
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
            std::ifstream in(f.path(), std::ios::binary);
            // The extra parentheses around the first argument keep this from being parsed as a
            // function declaration.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NO_THROW(test::SharedBench().LoadBytes(
                *kind, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                << f.path();
            ++files;
        }
    }
    // Without this count, an empty crashers folder would pass with nothing loaded.
    EXPECT_GT(files, 0) << "the known faults are kept as files";
}
