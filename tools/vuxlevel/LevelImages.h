// The pictures of a level: read from PGM/PPM text files or generated from a
// seed, kept as RGBA pixels and written as TGA files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuxlevel {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A "P2" (grey) or "P3" (colour) text picture with values up to its maximum;
// nothing when the file cannot be read or is malformed.
std::optional<Picture> ReadTextPicture(const std::string& path);

// Rolling ground: grey heights of smooth noise from the seed, within
// `low`..`high` (0..255).
Picture GenerateHeights(int32_t width, int32_t height, uint32_t seed, int32_t low, int32_t high);

// A ground texture: the colour with seeded speckles.
Picture GenerateTexture(int32_t size, uint8_t red, uint8_t green, uint8_t blue, uint32_t seed);

// Vegetation keys: black, with about one point in `spacing` set to the key.
Picture GenerateVegetation(int32_t width, int32_t height, uint32_t key, uint32_t seed,
                           int32_t spacing);

// The picture as a TGA file's bytes, written by the engine's own writer
// through a file at `scratch`; empty when it cannot be written.
std::vector<uint8_t> TgaBytes(const Picture& picture, const std::string& scratch);

} // namespace vuxlevel
