// One libFuzzer target per loader: NB_FUZZ_KIND names it ("scene", "prefs", ...). Each input is
// written to a scratch file and loaded the way the game loads that kind of file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "load_entry.h"
#include "platform/core/log.h"

namespace {

nb::loading::Bench* bench = nullptr;
nb::loading::Kind kind;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto k = nb::loading::KindByName(NB_FUZZ_KIND);
    if (!k) {
        std::fprintf(stderr, "fuzz: unknown kind %s\n", NB_FUZZ_KIND);
        std::abort();
    }
    kind = *k;
    // Every rejected input logs a line; at thousands a second that is all the fuzzer would do.
    if (!std::getenv("NB_FUZZ_LOG")) nb::Log::SetStderrQuiet(true);
    bench = new nb::loading::Bench(nb::loading::DefaultAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bench->LoadBytes(kind, data, size);
    return 0;
}
