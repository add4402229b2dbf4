#pragma once
// One game engine for the whole test program: building it loads every component type.
#include "load_entry.h"

namespace nb::test {

inline loading::Bench& SharedBench() {
    static loading::Bench bench(loading::DefaultAssets());
    return bench;
}

/// `text` repeated `n` times.
inline std::string Repeat(const std::string& text, int n) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

}  // namespace nb::test
