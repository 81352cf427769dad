// The hub's screenshot (QV.DumpScreenshot) written into a folder and read
// back from its 24-bit bitmap as 0xRRGGBB pixels, rows top first.
#pragma once

#include "engine/core/QVEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The dump and the open both use the bare prefix, so the working directory is switched to the
// folder for these two calls and then restored. The bytes are then turned into pixels. A missing
// or short file fails the test without ending it, and pixels that were not read stay 0.
inline std::vector<uint32_t> ScreenshotPixels(const std::string& folder, const std::string& prefix,
                                              int width, int height) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    QV.DumpScreenshot(prefix.c_str());
    std::FILE* file = std::fopen((prefix + "0001.bmp").c_str(), "rb");
    std::filesystem::current_path(previous);
    std::vector<uint8_t> bytes(54 + static_cast<size_t>(width) * 3 * height);
    EXPECT_NE(file, nullptr);
    if (file) {
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Stored rows run bottom first: at height 768, y = 0 reads stored row 767. Rows are taken
        // as unpadded, which a bitmap's are when the width is a multiple of 4.
        const uint8_t* row = bytes.data() + 54 + static_cast<size_t>(height - 1 - y) * width * 3;
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] =
                uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
        }
    }
    return pixels;
}
