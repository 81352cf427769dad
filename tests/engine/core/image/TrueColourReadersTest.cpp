/*
 * Runs one 3x2 picture and a few special ones through the TGA, BMP, PNG, JPEG and HDR readers and
 * compares the pixels that come out. TGA, BMP and HDR files are assembled by hand, while libpng
 * and libjpeg write theirs, so the readers are also tested apart from the engine's own savers.
 * Rgba and Halves copy a reader's result and free its buffer.
 */
#include "tests/engine/core/image/ImageFixture.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace {

using Quorvane::QVImage;

// A 3x2 picture: top row red, green, blue; bottom row white, grey, half-clear.
const Bytes kPicture = {255, 0,   0,   255, 0,   255, 0,   255, 0,  0,  255, 255,
                        255, 255, 255, 255, 128, 128, 128, 255, 10, 20, 30,  128};

Bytes Pixel(int x, int y) {
    const uint8_t* p = kPicture.data() + (y * 3 + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The first byte announces two bytes of image identification, which a reader must skip to find the
// pixels at offset 20.
Bytes TrueColourReadersTgaHeader(uint8_t type, uint8_t bits, uint8_t descriptor) {
    Bytes out = {2, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, 3);
    Put16(out, 2);
    out.push_back(bits);
    out.push_back(descriptor);
    out.push_back('i'); // image identification of two bytes
    out.push_back('d');
    return out;
}

void PutBgr(Bytes& out, const Bytes& rgba, int bytes) {
    out.insert(out.end(), {rgba[2], rgba[1], rgba[0]});
    if (bytes == 4) {
        out.push_back(rgba[3]);
    }
}

// The picture as a TGA file; run-length files code each row's first two
// pixels as a run when they are equal, else every row as one literal packet.
Bytes Tga(bool runLength, int bits, bool topFirst) {
    Bytes out = TrueColourReadersTgaHeader(runLength ? 10 : 2, static_cast<uint8_t>(bits),
                                           topFirst ? 0x20 : 0);
    for (int stored = 0; stored < 2; ++stored) {
        const int y = topFirst ? stored : 1 - stored;
        if (runLength) {
            // Packet header 2 has the top bit clear for literals and holds the count less one, so
            // it covers the three pixels of a row.
            out.push_back(2);
        }
        for (int x = 0; x < 3; ++x) {
            PutBgr(out, Pixel(x, y), bits / 8);
        }
    }
    return out;
}

// A 24-bit file has no alpha, so its pixels must come back opaque; only the half-clear one then
// differs from kPicture.
Bytes Expected(int bits) {
    Bytes out = kPicture;
    if (bits == 24) {
        for (size_t i = 3; i < out.size(); i += 4) {
            out[i] = 255;
        }
    }
    return out;
}

using ImageReadersTest = ImageTest;

TEST_F(ImageReadersTest, TgaOfEveryKindAndOrderGivesTheSamePicture) {
    for (bool runLength : {false, true}) {
        for (int bits : {24, 32}) {
            for (bool topFirst : {false, true}) {
                int32_t width = 0;
                int32_t height = 0;
                const Bytes got =
                    Rgba(QVImage::LoadTGA, File("p.tga", Tga(runLength, bits, topFirst)), &width,
                         &height);
                EXPECT_EQ(got, Expected(bits))
                    << "run-length " << runLength << " bits " << bits << " top " << topFirst;
                EXPECT_EQ(width, 3);
                EXPECT_EQ(height, 2);
            }
        }
    }
}

TEST_F(ImageReadersTest, TgaRunsStayInsideTheirRowAndRightToLeftRowsAreMirrored) {
    Bytes file = TrueColourReadersTgaHeader(10, 24, 0x20 | 0x10);
    for (int row = 0; row < 2; ++row) {
        file.push_back(0x80 | 4); // a run of 5 in a row of 3
        file.insert(file.end(), {1, 2, static_cast<uint8_t>(row)});
    }
    const Bytes runs = Rgba(QVImage::LoadTGA, File("r.tga", file));
    ASSERT_EQ(runs.size(), 24u);
    // The bytes 1, 2, row are blue, green, red. The two pixels left over from the first run must
    // be dropped: carried into the second row, they would give red 0 here instead of 1.
    EXPECT_EQ(Bytes(runs.begin() + 12, runs.begin() + 16), (Bytes{1, 2, 1, 255}));

    Bytes mirrored = TrueColourReadersTgaHeader(2, 32, 0x20 | 0x10);
    for (int i = 0; i < 6; ++i) {
        // The number goes into the red byte and shows where a stored pixel lands: 0 1 2 becomes 2
        // 1 0, and the second row begins with 5.
        mirrored.insert(mirrored.end(), {0, 0, static_cast<uint8_t>(i), 255});
    }
    const Bytes got = Rgba(QVImage::LoadTGA, File("m.tga", mirrored));
    ASSERT_EQ(got.size(), 24u);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[8], 0);
    EXPECT_EQ(got[12], 5);
}

TEST_F(ImageReadersTest, SavedTgaReadsBackInBothCodings) {
    Bytes wide(130 * 2 * 4, 7); // a run longer than one packet
    // Breaks the run at the second pixel of the first row. The second row stays 130 equal pixels,
    // where a packet holds at most 128.
    wide[4] = 9;
    for (bool runLength : {false, true}) {
        ASSERT_EQ(QVImage::SaveTGA(Path("s.tga").c_str(), runLength, kPicture.data(), 3, 2), 1);
        EXPECT_EQ(Rgba(QVImage::LoadTGA, Path("s.tga")), kPicture);
        ASSERT_EQ(QVImage::SaveTGA(Path("w.tga").c_str(), runLength, wide.data(), 130, 2), 1);
        EXPECT_EQ(Rgba(QVImage::LoadTGA, Path("w.tga")), wide);
    }
    // SaveTGA returns 1 for success and 0 for failure, the reverse of SaveBMP and SavePCX.
    EXPECT_EQ(QVImage::SaveTGA(Path("no/such/x.tga").c_str(), false, kPicture.data(), 3, 2), 0);
}

Bytes TrueColourReadersBmpHeader(int32_t width, int32_t height, int bits, uint32_t compression,
                                 uint32_t offset) {
    Bytes out = {'B', 'M'};
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, compression);
    for (int i = 0; i < 5; ++i) {
        Put32(out, 0);
    }
    return out;
}

// The picture as a bottom-up bitmap of 24 or 32 bits, rows padded to 4 bytes.
Bytes Bmp(int bits) {
    Bytes out = TrueColourReadersBmpHeader(3, 2, bits, 0, 54);
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) {
            PutBgr(out, Pixel(x, y), bits / 8);
        }
        // Three 24-bit pixels take 9 bytes and need 3 more to reach a multiple of 4; 32-bit rows
        // already end on one.
        out.resize(out.size() + (bits == 24 ? 3 : 0), 0);
    }
    return out;
}

TEST_F(ImageReadersTest, TrueColourBitmapsReadWithPaddingAndBottomRowLast) {
    EXPECT_EQ(Rgba(QVImage::LoadBMP32bit, File("a.bmp", Bmp(24))), Expected(24));
    EXPECT_EQ(Rgba(QVImage::LoadBMP32bit, File("b.bmp", Bmp(32))), Expected(32));
    EXPECT_EQ(QVImage::GetBMPBitDepth(Path("a.bmp").c_str()), 24);
    // The depth comes back as 0 both for a header with compression 1, though it says 8 bits, and
    // for a missing file.
    EXPECT_EQ(
        QVImage::GetBMPBitDepth(File("c.bmp", TrueColourReadersBmpHeader(3, 2, 8, 1, 54)).c_str()),
        0);
    EXPECT_EQ(QVImage::GetBMPBitDepth(Path("missing.bmp").c_str()), 0);
}

void WritePng(const std::string& path, int colourType, const Bytes& rows, int width, int height,
              const std::vector<png_color>& palette = {}, const Bytes& alpha = {}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // A grey picture 8 pixels wide is written at 1 bit per pixel, so one byte is a whole row;
    // anything else uses 8 bits per sample.
    const int bits = colourType == PNG_COLOR_TYPE_GRAY && width == 8 ? 1 : 8;
    png_set_IHDR(png, info, width, height, bits, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (!alpha.empty()) {
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    // Palette and transparency must be set before this call, which writes the chunks that go ahead
    // of the image data.
    png_write_info(png, info);
    const size_t rowBytes = rows.size() / height;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows.data() + y * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST_F(ImageReadersTest, PngOfColourPaletteAndGreyComeOutAsRgba) {
    WritePng(Path("c.png"), PNG_COLOR_TYPE_RGBA, kPicture, 3, 2);
    EXPECT_EQ(Rgba(QVImage::LoadPNG, Path("c.png")), kPicture);

    // Only the first entry is given an alpha. PNG treats palette entries past the end of that list
    // as opaque, hence 255 for the second.
    WritePng(Path("p.png"), PNG_COLOR_TYPE_PALETTE, {0, 1}, 2, 1, {{10, 20, 30}, {40, 50, 60}},
             {0});
    EXPECT_EQ(Rgba(QVImage::LoadPNG, Path("p.png")), (Bytes{10, 20, 30, 0, 40, 50, 60, 255}));

    // The bits of 0xA0 start 1, 0, 1, which must expand to white, black, white.
    WritePng(Path("g.png"), PNG_COLOR_TYPE_GRAY, {0xA0}, 8, 1);
    const Bytes grey = Rgba(QVImage::LoadPNG, Path("g.png"));
    ASSERT_EQ(grey.size(), 32u);
    EXPECT_EQ(Bytes(grey.begin(), grey.begin() + 12),
              (Bytes{255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
}

void WriteJpeg(const std::string& path, int width, int height, const Bytes& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Takes its settings from the colour space set above and resets the quality, so it must stand
    // between the two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + y * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void ExpectNear(const Bytes& got, const Bytes& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << i;
    }
}

TEST_F(ImageReadersTest, JpegReadsAsOpaqueRgbaAndSavedJpegReadsBack) {
    Bytes rgb;
    Bytes want;
    // One flat colour loses little in JPEG coding, so a tolerance of 3 per channel is enough.
    for (int i = 0; i < 16 * 8; ++i) {
        rgb.insert(rgb.end(), {200, 100, 50});
        want.insert(want.end(), {200, 100, 50, 255});
    }
    WriteJpeg(Path("a.jpg"), 16, 8, rgb);
    int32_t width = 0;
    ExpectNear(Rgba(QVImage::LoadJPG, Path("a.jpg"), &width), want, 3);
    EXPECT_EQ(width, 16);

    ASSERT_EQ(QVImage::SaveJPG(Path("s.jpg").c_str(), 95, want.data(), 16, 8), 1);
    ExpectNear(Rgba(QVImage::LoadJPG, Path("s.jpg")), want, 3);
    // A path that can't be opened makes SaveJPG return 0 without raising a fatal error, which the
    // next check confirms.
    EXPECT_EQ(QVImage::SaveJPG(Path("no/such/s.jpg").c_str(), 95, want.data(), 16, 8), 0);
    EXPECT_TRUE(fatal.errors().empty());
}

Bytes HdrHeader(const char* size) {
    const std::string text =
        std::string("#?RADIANCE\n# made by a test\nFORMAT=32-bit_rle_rgbe\n\n") + size + "\n";
    return Bytes(text.begin(), text.end());
}

// Frees the buffer after copying it, so the caller's pointer is dead afterwards. count is in
// values, four to a pixel.
std::vector<float> Halves(Imath::half* pixels, int count) {
    std::vector<float> out(pixels, pixels + count);
    std::free(pixels);
    return out;
}

TEST_F(ImageReadersTest, HdrFlatAndRunLengthScanlinesGiveHalfFloats) {
    Bytes flat = HdrHeader("-Y 1 +X 2");
    // A colour is its byte times 2 to the power (exponent - 136). With 136 the bytes come through
    // as 128, 64, 32; exponent 0 means black whatever the bytes say. The fourth value of a pixel
    // is 0.
    flat.insert(flat.end(), {128, 64, 32, 136, 200, 200, 200, 0});
    int32_t width = 0;
    int32_t height = 0;
    auto* pixels = QVImage::LoadHDR(File("f.hdr", flat).c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(Halves(pixels, 8), (std::vector<float>{128, 64, 32, 0, 0, 0, 0, 0}));

    Bytes packed = HdrHeader("-Y 1 +X 8");
    // A run-length scanline starts with 2, 2 and its width in two bytes, then holds the reds,
    // greens, blues and exponents one after another. A count above 128 is a run of count - 128; a
    // smaller one is followed by that many literals.
    packed.insert(packed.end(), {2, 2, 0, 8});
    packed.insert(packed.end(), {128 + 8, 16});               // red: a run
    packed.insert(packed.end(), {8, 1, 2, 3, 4, 5, 6, 7, 8}); // green: literals
    packed.insert(packed.end(), {128 + 4, 0, 4, 1, 1, 1, 1}); // blue: both
    packed.insert(packed.end(), {128 + 7, 137, 1, 0});        // exponent
    pixels = QVImage::LoadHDR(File("p.hdr", packed).c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    const std::vector<float> got = Halves(pixels, 32);
    EXPECT_EQ(got[0], 32.0f);
    EXPECT_EQ(got[1], 2.0f);
    EXPECT_EQ(got[2], 0.0f);
    // Pixel 6, green: byte 7 with exponent 137 gives 7 x 2 = 14.
    EXPECT_EQ(got[24 + 1], 14.0f);
    EXPECT_EQ(got[28], 0.0f); // exponent 0
    EXPECT_TRUE(fatal.errors().empty());
}

} // namespace
