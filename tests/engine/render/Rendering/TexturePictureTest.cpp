/*
 * Converts small indexed and RGBA pictures with ConvertTexture and ConvertTexture32, then compares
 * the texels read back from the finished texture with values worked out by hand. The number passed
 * to NewTexture picks the conversion, so one picture can become a keyed colour texture, a bump map
 * or a normal map. The indexed cases need a palette filled first and a surface that the test
 * itself releases and deletes afterwards. The last test leaves picture content aside and counts
 * the binding calls that reach the device.
 */
#include "tests/engine/render/Rendering/TextureFixture.h"

namespace {

using Quorvane::QVSurface;
using Quorvane::QVTexture;

using Palette = uint8_t[256][3];

// Index 5 red, 9 green, everything else black.
void ColourPalette(Palette& palette) {
    // Components run from 0 to 63, so 63 is full strength and becomes F in a four-bit channel.
    // Clearing first makes each index that is not set below black.
    std::memset(palette, 0, sizeof(Palette));
    palette[5][0] = 63;
    palette[9][1] = 63;
}

// The picture is 5 wide and 3 high, with red at (1,1) and green at (3,1). Under setting 1 each of
// them passes its colour, with alpha 0, to the black texels around it. Column 2 touches both and
// ends up green, because green is visited later. Setting 3 leaves the black texels at 0.
TEST_F(TextureTest, BlackIsTransparentAndSettingOneBleedsColourIntoItsNeighbours) {
    Start();
    Palette palette;
    ColourPalette(palette);
    const Bytes indices = {0, 0, 0, 0, 0, 0, 5, 0, 9, 0, 0, 0, 0, 0, 0};
    const std::pair<int32_t, std::vector<uint16_t>> cases[] = {
        // A4R4G4B4: the transparent texels took red, then green (visited last).
        {1,
         {0x0F00, 0x0F00, 0x00F0, 0x00F0, 0x00F0, 0x0F00, 0xFF00, 0x00F0, 0xF0F0, 0x00F0, 0x0F00,
          0x0F00, 0x00F0, 0x00F0, 0x00F0}},
        {3, {0, 0, 0, 0, 0, 0, 0xFF00, 0, 0xF0F0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [setting, expected] : cases) {
        QVSurface* surface = Indexed(5, 3, indices);
        QVTexture* texture = NewTexture(setting);
        ASSERT_TRUE(texture->ConvertTexture(surface, palette));
        EXPECT_EQ(FormatOf(texture), D3DFMT_A4R4G4B4);
        // A row is 10 bytes: 5 texels of 2 bytes each.
        EXPECT_EQ(Words(Level(texture->texture, 0, 10)), expected) << "setting " << setting;
        surface->Release();
        QV.DeleteSurface(surface);
    }
}

TEST_F(TextureTest, ReducedPalettisedLevelsTakeTheClosestPaletteColour) {
    Start();
    Palette palette;
    ColourPalette(palette);
    palette[7][0] = 32; // the closest to half red
    Bytes indices(16 * 16, 0);
    // The width is even, so even positions are even columns: each 2x2 block holds two red and two
    // black texels and averages to about 31.5 of 63. Black and full red are both about 31.5 away
    // from that, while index 7 at 32 is half a step away, so level 1 must pick index 7.
    for (size_t i = 0; i < indices.size(); i += 2) {
        indices[i] = 5;
    }
    QVSurface* surface = Indexed(16, 16, indices);
    QVTexture* texture = NewTexture(0);
    ASSERT_TRUE(texture->ConvertTexture(surface, palette));
    // Red 32 of 63 is 129 on the 255 scale: R5G6B5 0x8000.
    EXPECT_EQ(Words(Level(texture->texture, 1, 2))[0], 0x8000);
    surface->Release();
    QV.DeleteSurface(surface);
}

class BumpTest : public TextureTest {
protected:
    void TearDown() override {
        // The normal map test never makes a height picture, so the pointer may still be null here.
        // The surface goes before the base fixture takes the hub down.
        if (heights) {
            heights->Release();
            QV.DeleteSurface(heights);
        }
        TextureTest::TearDown();
    }

    // Starts the hub with a 4x4 height picture whose palette's first
    // component is the index.
    void StartWithHeights() {
        Start();
        std::memset(palette, 0, sizeof(Palette));
        // Sixty-four entries cover the whole component range, so a texel's index can be read
        // directly as its height.
        for (int32_t i = 0; i < 64; ++i) {
            palette[i][0] = static_cast<uint8_t>(i);
        }
        heights = Indexed(4, 4, {0, 10, 20, 30, 5, 5, 5, 5, 0, 8, 0, 8, 1, 2, 3, 4});
    }

    QVTexture* Converted(int32_t setting) {
        QVTexture* texture = NewTexture(setting);
        EXPECT_TRUE(texture->ConvertTexture(heights, palette));
        return texture;
    }

    Palette palette;
    QVSurface* heights = nullptr;
};

// The U byte is the left height minus the right one and the V byte is the one above minus the one
// below, both signed. At (1,0) that is 0 - 20 = -20, stored as 236, and 10 - 5 = 5, the top row
// standing in for the row above it. At (2,2) both side neighbours are 8, which would cancel to 0;
// the local minimum stores the drop of 8 instead.
TEST_F(BumpTest, HeightPicturesBecomeDuDvMaps) {
    Script().formats.push_back({D3DFMT_L6V5U5, D3DRTYPE_TEXTURE, 0});
    StartWithHeights();
    QVTexture* v8u8 = Converted(15);
    ASSERT_NE(v8u8->texture, nullptr);
    EXPECT_EQ(FormatOf(v8u8), D3DFMT_V8U8);
    EXPECT_EQ(v8u8->heightMapFlag, 0);
    // Rows are 8 bytes, so texel (x, y) starts at byte 8y + 2x; (2,2) is at 20.
    const Bytes bytes = Level(v8u8->texture, 0, 8);
    // (1, 0) slopes both ways; (0, 2) uses itself as its left neighbour;
    // (2, 2) is a local minimum; (3, 3) uses its own row below.
    EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 4), (Bytes{236, 5}));
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 18), (Bytes{248, 4}));
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 22), (Bytes{8, 2}));
    EXPECT_EQ(Bytes(bytes.begin() + 30, bytes.begin() + 32), (Bytes{255, 4}));

    QVTexture* l6v5u5 = Converted(13);
    ASSERT_NE(l6v5u5->texture, nullptr);
    EXPECT_EQ(FormatOf(l6v5u5), D3DFMT_L6V5U5);
    const std::vector<uint16_t> words = Words(Level(l6v5u5->texture, 0, 8));
    // The slopes lose three bits to fit five: -20 >> 3 is -3, which is 0x1D in the low five bits,
    // and 5 >> 3 is 0. The luminance in the top six bits is 32, giving 0x8000.
    EXPECT_EQ(words[1], 0x801D);
    EXPECT_EQ(words[10], 0x8001);
}

TEST_F(BumpTest, WithoutTheBumpFormatTheHeightsBecomeAPlainTexture) {
    // With V8U8 gone from the device's list, setting 15 has no bump format to use and the
    // conversion still succeeds with ordinary colours.
    std::erase_if(Script().formats, [](const auto& f) { return f.format == D3DFMT_V8U8; });
    StartWithHeights();
    QVTexture* texture = Converted(15);
    ASSERT_NE(texture->texture, nullptr);
    EXPECT_EQ(FormatOf(texture), D3DFMT_R5G6B5);
    EXPECT_EQ(texture->format, 0);
    // Height 10 of 63 is red 40: R5G6B5 (40 >> 3) << 11.
    EXPECT_EQ(Words(Level(texture->texture, 0, 8))[1], 5 << 11);
    // A missing surface makes the call return false and report one error, which the fixture
    // collects.
    EXPECT_FALSE(NewTexture(15)->InitBumpMap(nullptr, 15, D3DFMT_V8U8, palette));
    EXPECT_EQ(fatal.errors(), (std::vector<std::string>{"Bump map image not loaded|InitBump"}));
}

TEST_F(BumpTest, SettingSeventeenMakesDot3NormalsFromTheBlueHeights) {
    Start();
    // Texels (0,0) and (0,1) empty, (1,0) and (1,1) at full height.
    const Bytes rgba = {0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255};
    QVTexture* texture = NewTexture(17);
    ASSERT_TRUE(texture->ConvertTexture32(rgba.data(), 2, 2));
    EXPECT_EQ(FormatOf(texture), D3DFMT_A8R8G8B8);
    const Bytes level = Level(texture->texture, 0, 8);
    std::vector<uint32_t> normals(4);
    std::memcpy(normals.data(), level.data(), 16);
    // The first row takes itself as its right neighbour; (0,1) slopes up to
    // the right: normal (-1, 0, 1) / sqrt 2.
    EXPECT_EQ(normals, (std::vector<uint32_t>{0, 0x8080FF, 0x2680D9, 0x8080FF}));
    // Components are scaled from 63 to 255 and alpha is set full: 32 * 255 / 63 is 129, or 0x81.
    EXPECT_EQ(QVTexture::Make888(63, 0, 32), 0xFFFF0081u);
}

TEST_F(TextureTest, SelectTextureClampsTheStageAndSkipsRebinding) {
    Script().caps.MaxSimultaneousTextures = 4;
    auto& memory = Start();
    QVTexture* texture = NewTexture(0);
    ASSERT_TRUE(texture->ConvertTexture32(Bytes(8 * 8 * 4).data(), 8, 8));
    QV.frameStamp = 41;
    // Drops the calls made while starting and converting, so the count covers the selections
    // alone.
    memory.Log().Clear();
    // With four stages, 9 is clamped to 3. The repeat finds the texture already bound there, and
    // neither a null pointer nor a texture without a device object causes a call, which leaves one
    // SetTexture.
    QV.SelectTexture(9, texture);
    QV.SelectTexture(9, texture);
    QV.SelectTexture(1, nullptr);
    QV.SelectTexture(1, NewTexture(0));
    EXPECT_EQ(memory.Log().Count("SetTexture"), 1u);
    EXPECT_EQ(QV.currentTexture[3], texture->texture);
    EXPECT_EQ(texture->frameStamp, 41);
}

} // namespace
