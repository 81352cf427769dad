// Writes the seven textures of the shader water into a folder as
// uncompressed 32-bit DDS files: the sky reflection, the foam, Fresnel and
// Phong lookups (computed), the detail normal map and foam mask (from seeded
// tileable noise) and the animated normal volume (noise slices).
//
//   vuxwater OUTPUT_FOLDER
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Texel = std::array<float, 4>; // red, green, blue, alpha in 0..1

// Tileable value noise over a square lattice of `cells` cells a side.
class Noise {
public:
    // Fills the lattice by xorshift, so one seed gives the same texture on every run. The seed
    // must not be zero: shifts and xors of zero stay zero, and every value would be 0. The low 16
    // bits over 65535 give 0..1 inclusive.
    Noise(uint32_t seed, int cells) : cells_(cells), values_(static_cast<size_t>(cells * cells)) {
        for (float& v : values_) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            v = static_cast<float>(seed & 0xFFFF) / 65535.0f;
        }
    }
    // x and y in lattice units; wraps.
    float At(float x, float y) const {
        // Floor, not truncation, because NormalAt samples left of 0. With 8 cells, x = -0.0625
        // gives cell -1 and fraction 0.9375, so the fraction stays in 0..1.
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = Smooth(x - static_cast<float>(x0));
        const float fy = Smooth(y - static_cast<float>(y0));
        const float top = Mix(Value(x0, y0), Value(x0 + 1, y0), fx);
        const float bottom = Mix(Value(x0, y0 + 1), Value(x0 + 1, y0 + 1), fx);
        return Mix(top, bottom, fy);
    }

private:
    // The slope is 0 at both ends, so neighbouring cells meet without a crease that the normals
    // would show.
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    static float Mix(float a, float b, float t) { return a + (b - a) * t; }
    float Value(int x, int y) const {
        // The remainder keeps the sign in C++, hence the second step: with 8 cells, -1 becomes -1,
        // then 7, the far edge.
        const int wx = ((x % cells_) + cells_) % cells_;
        const int wy = ((y % cells_) + cells_) % cells_;
        return values_[static_cast<size_t>(wy * cells_ + wx)];
    }
    int cells_;
    std::vector<float> values_;
};

// Two octaves of the noise at (u, v) in 0..1.
float Height(const Noise& noise, float u, float v, int cells) {
    const auto c = static_cast<float>(cells);
    // The weights add up to 1, which keeps the height in 0..1. The second octave runs over the
    // lattice twice per tile, so it still meets itself at the edges.
    return 0.65f * noise.At(u * c, v * c) + 0.35f * noise.At(u * c * 2.0f, v * c * 2.0f);
}

// The normal of the height field at (u, v), packed into 0..1.
Texel NormalAt(const Noise& noise, float u, float v, int cells, float step) {
    // Central differences around the point. They are not divided by the distance, so a larger step
    // also makes the bumps look steeper.
    const float dx = Height(noise, u + step, v, cells) - Height(noise, u - step, v, cells);
    const float dy = Height(noise, u, v + step, cells) - Height(noise, u, v - step, cells);
    float nx = -dx * 4.0f;
    float ny = -dy * 4.0f;
    // Before scaling z is 1, so the length is at least 1 and the division cannot fail, even on
    // flat ground.
    float nz = 1.0f;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length;
    ny /= length;
    nz /= length;
    // Moves -1..1 to 0..1; a flat spot becomes 0.5, 0.5, 1, stored as bytes 128, 128, 255.
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1.0f};
}

// Lowest byte first by shifting, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

uint8_t Byte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// One level of A8R8G8B8 texels, depth slices one after the other; a depth
// above 1 makes a volume texture.
bool WriteDds(const std::string& path, int width, int height, int depth,
              const std::function<Texel(int, int, int)>& texel) {
    std::vector<uint8_t> out;
    const bool volume = depth > 1;
    Put32(out, 0x20534444); // "DDS "
    // Counts the header after the magic: seven fields (28 bytes), 44 zero bytes, 32 of pixel
    // format, 8 of caps and 12 zero bytes. The padding below must keep this sum.
    Put32(out, 124);
    Put32(out, 0x1007 | (volume ? 0x800000u : 0u));
    Put32(out, static_cast<uint32_t>(height));
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(width * 4));
    Put32(out, static_cast<uint32_t>(volume ? depth : 0));
    Put32(out, 1);
    out.resize(out.size() + 11 * 4, 0);
    for (const uint32_t v : {32u, 65u, 0u, 32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) {
        Put32(out, v);
    }
    Put32(out, 0x1000);
    Put32(out, volume ? 0x200000u : 0u);
    out.resize(out.size() + 3 * 4, 0);
    for (int z = 0; z < depth; ++z) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Texel t = texel(x, y, z);
                // Blue, green, red, alpha: the byte order that the masks above describe when a
                // texel is read as a little-endian 32-bit value.
                for (const int channel : {2, 1, 0, 3}) {
                    out.push_back(Byte(t[static_cast<size_t>(channel)]));
                }
            }
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// The centre of texel i, so 0 and 1 themselves are never reached: of 64 texels the first is at
// 0.0078 and the last at 0.9922.
float Fraction(int i, int count) {
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
}

// A lookup of 64 texels along u.
std::function<Texel(int, int, int)> Ramp(float (*f)(float)) {
    // The 64 here must match the width given to WriteDds for each lookup.
    return [f](int x, int, int) {
        const float value = f(Fraction(x, 64));
        return Texel{value, value, value, 1.0f};
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vuxwater OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    // The cell counts 8, 16 and 4 are repeated in the Height and NormalAt calls below; change both
    // together, or the tile edges may no longer meet.
    const Noise detail(0x9E3779B9u, 8);
    const Noise foam(0x85EBCA6Bu, 16);
    const Noise waves(0xC2B2AE35u, 4);
    bool ok = WriteDds(folder + "Reflection.dds", 64, 64, 1, [](int, int y, int) {
        const float up = Fraction(y, 64);
        return Texel{0.55f + 0.3f * up, 0.7f + 0.2f * up, 0.95f, 1.0f};
    });
    // The write stands before "&& ok" so that it still runs after an earlier failure; one failure
    // is enough to make the final result false.
    ok = WriteDds(folder + "FoamLookUp.dds", 64, 1, 1, Ramp([](float h) {
                      const float t = std::clamp((h - 0.7f) / 0.3f, 0.0f, 1.0f);
                      return t * t * (3.0f - 2.0f * t);
                  })) &&
         ok;
    // Schlick's approximation: about 0.02 looking straight down (c near 1), 0.05 at c = 0.5 and
    // nearly 1 at a grazing angle.
    ok = WriteDds(folder + "FresnelLookup.dds", 64, 1, 1,
                  Ramp([](float c) { return 0.02f + 0.98f * std::pow(1.0f - c, 5.0f); })) &&
         ok;
    // Falls off steeply: even the last texel, at 0.9922, holds only about 0.61.
    ok = WriteDds(folder + "PhongLookUp.dds", 64, 1, 1,
                  Ramp([](float c) { return std::pow(c, 64.0f); })) &&
         ok;
    ok = WriteDds(folder + "DetailNormalMap.dds", 64, 64, 1,
                  [&detail](int x, int y, int) {
                      return NormalAt(detail, Fraction(x, 64), Fraction(y, 64), 8, 1.0f / 64);
                  }) &&
         ok;
    ok = WriteDds(folder + "FoamMask.dds", 64, 64, 1,
                  [&foam](int x, int y, int) {
                      const float m = Height(foam, Fraction(x, 64), Fraction(y, 64), 16);
                      return Texel{m, m, m, 1.0f};
                  }) &&
         ok;
    ok = WriteDds(folder + "VolumeNormalMap.dds", 32, 32, 8,
                  [&waves](int x, int y, int z) {
                      // Each slice is the same noise moved on by 4 texels in u and 2 in v.
                      // Coordinates beyond 1 are fine because the lattice wraps.
                      const float shift = Fraction(z, 8);
                      return NormalAt(waves, Fraction(x, 32) + shift,
                                      Fraction(y, 32) + shift * 0.5f, 4, 1.0f / 32);
                  }) &&
         ok;
    if (!ok) {
        std::fprintf(stderr, "vuxwater: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
