/*
 * Checks that 1, 4 and 8-bit bitmaps, PCX files and a 24-bit bitmap reduced to grey load as 8-bit
 * surfaces, with rows from the top and palette values divided by 4. Files are assembled in memory,
 * written to the test folder and loaded; Indices then reads the surface out and frees it. The last
 * test saves a surface in both formats and loads it again.
 */
#include "tests/engine/core/image/ImageFixture.h"

#include <cstring>

namespace {

using Quorvane::QVImage;
using Palette = uint8_t[256][3];

// paletteBytes only moves the pixel offset in the header, so it must match the length of the
// palette at the front of paletteAndRows, or be 0 when there is none.
Bytes BmpFile(int32_t width, int32_t height, int bits, const Bytes& paletteAndRows,
              uint32_t paletteBytes) {
    Bytes out = {'B', 'M'};
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 54 + paletteBytes);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    out.insert(out.end(), paletteAndRows.begin(), paletteAndRows.end());
    return out;
}

using PalettedReadersTest = ImageTest;

TEST_F(PalettedReadersTest, EightBitBitmapKeepsIndicesAndDividesThePalette) {
    Bytes data(256 * 4, 0);
    data[5 * 4] = 255; // entry 5: blue 255, green 128, red 0
    data[5 * 4 + 1] = 128;
    data.insert(data.end(), {7, 8, 9, 0, 5, 6, 4, 0}); // bottom row first, padded
    Palette palette = {};
    const Bytes indices =
        Indices(QVImage::LoadBMP(File("p.bmp", BmpFile(3, 2, 8, data, 1024)).c_str(), palette));
    EXPECT_EQ(indices, (Bytes{5, 6, 4, 7, 8, 9}));
    // The file stores blue, green, red; the reader returns red first and divides by 4, so 128
    // gives 32 and 255 gives 63.
    EXPECT_EQ(Bytes(palette[5], palette[5] + 3), (Bytes{0, 32, 63}));
}

TEST_F(PalettedReadersTest, SmallDepthsExpandAndTrueColourBecomesGrey) {
    Palette palette = {};
    Bytes one(2 * 4, 0);
    // 0xA0 is 10100000 in binary, and its top three bits are the pixels 1, 0, 1.
    one.insert(one.end(), {0xA0, 0, 0, 0});
    EXPECT_EQ(Indices(QVImage::LoadBMP(File("1.bmp", BmpFile(3, 1, 1, one, 8)).c_str(), palette)),
              (Bytes{1, 0, 1}));
    Bytes four(16 * 4, 0);
    // The high half of a byte comes first: 0x3C gives 3 and 12, 0x50 gives 5.
    four.insert(four.end(), {0x3C, 0x50, 0, 0});
    EXPECT_EQ(Indices(QVImage::LoadBMP(File("4.bmp", BmpFile(3, 1, 4, four, 64)).c_str(), palette)),
              (Bytes{3, 12, 5}));
    const Bytes rgb = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}; // red, green, blue, padding
    EXPECT_EQ(Indices(QVImage::LoadBMP(File("24.bmp", BmpFile(3, 1, 24, rgb, 0)).c_str(), palette)),
              (Bytes{76, 150, 28}));
    // The grey picture gets a ramp as its palette: 200 / 4 = 50.
    EXPECT_EQ(palette[200][0], 50);
}

TEST_F(PalettedReadersTest, PcxRunsAndPaletteDecode) {
    Bytes file(128, 0);
    file[0] = 10;
    file[3] = 8;
    file[8] = 3;  // right 3: width 4
    file[10] = 1; // bottom 1: height 2
    file[66] = 4;
    // A byte with both top bits set holds a count in its low six bits. So 0xC3, 9 is three nines,
    // and the value 0xC5 can only be written as a run of one.
    file.insert(file.end(), {0xC3, 9, 0xC1, 0xC5}); // row 0: 9 9 9 then one 0xC5
    file.insert(file.end(), {1, 2, 3, 4});
    file.push_back(12);
    for (int i = 0; i < 768; ++i) {
        file.push_back(static_cast<uint8_t>(i % 3 == 0 ? 252 : 4));
    }
    Palette palette = {};
    EXPECT_EQ(Indices(QVImage::LoadPCX(File("a.pcx", file).c_str(), palette)),
              (Bytes{9, 9, 9, 0xC5, 1, 2, 3, 4}));
    EXPECT_EQ(Bytes(palette[1], palette[1] + 3), (Bytes{63, 1, 1}));
    EXPECT_EQ(Indices(QVImage::LoadPCX(Path("a.pcx").c_str(), nullptr)).size(), 8u);
}

TEST_F(PalettedReadersTest, SavedBitmapAndPcxReadBack) {
    Palette palette = {};
    for (int i = 0; i < 256; ++i) {
        // Values stay below 64, the range the readers return, so that saving and loading can give
        // back the same palette.
        palette[i][0] = static_cast<uint8_t>(i % 64);
        palette[i][2] = static_cast<uint8_t>(63 - i % 64);
    }
    Bytes indices(5 * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = i < 9 ? 200 : static_cast<uint8_t>(i); // runs of bytes above 191
    }
    Bytes data(1024, 0);
    for (int y = 2; y >= 0; --y) {
        data.insert(data.end(), indices.begin() + y * 5, indices.begin() + y * 5 + 5);
        data.resize(data.size() + 3, 0);
    }
    Palette unused = {};
    Quorvane::QVSurface* surface =
        QVImage::LoadBMP(File("src.bmp", BmpFile(5, 3, 8, data, 1024)).c_str(), unused);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(QVImage::SaveBMP(Path("out.bmp").c_str(), surface, palette), 0);
    EXPECT_EQ(QVImage::SavePCX(Path("out.pcx").c_str(), surface, palette), 0);
    // SavePCX and SaveBMP return 0 for success and 1 when the folder doesn't exist.
    EXPECT_EQ(QVImage::SavePCX(Path("no/such/out.pcx").c_str(), surface, palette), 1);
    EXPECT_EQ(QVImage::SaveBMP(Path("no/such/out.bmp").c_str(), surface, palette), 1);
    // Called only to free the surface, which must not be used afterwards.
    Indices(surface);
    for (const char* name : {"out.bmp", "out.pcx"}) {
        Palette back = {};
        Quorvane::QVSurface* read = std::strstr(name, "bmp")
                                        ? QVImage::LoadBMP(Path(name).c_str(), back)
                                        : QVImage::LoadPCX(Path(name).c_str(), back);
        EXPECT_EQ(Indices(read), indices) << name;
        EXPECT_EQ(std::memcmp(back, palette, sizeof palette), 0) << name;
    }
}

} // namespace
