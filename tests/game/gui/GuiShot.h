// One engine frame with the GUI on the OpenGL device, read back as 0xRRGGBB
// pixels of the 1024x768 screen, rows top first.
#pragma once

#include "tests/support/ScreenshotPixels.h"

#include <string>
#include <vector>

inline constexpr int kShotWidth = 1024;
inline constexpr int kShotHeight = 768;

inline std::vector<uint32_t> GuiShot(const std::string& folder) {
    static int number = 0;
    const std::string prefix = "gui" + std::to_string(++number) + "_";
    QV.NewFrame();
    QV.RenderFrame();
    std::vector<uint32_t> pixels = ScreenshotPixels(folder, prefix, kShotWidth, kShotHeight);
    QV.Flip();
    return pixels;
}
