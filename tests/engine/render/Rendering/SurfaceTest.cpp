/*
 * Checks the surface class through its pixels: locking, rescaling, stretching, reading back from a
 * target and turning into a texture. Filled and Indexed make surfaces with known bytes, and At
 * reads single bytes back under a lock of its own. The drawing tests set a target surface on the
 * global graphics object and take it off again before they free it, so that no pointer to a dead
 * surface remains there.
 */
#include "tests/engine/render/Rendering/TextureFixture.h"

namespace {

using Quorvane::QV_RGBINFO;
using Quorvane::QVSurface;

// A surface of that size and format with every byte set to `fill`.
QVSurface* Filled(int32_t width, int32_t height, D3DFORMAT format, uint8_t fill) {
    QVSurface* surface = QV.CreateSurface(width, height, format);
    int32_t pitch = 0;
    uint8_t* bits = surface->Lock(&pitch);
    // Fills whole rows by pitch, so any padding after the pixels is set as well.
    std::memset(bits, fill, static_cast<size_t>(pitch) * height);
    surface->Unlock();
    return surface;
}

// x counts bytes, not pixels: in a 16-bit format, pixel 2 of a row begins at x = 4.
uint8_t At(QVSurface* surface, int32_t x, int32_t y) {
    int32_t pitch = 0;
    const uint8_t value = surface->Lock(&pitch)[y * pitch + x];
    surface->Unlock();
    return value;
}

// Release gives up the picture and DeleteSurface the object, so a surface that MakeTexture has
// already emptied needs only the second call.
void Free(QVSurface* surface) {
    surface->Release();
    QV.DeleteSurface(surface);
}

TEST_F(TextureTest, ASurfaceWithoutSizeHasNoPicture) {
    Start();
    QVSurface empty(0, 16, D3DFMT_P8);
    int32_t pitch = -1;
    QV_RGBINFO info{};
    EXPECT_EQ(empty.surface, nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.Lock(&pitch), nullptr);
    EXPECT_EQ(empty.GetRGBInfo(&info), 0);
    empty.Rescale();
    EXPECT_EQ(empty.surface, nullptr);
}

TEST_F(TextureTest, RescaleStretchesAgainst2048WhenNoLimitIsKnown) {
    ScriptTextureCaps(D3DPTEXTURECAPS_POW2, 4096);
    Start();
    QV.capabilities.maxTextureWidth = QV.capabilities.maxTextureHeight = 0;
    Bytes indices(3000 * 100);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 3000; ++x) {
            // 251 keeps the value within a byte and, being no power of two, keeps the pattern from
            // repeating in step with the new sizes.
            indices[y * 3000 + x] = static_cast<uint8_t>((x + y) % 251);
        }
    }
    QVSurface* surface = Indexed(3000, 100, indices);
    QV.graphics.SetClip(1, 2, 3, 4);
    surface->Rescale();
    EXPECT_EQ(surface->GetWidth(), 2048);
    EXPECT_EQ(surface->GetHeight(), 128);
    EXPECT_EQ(At(surface, 0, 0), 0);
    EXPECT_EQ(At(surface, 1, 2), 2);       // source (1, 1)
    EXPECT_EQ(At(surface, 2047, 127), 85); // source (2998, 99)
    // Rescale must leave the caller's clip rectangle as it was set above.
    EXPECT_EQ(QV.graphics.clipRight, 3.0f);
    Free(surface);
}

TEST_F(TextureTest, WithOneMipLevelAndNoPowerOfTwoRuleSurfacesKeepTheirSize) {
    ScriptTextureCaps(0, 4096);
    Start();
    QV.mipLevels = 1;
    QVSurface* surface = Filled(100, 60, D3DFMT_P8, 1);
    surface->Rescale();
    EXPECT_EQ(surface->GetWidth(), 100);
    EXPECT_EQ(surface->GetHeight(), 60);
    Free(surface);
}

TEST_F(TextureTest, RGBInfoDescribesTheSurfaceFormat) {
    Start();
    QVSurface surface(4, 4, D3DFMT_R5G6B5);
    QV_RGBINFO info{};
    QV.currentMode.bitsPerPixel = 16;
    ASSERT_EQ(surface.GetRGBInfo(&info), 1);
    // The entries run blue, green, red. At 16 bits red is cut by 3 to five bits and placed at bit
    // 11, so 0xF8 becomes 31 and then 0xF800.
    EXPECT_EQ(Bytes(info.mask, info.mask + 3), (Bytes{31, 63, 31}));
    EXPECT_EQ(Bytes(info.rightShift, info.rightShift + 3), (Bytes{3, 2, 3}));
    EXPECT_EQ(Bytes(info.leftShift, info.leftShift + 3), (Bytes{0, 5, 11}));
    QV.currentMode.bitsPerPixel = 32;
    ASSERT_EQ(surface.GetRGBInfo(&info), 1);
    EXPECT_EQ(Bytes(info.rightShift, info.rightShift + 3), (Bytes{0, 0, 0}));
    surface.Release();
}

TEST_F(TextureTest, ResizeStretchesIntoTheClippedTarget) {
    Start();
    QVSurface* source = Indexed(4, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    QVSurface* target = Filled(8, 8, D3DFMT_P8, 0xEE);
    QV.graphics.SetTargetSurface(target);
    ASSERT_NE(QV.graphics.LockTargetSurface(), nullptr);
    // The clip edges are inclusive and may lie outside the surface: columns 2 to 5 are drawn, and
    // the bottom of 20 ends at row 7.
    QV.graphics.SetClip(2, 2, 5, 20);
    target->Resize(7, 7, 0, 0, source);
    QV.graphics.UnlockTargetSurface();
    Bytes rows;
    for (int32_t y : {1, 2, 7}) {
        for (int32_t x = 0; x < 8; ++x) {
            rows.push_back(At(target, x, y));
        }
    }
    // Each source pixel covers 2 by 2 target pixels. Target (2, 2) reads source (1, 1), which is
    // 5, and row 7 reads source row 3, which gives 13 and 14.
    EXPECT_EQ(rows, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, //
                           0xEE, 0xEE, 5,    5,    6,    6,    0xEE, 0xEE, //
                           0xEE, 0xEE, 13,   13,   14,   14,   0xEE, 0xEE}));
    QV.graphics.SetTargetSurface(nullptr);
    Free(source);
    Free(target);
}

TEST_F(TextureTest, ReadRegionCopiesOnlyWhatLiesInBothSurfaces) {
    Start();
    QVSurface* target = QV.CreateSurface(4, 4, D3DFMT_R5G6B5);
    int32_t pitch = 0;
    uint8_t* bits = target->Lock(&pitch);
    for (int32_t i = 0; i < 4 * pitch; ++i) {
        bits[i] = static_cast<uint8_t>(i);
    }
    target->Unlock();
    QVSurface* copy = Filled(8, 8, D3DFMT_R5G6B5, 0xEE);
    QV.graphics.SetTargetSurface(target);
    // Only pixels 2 and 3 of rows 2 and 3 exist in the target. They go to the top left of the
    // copy, four bytes a row, and the rest keeps 0xEE.
    copy->ReadRegion(2, 2, 20, 20);
    EXPECT_EQ(At(copy, 0, 0), 2 * 8 + 4);
    EXPECT_EQ(At(copy, 3, 1), 3 * 8 + 7);
    EXPECT_EQ(At(copy, 4, 0), 0xEE);
    EXPECT_EQ(At(copy, 0, 2), 0xEE);
    copy->ReadRegion(-1, 0, 0, 0);
    EXPECT_EQ(At(copy, 0, 0), 2 * 8 + 4); // the byte left of the target
    // Pixel 0 of the target lands one pixel in, at byte 2, because the region began at -1.
    EXPECT_EQ(At(copy, 2, 0), 0);
    QV.graphics.SetTargetSurface(nullptr);
    Free(target);
    Free(copy);
}

TEST_F(TextureTest, MakeTextureConvertsTheRescaledPictureAndEmptiesTheSurface) {
    ScriptTextureCaps(D3DPTEXTURECAPS_POW2, 4096);
    Start();
    QV.SetTextureFormat(16);
    QV.palette[3][1] = 63;
    QVSurface* surface = Filled(5, 5, D3DFMT_P8, 3);
    Quorvane::QVTexture* texture = surface->MakeTexture("made");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(surface->surface, nullptr);
    EXPECT_EQ(std::pair(texture->width, texture->height), std::pair(8, 8));
    EXPECT_EQ(texture->format, 16);
    const Bytes level = Level(texture->texture, 0, 4);
    // Bytes are in B, G, R, A order. The palette's green of 63 is the top of a six-bit range and
    // is widened to 255, and alpha is opaque.
    EXPECT_EQ(Bytes(level.begin(), level.begin() + 4), (Bytes{0, 255, 0, 255}));
    QV.palette[3][1] = 0;
    QV.DeleteSurface(surface);
    // An empty surface still yields a texture object, one of zero width, and not null.
    EXPECT_EQ(QVSurface().MakeTexture("empty")->width, 0);
}

} // namespace
