#pragma once
// One game engine for the whole test program: building it loads every component type.
#include <cstdint>
#include <string>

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

/// The first bytes of a PNG file claiming `width` x `height` pixels (RGBA, 8 bits): enough for
/// a decoder to read the size, nothing after it.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&png](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC: the decoder does not check it
    return png;
}

}  // namespace nb::test
