#pragma once
// An engine with a real offscreen GL renderer (llvmpipe here), or a skipped test when this
// machine can make no GL context at all.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/core.h"
#include "platform/render/bitmap.h"
#include "platform/render/graphics.h"

namespace nb::test {

/// Mesa unloads its software driver when the last context goes and LeakSanitizer then reports
/// the driver's own caches as leaks from an unknown module; keeping it loaded avoids that.
inline void PinSoftwareGlDriver() {
    static const bool pinned =
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
    (void)pinned;
}

/// Asks `renderer` to capture the next frame, runs `frame` to draw it and returns the picture
/// (nullopt when none was written). With NB_SCREENSHOT_DIR set, a copy is kept there as
/// `name`.png (that is how docs/screenshots is made); the temporary file is always removed.
inline std::optional<Bitmap> CaptureFrame(Renderer& renderer, const std::string& name,
                                          const std::function<void()>& frame) {
    const auto file =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name + ".png");
    renderer.CaptureNextFrame(file);
    frame();
    auto image = LoadBitmapFile(file);
    if (const char* dir = std::getenv("NB_SCREENSHOT_DIR"); dir && image) {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(file, std::filesystem::path(dir) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return image;
}

class GlTest : public ::testing::Test {
  protected:
    void MakeGraphics(int w = 160, int h = 120, RendererDesc desc = {.shadowMapSize = 1024}) {
        PinSoftwareGlDriver();
        renderer = CreateHeadlessGraphics(engine, w, h, desc);
        if (!renderer)
            GTEST_SKIP() << "no GL context could be made (SDL offscreen/EGL and SDL_VIDEODRIVER both failed)";
    }
    void SetUp() override { MakeGraphics(); }
    /// Runs one frame and returns what it drew.
    Bitmap Draw() {
        engine.Frame(1.0f / 60.0f);
        return renderer->ReadFrame();
    }

    Engine engine;
    Renderer* renderer = nullptr;
};

inline float Luma(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace nb::test
