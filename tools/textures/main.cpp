// nb_textures: paints the tileable material textures into <assets>/textures/: for each
// material a colour picture <name>.png and a tangent-space normal map <name>_n.png (x along u,
// y along v, z out of the surface). Run: nb_textures [--out <assets dir>] [--size N]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "painters.h"
#include "platform/render/bitmap.h"

namespace {

int Wrap(int v, int n) {
    return ((v % n) + n) % n;
}

bool Write(const tex::Painter& p, int size, const std::filesystem::path& dir) {
    nb::Bitmap color(size, size), normal(size, size);
    std::vector<float> height(static_cast<std::size_t>(size * size));
    const auto at = [&](int x, int y) -> float& {
        return height[static_cast<std::size_t>(Wrap(y, size) * size + Wrap(x, size))];
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const tex::Sample s = p.paint(u, v);
            color.SetPixel(x, y, nb::Color(glm::clamp(s.color, nb::Vec3(0), nb::Vec3(1)), 1));
            at(x, y) = s.height;
        }
    // Slopes in height per tile, so the bump reads the same whatever the picture's size.
    const float scale = p.bump * static_cast<float>(size) / 256.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f * scale;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f * scale;
            const nb::Vec3 n = glm::normalize(nb::Vec3(-dx, -dy, 1));
            normal.SetPixel(x, y, nb::Color(n * 0.5f + 0.5f, 1));
        }
    return nb::SavePng(color, dir / (p.name + ".png")) && nb::SavePng(normal, dir / (p.name + "_n.png"));
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "assets";
    int size = 256;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") {
            out = argv[i + 1];
        } else if (a == "--size") {
            size = std::stoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: nb_textures [--out <assets dir>] [--size N]\n");
            return 2;
        }
    }
    const auto dir = out / "textures";
    std::filesystem::create_directories(dir);
    for (const tex::Painter& p : tex::AllPainters()) {
        if (!Write(p, size, dir)) return 1;
        std::printf("textures/%s.png, textures/%s_n.png\n", p.name.c_str(), p.name.c_str());
    }
    return 0;
}
