// Decoding of a DDS file's top level (every face or slice) into A8R8G8B8,
// for the D3DX path that serves devices without DXT support.
#include "engine/core/image/QVImageDDS.h"

namespace Quorvane::image {

namespace {

// Each field is scaled by 255 over its own maximum and truncated, so a full field gives exactly
// 255 and a red of 16 gives 16 * 255 / 31 = 131. The top byte stays 0; callers add the alpha.
uint32_t Expand565(uint32_t c) {
    const uint32_t r = (c >> 11 & 31) * 255 / 31;
    const uint32_t g = (c >> 5 & 63) * 255 / 63;
    const uint32_t b = (c & 31) * 255 / 31;
    return r << 16 | g << 8 | b;
}

// Blends two colours channel by channel, with truncation: 255 and 0 under weights 2 and 1 give 510
// / 3 = 170. The loop stops before bit 24, so alpha comes back as 0 and has to be set by the
// caller. The weights must not both be 0.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t value = ((a >> shift & 255) * wa + (b >> shift & 255) * wb) / (wa + wb);
        out |= value << shift;
    }
    return out;
}

// The four colours of a colour block; DXT1 blocks with c0 <= c1 have three
// and a transparent black.
void Palette(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
    const uint32_t c0 = Le16(block);
    const uint32_t c1 = Le16(block + 2);
    colours[0] = Expand565(c0) | 0xFF000000u;
    colours[1] = Expand565(c1) | 0xFF000000u;
    // The order of the two endpoints selects the palette only in DXT1. The other formats carry
    // alpha in a block of their own, so they get four opaque colours here whatever the order.
    if (c0 > c1 || !dxt1) {
        colours[2] = Mix(colours[0], colours[1], 2, 1) | 0xFF000000u;
        colours[3] = Mix(colours[0], colours[1], 1, 2) | 0xFF000000u;
    } else {
        colours[2] = Mix(colours[0], colours[1], 1, 1) | 0xFF000000u;
        colours[3] = 0;
    }
}

// Two pixels share a byte, the lower four bits first: pixel 5 takes the upper half of byte 2.
// Multiplying by 17 spreads 0..15 evenly over 0..255.
uint32_t ExplicitAlpha(const uint8_t* block, int pixel) {
    const uint32_t nibble = block[pixel / 2] >> (pixel % 2 * 4) & 15;
    return nibble * 17;
}

// After the two endpoint bytes come sixteen 3-bit codes packed into six bytes. Codes 0 and 1 pick
// an endpoint; what the rest mean depends on which endpoint is larger.
uint32_t InterpolatedAlpha(const uint8_t* block, int pixel) {
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint64_t bits = 0;
    // Going from the last byte to the first leaves block[2] lowest, so pixel 0 has bits 0 to 2 and
    // pixel 15 has bits 45 to 47.
    for (int i = 5; i >= 0; --i) {
        bits = bits << 8 | block[2 + i];
    }
    const uint32_t code = static_cast<uint32_t>(bits >> (3 * pixel)) & 7;
    if (code < 2) {
        return code == 0 ? a0 : a1;
    }
    // Codes 2 to 7 are six steps from a0 towards a1: with 255 and 0, code 2 gives 6 * 255 / 7 =
    // 218.
    if (a0 > a1) {
        return ((8 - code) * a0 + (code - 1) * a1) / 7;
    }
    if (code >= 6) {
        return code == 6 ? 0 : 255;
    }
    // Only codes 2 to 5 reach this line, four steps between the endpoints: with 0 and 255, code 2
    // gives 255 / 5 = 51.
    return ((6 - code) * a0 + (code - 1) * a1) / 5;
}

// Outside DXT1 a 16-byte block holds 8 bytes of alpha and then the 8 colour bytes; a DXT1 block is
// the colour part alone.
void DecodeBlock(const uint8_t* block, uint32_t format, uint32_t out[16]) {
    const bool dxt1 = format == dds::kDXT1;
    const uint8_t* colour = dxt1 ? block : block + 8;
    uint32_t colours[4];
    Palette(colour, dxt1, colours);
    const uint32_t indices = Le32(colour + 4);
    for (int pixel = 0; pixel < 16; ++pixel) {
        // Each pixel has two index bits, lowest first and row by row, so pixel 5 uses bits 10 and
        // 11.
        uint32_t value = colours[indices >> (2 * pixel) & 3];
        if (!dxt1) {
            // The codes differ only in their last character and so compare in the order of that
            // digit: DXT3 takes explicit alpha, DXT5 interpolated alpha.
            const bool explicitAlpha = format <= dds::FourCC('D', 'X', 'T', '3');
            const uint32_t alpha =
                explicitAlpha ? ExplicitAlpha(block, pixel) : InterpolatedAlpha(block, pixel);
            value = (value & 0xFFFFFF) | alpha << 24;
        }
        out[pixel] = value;
    }
}

// Decodes one layer of the top level, `first` being its first byte, into
// `argb` at the level's width.
void DecodeBlocks(const uint8_t* first, const DdsLayout& layout, uint32_t* argb) {
    const DdsLevel& level = layout.levels.front();
    const size_t blockBytes = layout.format == dds::kDXT1 ? 8 : 16;
    for (uint32_t by = 0; by < level.rows; ++by) {
        // A partly covered block still counts: a width of 10 takes three blocks, the last one
        // starting at column 8.
        for (uint32_t bx = 0; bx * 4 < level.width; ++bx) {
            uint32_t block[16];
            DecodeBlock(first + by * level.rowBytes + bx * blockBytes, layout.format, block);
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + i % 4;
                const uint32_t y = by * 4 + i / 4;
                // Pixels of a block that hang over the right or bottom edge are dropped. Without
                // this test, columns 10 and 11 of a 10-pixel row would land in the next row.
                if (x < level.width && y < level.height) {
                    argb[static_cast<size_t>(y) * level.width + x] = block[i];
                }
            }
        }
    }
}

uint32_t PlainPixel(const uint8_t* p, uint32_t format) {
    switch (format) {
    case dds::kR8G8B8:
        return 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    case dds::kA8R8G8B8:
        // The four bytes, read with the lowest first, already form the output value.
        return Le32(p);
    case dds::kR5G6B5:
        return 0xFF000000u | Expand565(Le16(p));
    case dds::kA1R5G5B5: {
        const uint32_t v = Le16(p);
        return ((v & 0x8000) ? 0xFF000000u : 0) | (v >> 10 & 31) * 255 / 31 << 16 |
               (v >> 5 & 31) * 255 / 31 << 8 | (v & 31) * 255 / 31;
    }
    // Takes every other format as 16 bits with four per channel, alpha on top: 0xF80F becomes
    // alpha 255, red 136, green 0, blue 255. DecodeDDSTopLevel turns away the 16-bit-per-channel
    // formats before they can get here.
    default: {
        const uint32_t v = Le16(p);
        return (v >> 12 & 15) * 17 << 24 | (v >> 8 & 15) * 17 << 16 | (v >> 4 & 15) * 17 << 8 |
               (v & 15) * 17;
    }
    }
}

void DecodePlain(const uint8_t* first, const DdsLayout& layout, uint32_t* argb) {
    const DdsLevel& level = layout.levels.front();
    // Derives the pixel size from the row size, which relies on rows without padding and a width
    // above 0.
    const size_t pixelBytes = level.rowBytes / level.width;
    for (uint32_t y = 0; y < level.height; ++y) {
        for (uint32_t x = 0; x < level.width; ++x) {
            argb[size_t(y) * level.width + x] =
                PlainPixel(first + y * level.rowBytes + x * pixelBytes, layout.format);
        }
    }
}

} // namespace

// Returns the layers one after another, each width * height pixels. `layout` is overwritten as
// soon as parsing succeeds, even if the format is then refused.
std::optional<std::vector<uint32_t>> DecodeDDSTopLevel(const uint8_t* data, size_t size,
                                                       DdsLayout& layout) {
    auto parsed = ParseDDS(data, size);
    if (!parsed) {
        return std::nullopt;
    }
    layout = std::move(*parsed);
    if (!layout.compressed &&
        (layout.format == dds::kG16R16 || layout.format == dds::kA16B16G16R16F)) {
        return std::nullopt;
    }
    const DdsLevel& top = layout.levels.front();
    const size_t layerPixels = static_cast<size_t>(top.width) * top.height;
    // Each cube face has its own run of mipCount levels, so with 10 levels a face, face 2 starts
    // at levels[20]. The size of the first face's top level serves all six.
    const uint32_t layers = layout.cube ? 6 : top.depth;
    std::vector<uint32_t> argb(layerPixels * layers);
    for (uint32_t layer = 0; layer < layers; ++layer) {
        // A cube face's top level starts its face; a volume's slices follow
        // one another in the top level.
        const size_t offset = layout.cube ? layout.levels[layer * layout.mipCount].offset
                                          : top.offset + layer * top.rowBytes * top.rows;
        uint32_t* out = argb.data() + layer * layerPixels;
        if (layout.compressed) {
            DecodeBlocks(data + offset, layout, out);
        } else {
            DecodePlain(data + offset, layout, out);
        }
    }
    return argb;
}

} // namespace Quorvane::image
