/*
 * Builds small picture files byte by byte and loads them through the QVImage readers. The DDS
 * tests lock the resulting texture and compare it with the bytes put in the file, or with the
 * colours D3DX decodes from them. The last test sends a table of damaged or cut-off files to the
 * reader chosen by extension, expects no picture, and then compares the collected fatal errors
 * with an exact list.
 */
#include "tests/engine/core/image/ImageFixture.h"

#include <png.h>

namespace {

using Quorvane::QVImage;

// Put32 writes the low byte first, so the letters are packed in reverse to appear in the file as
// D, X, T, 1.
constexpr uint32_t kDxt1 = '1' << 24 | 'T' << 16 | 'X' << 8 | 'D';
constexpr uint32_t kDxt5 = '5' << 24 | 'T' << 16 | 'X' << 8 | 'D';

// Colour 0 pure red, colour 1 pure blue; first row red, the rest blue.
const Bytes kDxt1Block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};

// Copies straight from the start of the locked level and ignores the pitch, so ask for one row
// only, or for rows known to lie back to back. The lock is checked with EXPECT because ASSERT
// can't be used in a function that returns a value.
Bytes Level(IDirect3DTexture9* texture, UINT level, size_t bytes) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* first = static_cast<const uint8_t*>(locked.pBits);
    Bytes out(first, first + bytes);
    texture->UnlockRect(level);
    return out;
}

class DdsTest : public ImageTest {
protected:
    IDirect3DBaseTexture9* Load(const Bytes& file) {
        width = height = 0;
        return QVImage::LoadDDSTexture(File("t.dds", file).c_str(), &width, &height);
    }
    int32_t width = 0;
    int32_t height = 0;
};

TEST_F(DdsTest, CompressedLevelsAreStoredAsTheyStand) {
    // A level count of 0 still has to give one level. A 4x4 DXT1 picture is a single 8-byte block,
    // which must come back unchanged.
    Bytes file = DdsHeader(4, 4, 0, 4, kDxt1, 0, 0, 0);
    file.insert(file.end(), kDxt1Block.begin(), kDxt1Block.end());
    IDirect3DBaseTexture9* texture = Load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(Level(static_cast<IDirect3DTexture9*>(texture), 0, 8), kDxt1Block);
    texture->Release();

    Bytes two = DdsHeader(4, 4, 2, 4, kDxt5, 0, 0, 0); // levels of 4x4 and 2x2
    // A DXT5 block takes 16 bytes and the 2x2 level still fills a whole one, so 32 bytes cover
    // both levels. The rising values tell them apart: level 1 must hold 16 to 31.
    for (int i = 0; i < 32; ++i) {
        two.push_back(static_cast<uint8_t>(i));
    }
    texture = Load(two);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Level(static_cast<IDirect3DTexture9*>(texture), 1, 16),
              Bytes(two.end() - 16, two.end()));
    texture->Release();
}

TEST_F(DdsTest, PlainColourRowsFollowThePitchAndCubeMapsHoldSixFaces) {
    Bytes file = DdsHeader(2, 2, 1, 65, 0, 32, 0x0000FF00, 0xFF000000);
    for (uint8_t i = 0; i < 16; ++i) {
        file.push_back(i);
    }
    IDirect3DBaseTexture9* texture = Load(file);
    ASSERT_NE(texture, nullptr);
    // The pixels start after the 128-byte header. Two pixels of 4 bytes make a row of 8, so only
    // the top row is compared and the pitch doesn't matter.
    EXPECT_EQ(Level(static_cast<IDirect3DTexture9*>(texture), 0, 8),
              Bytes(file.begin() + 128, file.begin() + 136));
    texture->Release();

    // The second caps word is what turns the same 2x2 format into a cube map. Six faces of 16
    // bytes follow, each filled with its own number, so reading 5 from the last face shows it came
    // from the right place.
    Bytes cube = DdsHeader(2, 2, 1, 65, 0, 32, 0x0000FF00, 0xFF000000, 0xFE00);
    for (uint8_t face = 0; face < 6; ++face) {
        cube.insert(cube.end(), 16, face);
    }
    texture = Load(cube);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetType(), D3DRTYPE_CUBETEXTURE);
    auto* faces = static_cast<IDirect3DCubeTexture9*>(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(faces->LockRect(D3DCUBEMAP_FACES(5), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[7], 5);
    faces->UnlockRect(D3DCUBEMAP_FACES(5), 0);
    texture->Release();
}

TEST_F(DdsTest, WithoutDxtSupportD3DXDecodesTheBlocks) {
    // Turns off the DXT switch this file depends on; SetUp sets them all again before the next
    // test.
    QV.capabilities.dxt[3] = 0;
    Bytes file = DdsHeader(4, 4, 1, 4, kDxt1, 0, 0, 0);
    file.insert(file.end(), kDxt1Block.begin(), kDxt1Block.end());
    IDirect3DBaseTexture9* texture = Load(file);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    const Bytes pixels = Level(static_cast<IDirect3DTexture9*>(texture), 0, 4 * 4 * 4);
    // Decoded pixels are in blue, green, red, alpha order: the first is the block's red, the last
    // its blue.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(Bytes(pixels.end() - 4, pixels.end()), (Bytes{255, 0, 0, 255}));
    texture->Release();
}

Bytes Truncated(Bytes bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

Bytes TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t mapType = 0) {
    Bytes out = {0, mapType, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.insert(out.end(), {bits, 0x20});
    return out;
}

Bytes BmpHeader(int32_t width, int32_t height, int bits, uint32_t offset) {
    Bytes out = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    // Zero-fills the rest of the 54-byte header and adds 1024 zero bytes, so the file is 1078
    // bytes long whatever size or offset it claims.
    out.resize(54 + 1024, 0);
    return out;
}

// right and bottom are the last column and row, not counts, so 99 and 99 claim 100x100 pixels. No
// rows follow the header.
Bytes PcxHeader(uint16_t right, uint16_t bottom, uint16_t lineBytes) {
    Bytes out(128, 0);
    out[0] = 10;
    out[3] = 8;
    out[8] = static_cast<uint8_t>(right);
    out[9] = static_cast<uint8_t>(right >> 8);
    out[10] = static_cast<uint8_t>(bottom);
    out[11] = static_cast<uint8_t>(bottom >> 8);
    out[66] = static_cast<uint8_t>(lineBytes);
    out[67] = static_cast<uint8_t>(lineBytes >> 8);
    return out;
}

Bytes Text(const std::string& text, const Bytes& after = {}) {
    Bytes out(text.begin(), text.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// A signature and an IHDR chunk, 33 bytes in all, claiming 2147483647 x 1 pixels with no image
// data behind them. Cutting 10 bytes ends the file inside the height field.
Bytes ValidPng() {
    return {0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0x7F,
            0xFF, 0xFF, 0xFF, 0,   0,    0,    1,    8,    6, 0, 0, 0,  0,   0,   0,   0};
}

struct Malformed {
    const char* name;
    Bytes bytes;
};

TEST_F(ImageTest, MalformedPicturesAreRefusedWithoutAPartialResult) {
    const Bytes dxt = DdsHeader(8, 8, 4, 4, kDxt1, 0, 0, 0);
    // Some cases claim more than the file holds: huge.bmp asks for 100000 x 100000 x 3 bytes,
    // which doesn't fit in 32 bits, and rows.bmp needs 360000 bytes but has 1024. Others
    // contradict themselves: width.hdr announces a scanline of 9 in a picture 8 wide, run.hdr has
    // a run of 0x89 - 128 = 9 in a row of 8, and chain.dds lists 9 levels where 4x4 allows 3.
    const Malformed cases[] = {
        {"empty.tga", {}},
        {"mapped.tga", TgaHeader(1, 2, 2, 24, 1)},
        {"huge.tga", TgaHeader(10, 65535, 65535, 32)},
        {"short.tga", Truncated(
                          [] {
                              Bytes b = TgaHeader(2, 2, 2, 32);
                              b.resize(b.size() + 16, 1);
                              return b;
                          }(),
                          1)},
        {"packet.tga",
         [] {
             // Packet 0x83 is a run of 4 pixels, which fills the first of 1000 rows and leaves the
             // rest without data.
             Bytes b = TgaHeader(10, 4, 1000, 24);
             b.insert(b.end(), {0x83, 1, 2, 3});
             return b;
         }()},
        {"depth16.tga", TgaHeader(2, 1, 1, 16)},
        {"huge.bmp", BmpHeader(100000, 100000, 24, 54)},
        {"topdown.bmp", BmpHeader(2, -2, 24, 54)},
        {"offset.bmp", BmpHeader(2, 2, 24, 0x7FFFFFF0)},
        {"rows.bmp", BmpHeader(300, 300, 32, 54)},
        {"huge.pcx", PcxHeader(65535, 65535, 65535)},
        {"rows.pcx", PcxHeader(99, 99, 100)},
        {"noheader.hdr", Text("#?RADIANCE\n\n-Y 2 +X 2\n")},
        {"size.hdr", Text("FORMAT=32-bit_rle_rgbe\n\n-Y 99999999999 +X 2\n")},
        {"width.hdr", Text("FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n", {2, 2, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"flat.hdr", Text("FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n1234567890123456")},
        {"run.hdr", Text("FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n", {2, 2, 0, 8, 0x89, 1, 0, 0, 0, 0, 0, 0})},
        {"short.png", Truncated(ValidPng(), 10)},
        {"huge.png", ValidPng()},
        {"short.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}},
        {"magic.dds", Truncated(DdsHeader(4, 4, 1, 4, kDxt1, 0, 0, 0), 1)},
        {"mips.dds",
         [&] {
             Bytes b = dxt;
             b.resize(b.size() + 32 + 8, 0); // levels 8x8 and 4x4 whole, 2x2 and 1x1 missing
             return b;
         }()},
        {"format.dds", DdsHeader(4, 4, 1, 64, 0, 32, 0x00FF00, 0)},
        {"chain.dds", DdsHeader(4, 4, 9, 4, kDxt1, 0, 0, 0)},
    };
    for (const Malformed& c : cases) {
        const std::string path = File(c.name, c.bytes);
        const std::string kind = path.substr(path.size() - 3);
        int32_t w = -1;
        int32_t h = -1;
        if (kind == "tga") {
            EXPECT_TRUE(Rgba(QVImage::LoadTGA, path).empty()) << c.name;
        } else if (kind == "bmp") {
            EXPECT_TRUE(Rgba(QVImage::LoadBMP32bit, path).empty()) << c.name;
            EXPECT_EQ(QVImage::LoadBMP(path.c_str(), nullptr), nullptr) << c.name;
        } else if (kind == "pcx") {
            EXPECT_EQ(QVImage::LoadPCX(path.c_str(), nullptr), nullptr) << c.name;
        } else if (kind == "hdr") {
            EXPECT_EQ(QVImage::LoadHDR(path.c_str(), &w, &h), nullptr) << c.name;
        } else if (kind == "png") {
            EXPECT_TRUE(Rgba(QVImage::LoadPNG, path).empty()) << c.name;
        } else if (kind == "jpg") {
            EXPECT_TRUE(Rgba(QVImage::LoadJPG, path).empty()) << c.name;
        } else {
            EXPECT_EQ(QVImage::LoadDDSTexture(path.c_str(), &w, &h), nullptr) << c.name;
        }
    }
    // Only the hdr cases and the jpg case report a fatal error; the others just give no picture.
    // The entries follow the table's order, so a new case that reports needs its message at the
    // matching place.
    EXPECT_EQ(fatal.errors(), (std::vector<std::string>{
                                  "RGBE: no format specifier found|LoadHDR",
                                  "RGBE: unknown image size|LoadHDR",
                                  "RGBE: widths of scanline and image are different.|LoadHDR",
                                  "RGBE: not enough data to read in the simple format.|LoadHDR",
                                  "RGBE: difference in size while reading RLE scanline|LoadHDR",
                                  "Error reading jpeg file| ",
                              }));
}

} // namespace
