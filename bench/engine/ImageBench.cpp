// Decoding of 1024x1024 pictures held in memory: a PNG through libpng, a
// run-length TGA and a DXT1 DDS decompressed for devices without DXT.
#include "engine/core/image/QVImageDDS.h"
#include "engine/core/image/QVImagePNG.h"
#include "engine/core/image/QVImageTGA.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace {

using namespace Quorvane::image;

// Each benchmark builds its file in memory before the timing and then decodes the same bytes in
// every iteration. Picture feeds the PNG and TGA encoders, while DdsFile writes compressed blocks
// directly. The byte rates count the decoded RGBA size, 1024 * 1024 * 4 bytes, and not the file
// size, so the three formats compare directly.
constexpr int32_t kImageSide = 1024;

// A picture with smooth gradients and flat patches, like terrain and uniforms.
std::vector<uint8_t> Picture() {
    std::vector<uint8_t> rgba(size_t{kImageSide} * kImageSide * 4);
    for (int32_t y = 0; y < kImageSide; ++y) {
        for (int32_t x = 0; x < kImageSide; ++x) {
            uint8_t* p = rgba.data() + (size_t(y) * kImageSide + x) * 4;
            // Tiles of 64 pixels are flat along every third diagonal: pixel (130, 70) is in tile
            // (2, 1), whose sum 3 makes it flat.
            const bool flat = (x / 64 + y / 64) % 3 == 0;
            p[0] = flat ? 90 : static_cast<uint8_t>(x / 4);
            p[1] = flat ? 120 : static_cast<uint8_t>(y / 4);
            // The sum reaches 2046 at the far corner, and 2046 / 8 = 255 still fits a byte, as
            // does 1023 / 4 above.
            p[2] = flat ? 40 : static_cast<uint8_t>((x + y) / 8);
            p[3] = 255;
        }
    }
    return rgba;
}

void Append(png_structp png, png_bytep data, size_t length) {
    // The pointer is the vector that PngFile gave to png_set_write_fn, so that vector must stay in
    // place until the writing ends.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> PngFile(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, Append, nullptr);
    png_set_IHDR(png, info, kImageSide, kImageSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < kImageSide; ++y) {
        // Rows are 4096 bytes apart without padding, so row 2 starts at byte 8192.
        png_write_row(png, rgba.data() + size_t(y) * kImageSide * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first, as DDS fields need on any host: 124 becomes 7C 00 00 00.
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<uint8_t> DdsFile() {
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    for (uint32_t value : {124u, 0u, uint32_t(kImageSide), uint32_t(kImageSide), 0u, 0u, 1u}) {
        Put32(file, value);
    }
    // Zeros fill the header up to the pixel format at byte 76, and later up to byte 128, where the
    // blocks begin: 4 bytes of magic plus a header of 124.
    file.resize(76, 0);
    Put32(file, 32);
    Put32(file, 4);
    Put32(file, dds::kDXT1);
    file.resize(128, 0);
    for (uint32_t block = 0; block < uint32_t(kImageSide / 4) * (kImageSide / 4); ++block) {
        // The mask limits the change to the low 16 bits, the block's first colour; the second
        // stays 0x001F. Block 0 keeps 0xF800, and block 1 gets 0xF800 ^ 0x79B1 = 0x81B1.
        Put32(file, 0x001FF800u ^ (block * 2654435761u & 0xFFFF));
        Put32(file, block * 40503u);
    }
    return file;
}

void BM_DecodePNG(benchmark::State& state) {
    const std::vector<uint8_t> file = PngFile(Picture());
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodePNG(file.data(), file.size()));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kImageSide} * kImageSide * 4);
}
BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);

void BM_DecodeTGA(benchmark::State& state) {
    const std::vector<uint8_t> rgba = Picture();
    // The flat patches give the run-length coder runs of 64 pixels or more, while red changes
    // every 4 pixels in the gradients and keeps runs there short.
    const std::vector<uint8_t> file = EncodeTGA(rgba.data(), kImageSide, kImageSide, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeTGA(file.data(), file.size()));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kImageSide} * kImageSide * 4);
}
BENCHMARK(BM_DecodeTGA)->Unit(benchmark::kMillisecond);

void BM_DecodeDDS(benchmark::State& state) {
    const std::vector<uint8_t> file = DdsFile();
    for (auto _ : state) {
        DdsLayout layout;
        benchmark::DoNotOptimize(DecodeDDSTopLevel(file.data(), file.size(), layout));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kImageSide} * kImageSide * 4);
}
BENCHMARK(BM_DecodeDDS)->Unit(benchmark::kMillisecond);

} // namespace
