/*
 * Makes the RGBA pictures of a level, four bytes a pixel and row after row, and turns them into
 * TGA bytes. A picture is either parsed number by number from a text file or filled by a generator
 * that seeds its own std::mt19937, so equal arguments repeat the same picture with the same
 * standard library. The functions share no state. Callers hand the finished Picture to TgaBytes,
 * which goes through a scratch file on disk.
 */
#include "LevelImages.h"

#include "engine/core/image/QVImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace vuxlevel {
namespace {

// The next number of a text picture, skipping comments.
bool NextNumber(std::istream& in, int64_t& value) {
    std::string token;
    while (in >> token) {
        if (token[0] == '#') {
            // A comment runs to the end of its line, so the rest is dropped before the next token
            // is read.
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        std::istringstream number(token);
        return static_cast<bool>(number >> value);
    }
    return false;
}

} // namespace

std::optional<Picture> ReadTextPicture(const std::string& path) {
    std::ifstream in(path);
    std::string magic;
    if (!(in >> magic) || (magic != "P2" && magic != "P3")) {
        return std::nullopt;
    }
    const int channels = magic == "P3" ? 3 : 1;
    int64_t width = 0;
    int64_t height = 0;
    int64_t maximum = 0;
    // The upper limits keep the pixel buffer at 8192 * 8192 * 4 = 268435456 bytes or less. The
    // maximum must be above zero because the samples are divided by it.
    if (!NextNumber(in, width) || !NextNumber(in, height) || !NextNumber(in, maximum) ||
        width <= 0 || height <= 0 || width > 8192 || height > 8192 || maximum <= 0 ||
        maximum > 65535) {
        return std::nullopt;
    }
    Picture picture{static_cast<int32_t>(width), static_cast<int32_t>(height), {}};
    picture.rgba.reserve(static_cast<size_t>(width * height * 4));
    for (int64_t i = 0; i < width * height; ++i) {
        uint8_t rgb[3] = {};
        for (int c = 0; c < channels; ++c) {
            int64_t value = 0;
            if (!NextNumber(in, value) || value < 0 || value > maximum) {
                return std::nullopt;
            }
            // Rescales to 0..255, rounding down: with a maximum of 15 a sample of 7 becomes 7 *
            // 255 / 15 = 119. The product is taken in 64 bits before the division.
            rgb[c] = static_cast<uint8_t>(value * 255 / maximum);
        }
        if (channels == 1) {
            rgb[1] = rgb[2] = rgb[0];
        }
        picture.rgba.insert(picture.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
    }
    return picture;
}

Picture GenerateHeights(int32_t width, int32_t height, uint32_t seed, int32_t low, int32_t high) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> phase(0.0f, 6.2831853f);
    // The order of the three draws is part of the result: swapping them gives other ground for the
    // same seed.
    const float a = phase(random);
    const float b = phase(random);
    const float c = phase(random);
    Picture picture{width, height, {}};
    const float span = static_cast<float>(high - low);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t col = 0; col < width; ++col) {
            // Whole waves over the grid keep the wrapping world seamless.
            const float u = 6.2831853f * static_cast<float>(col) / static_cast<float>(width);
            const float v = 6.2831853f * static_cast<float>(r) / static_cast<float>(height);
            // The weights 0.5, 0.3 and 0.2 add up to 1, so the wave stays within -1..1. The next
            // step maps that to low..high: with 50 and 150, a wave of 0 gives 50 + 100 * 0.5 =
            // 100.
            const float wave = 0.5f * std::sin(u + a) * std::cos(v + b) +
                               0.3f * std::sin(2.0f * u + 3.0f * v + c) +
                               0.2f * std::cos(3.0f * u - 2.0f * v);
            const auto grey = static_cast<uint8_t>(
                std::clamp(static_cast<float>(low) + span * (wave + 1.0f) * 0.5f, 0.0f, 255.0f));
            picture.rgba.insert(picture.rgba.end(), {grey, grey, grey, 255});
        }
    }
    return picture;
}

Picture GenerateTexture(int32_t size, uint8_t red, uint8_t green, uint8_t blue, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> speckle(-24, 24);
    Picture picture{size, size, {}};
    for (int32_t i = 0; i < size * size; ++i) {
        // One offset serves all three channels, so a speckle changes brightness and leaves the hue
        // alone until a channel is clamped: 250 with an offset of 10 stops at 255.
        const int d = speckle(random);
        const auto shade = [d](uint8_t c) {
            return static_cast<uint8_t>(std::clamp(c + d, 0, 255));
        };
        picture.rgba.insert(picture.rgba.end(), {shade(red), shade(green), shade(blue), 255});
    }
    return picture;
}

Picture GenerateVegetation(int32_t width, int32_t height, uint32_t key, uint32_t seed,
                           int32_t spacing) {
    std::mt19937 random(seed);
    // A point is set when the draw is 0, so a spacing of 50 draws from 0..49. A spacing of 1 or
    // less draws only 0 and sets every point.
    std::uniform_int_distribution<int32_t> pick(0, std::max(spacing, 1) - 1);
    Picture picture{width, height,
                    std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0)};
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        if (pick(random) == 0) {
            // The key holds alpha in its top byte, then red, green and blue: 0xFF102030 is stored
            // as 10 20 30 FF. Points not picked keep all four bytes 0, alpha included.
            picture.rgba[i * 4] = static_cast<uint8_t>(key >> 16);
            picture.rgba[i * 4 + 1] = static_cast<uint8_t>(key >> 8);
            picture.rgba[i * 4 + 2] = static_cast<uint8_t>(key);
            picture.rgba[i * 4 + 3] = static_cast<uint8_t>(key >> 24);
        }
    }
    return picture;
}

std::vector<uint8_t> TgaBytes(const Picture& picture, const std::string& scratch) {
    if (!Quorvane::QVImage::SaveTGA(scratch.c_str(), false, picture.rgba.data(), picture.width,
                                    picture.height)) {
        return {};
    }
    std::ifstream in(scratch, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Closed before the removal, since Windows does not delete a file that is still open this way.
    in.close();
    std::remove(scratch.c_str());
    return bytes;
}

} // namespace vuxlevel
