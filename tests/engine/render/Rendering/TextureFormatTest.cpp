/*
 * Checks how a texture picks its device format, sizes its picture, builds its mip levels and packs
 * its texels. The tests script the formats and limits of the memory device, start the hub, and
 * then convert small pictures whose results can be worked out by hand. Tests that loop over
 * several devices shut the hub down and put the default script back after each case, because a
 * script must be complete before Start and would otherwise carry over into the next case.
 */
#include "tests/engine/render/Rendering/TextureFixture.h"

#include <tuple>

namespace {

using Quorvane::QVTexture;

// One device and setting with the expected answer. The order of the device list matters, as some
// fall-backs take its first entry.
struct FormatCase {
    std::vector<D3DFORMAT> device;
    int32_t setting;
    D3DFORMAT expected;
    int32_t kind;
    int32_t bytes;
};

TEST_F(TextureTest, EachSettingChoosesItsKindWithEveryFallBack) {
    const std::vector<D3DFORMAT> all = {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                        D3DFMT_L6V5U5, D3DFMT_V8U8,     D3DFMT_A8R8G8B8};
    const std::vector<D3DFORMAT> noBump = {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8};
    const FormatCase cases[] = {
        {all, 0, D3DFMT_R5G6B5, 0, 2},
        {all, 7, D3DFMT_R5G6B5, 0, 2},
        {all, 1, D3DFMT_A4R4G4B4, 4, 2},
        {all, 10, D3DFMT_A4R4G4B4, 4, 2},
        {all, 13, D3DFMT_L6V5U5, 13, 2},
        {all, 14, D3DFMT_V8U8, 15, 2},
        {all, 15, D3DFMT_V8U8, 15, 2},
        {all, 16, D3DFMT_A8R8G8B8, 16, 4},
        {all, 11, D3DFMT_R5G6B5, 0, 2},
        {all, 8, D3DFMT_R5G6B5, 0, 2},
        {all, 40, D3DFMT_R5G6B5, 0, 2},
        {{D3DFMT_V8U8, D3DFMT_R5G6B5}, 13, D3DFMT_V8U8, 15, 2},
        // Without a bump format the first listed format is taken.
        {noBump, 13, D3DFMT_R5G6B5, 0, 1},
        {{D3DFMT_A4R4G4B4, D3DFMT_R5G6B5}, 16, D3DFMT_R5G6B5, 0, 2},
        {{D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8}, 0, D3DFMT_A1R5G5B5, 0, 2},
        {{D3DFMT_A8R8G8B8}, 4, D3DFMT_A8R8G8B8, 0, 1},
    };
    for (const FormatCase& c : cases) {
        // Called with an empty list just to clear the plain texture formats; the loop then adds
        // the case's own without the render-target and dynamic usages that the helper would give
        // them.
        ScriptTextureFormats({});
        for (const D3DFORMAT f : c.device) {
            Script().formats.push_back({f, D3DRTYPE_TEXTURE, 0});
        }
        Start();
        // Neither -1 nor 0 is expected for its variable in the table, so an output that was left
        // unset fails the check.
        int32_t kind = -1;
        int32_t bytes = 0;
        EXPECT_EQ(NewTexture(c.setting)->DetermineFormat(&kind, &bytes), c.expected)
            << "setting " << c.setting << " on " << c.device.size() << " formats";
        EXPECT_EQ(std::tie(kind, bytes), std::tie(c.kind, c.bytes)) << "setting " << c.setting;
        QV.Shutdown();
        Script() = plat::memd3d::Direct3DScript::Default();
    }
}

TEST_F(TextureTest, MipLevelsStopAtEightTexelsOrFiveLevels) {
    Start();
    QVTexture* texture = NewTexture(0);
    EXPECT_EQ(texture->DetermineNumberOfMipmaps(256, 256), 5);
    // A level is added while the smaller side is above 8, up to five in all: 16 gives 16 and 8,
    // while 256 would reach 8 only at a sixth level.
    EXPECT_EQ(texture->DetermineNumberOfMipmaps(16, 16), 2);
    EXPECT_EQ(texture->DetermineNumberOfMipmaps(8, 8), 1);
    // The side of 9 decides, not 1024. It is still above 8, so one more level follows, 4 texels
    // high.
    EXPECT_EQ(texture->DetermineNumberOfMipmaps(1024, 9), 2);
    ASSERT_TRUE(texture->ConvertTexture32(std::vector<uint8_t>(64 * 64 * 4).data(), 64, 64));
    EXPECT_EQ(texture->texture->GetLevelCount(), 4u);
    // A setting of 1 overrides the count worked out from the size, which gave 4 levels for the
    // same picture.
    QV.mipLevels = 1;
    QVTexture* single = NewTexture(0);
    ASSERT_TRUE(single->ConvertTexture32(std::vector<uint8_t>(64 * 64 * 4).data(), 64, 64));
    EXPECT_EQ(single->texture->GetLevelCount(), 1u);
}

TEST_F(TextureTest, LowerLevelsAverageColourAndKeepTheCornersAlpha) {
    Start();
    QVTexture* texture = NewTexture(16);
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < 16 * 16; ++i) {
        const uint8_t x = static_cast<uint8_t>(i % 16);
        rgba[i * 4] = x % 2 ? 100 : 0; // red alternates across each pair
        rgba[i * 4 + 1] = 7;
        // Alpha grows across the row so that keeping a corner differs from averaging: the second
        // square has 20 and 30, and level 1 must hold 20, not 25. Red, 0 and 100 in each pair,
        // must average to 50.
        rgba[i * 4 + 3] = static_cast<uint8_t>(x * 10);
    }
    ASSERT_TRUE(texture->ConvertTexture32(rgba.data(), 16, 16));
    const Bytes level = Level(texture->texture, 1, 8 * 4);
    // B, G, R, A of the first two texels of level 1.
    EXPECT_EQ(Bytes(level.begin(), level.begin() + 8), (Bytes{0, 7, 50, 0, 0, 7, 50, 20}));
}

// The device limits and the engine's mip setting, then the size going in and the size expected
// back.
struct RescaleCase {
    DWORD caps;
    UINT maxSide;
    int32_t mipLevels;
    int32_t width, height, newWidth, newHeight;
};

TEST_F(TextureTest, PicturesAreRescaledToSizesTheDeviceTakes) {
    // Sides are rounded up to a power of two and cut to the device limit, and a square-only device
    // gets the larger side for both. A limit of 0 leaves the size alone. The last two rows show
    // that a device without the power-of-two rule still gets such sizes unless there is just one
    // mip level.
    const RescaleCase cases[] = {
        {D3DPTEXTURECAPS_POW2, 2048, -1, 100, 60, 128, 64},
        {D3DPTEXTURECAPS_POW2, 2048, -1, 5, 5, 8, 8},
        {D3DPTEXTURECAPS_POW2, 2048, -1, 3000, 10, 2048, 16},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 2048, -1, 3000, 10, 2048, 2048},
        {D3DPTEXTURECAPS_POW2, 0, -1, 100, 60, 100, 60},
        {0, 2048, 1, 100, 60, 100, 60},
        {0, 2048, -1, 100, 60, 128, 64},
    };
    for (const RescaleCase& c : cases) {
        ScriptTextureCaps(c.caps, c.maxSide);
        Start();
        QV.mipLevels = c.mipLevels;
        int32_t width = c.width;
        int32_t height = c.height;
        uint8_t* pixels = Picture(Bytes(static_cast<size_t>(width) * height * 4, 9));
        // Width and height are read and then overwritten with the new size. The picture passed in
        // is handed over, so the test frees only the buffer that comes back.
        uint8_t* rescaled = NewTexture(0)->RescaleTexture32(pixels, &width, &height);
        EXPECT_EQ(std::tie(width, height), std::tie(c.newWidth, c.newHeight))
            << c.width << "x" << c.height << " max " << c.maxSide;
        // Reads the last texel of the new size, which shows that the result is filled to its end.
        EXPECT_EQ(rescaled[(static_cast<size_t>(width) * height - 1) * 4], 9);
        QV.free(rescaled);
        QV.Shutdown();
        Script() = plat::memd3d::Direct3DScript::Default();
    }
}

TEST_F(TextureTest, ResamplingTakesTheNearestTexelAndStaysInsideThePicture) {
    ScriptTextureCaps(D3DPTEXTURECAPS_POW2, 2048);
    Start();
    int32_t width = 3;
    int32_t height = 3;
    Bytes rgba(3 * 3 * 4);
    for (size_t i = 0; i < 9; ++i) {
        rgba[i * 4] = static_cast<uint8_t>(i);
    }
    uint8_t* out = NewTexture(0)->RescaleTexture32(Picture(rgba), &width, &height);
    ASSERT_EQ(width, 8);
    // Row 0 steps 3/8 of a texel: 0 0 0 1 1 1 2 2; the last row reads row 2.
    Bytes firstRow, lastRow;
    for (int32_t x = 0; x < 8; ++x) {
        firstRow.push_back(out[x * 4]);
        lastRow.push_back(out[(7 * 8 + x) * 4]);
    }
    EXPECT_EQ(firstRow, (Bytes{0, 0, 0, 1, 1, 1, 2, 2}));
    // Row 7 maps to 7 * 3 / 8, cut down to 2, so the last row never reads past the third source
    // row.
    EXPECT_EQ(lastRow, (Bytes{6, 6, 6, 7, 7, 7, 8, 8}));
    QV.free(out);
    EXPECT_EQ(QVTexture::Resize32(nullptr, 2, 2, 8, 8), nullptr);
}

TEST_F(TextureTest, TexelsArePackedByTheFormatsShifts) {
    // The second texel packs to 0x0822 in R5G6B5: red 8 >> 3 is 1 at bit 11, green 4 >> 2 is 1 at
    // bit 5, and blue 16 >> 3 is 2. The alphas 127 and 128 lie on either side of the point where a
    // single alpha bit turns on.
    const Bytes rgba = {0xF8, 0xFC, 0xF8, 127, 0x08, 0x04, 0x10, 128};
    const std::tuple<std::vector<D3DFORMAT>, int32_t, std::vector<uint16_t>> cases[] = {
        {{D3DFMT_R5G6B5}, 0, {0xFFFF, 0x0822}},
        {{D3DFMT_A1R5G5B5}, 0, {0x7FFF, 0x8402}},
        {{D3DFMT_A4R4G4B4, D3DFMT_R5G6B5}, 1, {0x7FFF, 0x8001}},
    };
    for (const auto& [formats, setting, expected] : cases) {
        ScriptTextureFormats({});
        for (const D3DFORMAT f : formats) {
            Script().formats.push_back({f, D3DRTYPE_TEXTURE, 0});
        }
        Start();
        QVTexture* texture = NewTexture(setting);
        ASSERT_TRUE(texture->ConvertTexture32(rgba.data(), 2, 1));
        EXPECT_EQ(Words(Level(texture->texture, 0, 4)), expected) << "format " << formats[0];
        QV.Shutdown();
        Script() = plat::memd3d::Direct3DScript::Default();
    }
    Start();
    QVTexture* wide = NewTexture(16);
    ASSERT_TRUE(wide->ConvertTexture32(rgba.data(), 2, 1));
    // Nothing is lost at 32 bits, but red and blue change places, from R, G, B, A in the picture
    // to B, G, R, A in the texture.
    EXPECT_EQ(Level(wide->texture, 0, 8), (Bytes{0xF8, 0xFC, 0xF8, 127, 0x10, 0x04, 0x08, 128}));
}

TEST_F(TextureTest, AFailedTextureIsAFatalErrorAndLeavesNoTexture) {
    ScriptTextureCaps(0, 0); // the engine keeps every size, the device takes none
    Start();
    QVTexture* texture = NewTexture(0);
    // The fixture records the fatal error and lets the call go on, so the method has to return
    // false and leave its texture pointer null.
    EXPECT_FALSE(texture->ConvertTexture32(Bytes(4 * 4 * 4).data(), 4, 4));
    EXPECT_EQ(texture->texture, nullptr);
    EXPECT_EQ(fatal.errors(), (std::vector<std::string>{"CreateSurface for texture failed| "}));
}

TEST_F(TextureTest, FloatPicturesKeepTheirHalvesAndAverageTheirLevels) {
    Start();
    std::vector<Imath::half> pixels(16 * 16 * 4, Imath::half(0.0f));
    for (size_t i = 0; i < 16 * 16; ++i) {
        pixels[i * 4] = Imath::half(i % 2 ? 3.0f : 1.0f);
        pixels[i * 4 + 3] = Imath::half(static_cast<float>(i % 16));
    }
    QVTexture* texture = NewTexture(0);
    // The setting of 0 has no say here: float pictures get a 16-bit float format whatever the
    // texture asks for.
    ASSERT_TRUE(texture->ConvertTextureFloat(pixels.data(), 16, 16));
    EXPECT_EQ(FormatOf(texture), D3DFMT_A16B16G16R16F);
    const Bytes level = Level(texture->texture, 1, 8 * 8);
    Imath::half texel[4];
    // Eight bytes make one texel, so this is the second one of level 1, covering columns 2 and 3.
    // Its red is the mean of 1 and 3, while an averaged alpha would be 2.5 and not 2.
    std::memcpy(texel, level.data() + 8, 8);
    EXPECT_EQ(static_cast<float>(texel[0]), 2.0f);
    EXPECT_EQ(static_cast<float>(texel[3]), 2.0f); // the square's top-left alpha
}

} // namespace
