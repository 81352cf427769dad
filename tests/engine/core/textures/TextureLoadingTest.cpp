/*
 * Writes small pictures into a temporary directory, loads them through QV.LoadTexture on the hub's
 * device and compares the texels that reach the texture's first level. The tests share the global
 * QV, so the fixture sets formats and limits before each test, and afterwards deletes the textures
 * while the device still exists, then the hub. The last two tests use the same fixture for the
 * render method table and for calls passed on to the device.
 */
#include "engine/core/QVEngine.h"
#include "engine/core/image/QVImage.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/FatalErrors.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Quorvane::QVEngine;
using Quorvane::QVImage;
using Quorvane::QVTexture;
using Bytes = std::vector<uint8_t>;

class TextureLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        QV.log.logSwitch = 0;
        hub.emplace(D3DCREATE_HARDWARE_VERTEXPROCESSING);
        ASSERT_TRUE(hub->Created());
        QV.textureFormat = 0;
        // No size limits known: pictures keep their size.
        QV.capabilities = Quorvane::QVCapabilities{};
    }

    void TearDown() override {
        QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
        hub.reset();
        QV.settings.failOnMissingTexture = 0;
        QV.settings.keepPalette = 1;
    }

    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }

    // The first level's bytes of a texture, rows packed.
    static Bytes Level(QVTexture* texture, size_t rowBytes, int32_t rows) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        Bytes out;
        for (int32_t y = 0; y < rows; ++y) {
            // The pitch may be larger than rowBytes, so rows are found by the pitch and only their
            // rowBytes are copied.
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            out.insert(out.end(), row, row + rowBytes);
        }
        texture->texture->UnlockRect(0);
        return out;
    }

    TempDir dir;
    FatalErrors fatal;
    std::optional<HubDevice> hub;
};

TEST_F(TextureLoadingTest, ImageKindsFollowTheExtension) {
    // Only the last path component's extension counts, in any case: dir.png\file has none and
    // gives 0, while t.TGA below x.y gives 9. An unrecognised extension gives 0 too, as .jpeg does
    // although .jpg gives 8.
    const std::pair<const char*, int32_t> cases[] = {
        {"a.pcx", 1},
        {"b.BLK", 3},
        {"c.pak", 4},
        {"d.lbm", 5},
        {"e.IFF", 5},
        {"f.bmp", 6},
        {"g.3df", 7},
        {"h.jpg", 8},
        {"map.jpeg", 0},
        {"i.tga", 9},
        {"j.Dds", 10},
        {"k.png", 11},
        {"l.exr", 12},
        {"m.hdr", 13},
        {"noext", 0},
        {"dir.png\\file", 0},
        {"Maps\\x.y\\t.TGA", 9},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(QVEngine::GetImageType(name), kind) << name;
    }
}

TEST_F(TextureLoadingTest, ASecondLoadOfTheSameNameInAnyCaseReturnsTheFirstTexture) {
    const Bytes rgba = {10, 20, 30, 40, 50, 60, 70, 80};
    ASSERT_EQ(QVImage::SaveTGA(Path("grass.tga").c_str(), false, rgba.data(), 2, 1), 1);
    QV.SetTextureFormat(0x1210); // the tag keeps the low byte: 16, A8R8G8B8
    QVTexture* first = QV.LoadTexture(Path("grass.tga"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2);
    EXPECT_EQ(first->height, 1);
    EXPECT_EQ(first->format, 0x10);
    // A8R8G8B8 lies in memory as blue, green, red, alpha, so the pixel 10, 20, 30, 40 comes back
    // as 30, 20, 10, 40.
    EXPECT_EQ(Level(first, 8, 1), (Bytes{30, 20, 10, 40, 70, 60, 50, 80}));
    // With the file gone, the second load can only succeed by finding the texture already held
    // under that name.
    std::filesystem::remove(Path("grass.tga"));
    std::string upper = Path("GRASS.TGA");
    upper.replace(0, dir.path().size(), dir.path());
    EXPECT_EQ(QV.LoadTexture(upper), first);
}

TEST_F(TextureLoadingTest, PalettisedPicturesKeepTheirPaletteInTheHub) {
    uint8_t palette[256][3] = {};
    palette[7][0] = 63;
    palette[7][2] = 16;
    Bytes pcx(128, 0);
    pcx[0] = 10;
    pcx[3] = 8;
    pcx[66] = 2;
    pcx[8] = 1; // width 2, height 1
    // Two pixels of index 7, too small to be read as run lengths, then the 12 that announces the
    // 256-colour palette ending the file.
    pcx.insert(pcx.end(), {7, 7, 12});
    for (const auto& entry : palette) {
        // The file holds eight bits a channel and the hub's palette six: 63 is written as 252, 16
        // as 64, and QV.palette must give 63 and 16 again.
        pcx.insert(pcx.end(),
                   {uint8_t(entry[0] * 4), uint8_t(entry[1] * 4), uint8_t(entry[2] * 4)});
    }
    dir.Write("p.pcx", std::string(pcx.begin(), pcx.end()));
    QVTexture* texture = QV.LoadTexture(Path("p.pcx"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(QV.palette[7][0], 63);
    EXPECT_EQ(QV.palette[7][2], 16);
    // Setting 0: R5G6B5 of (255, 0, 64).
    EXPECT_EQ(Level(texture, 4, 1), (Bytes{0x08, 0xF8, 0x08, 0xF8}));
}

TEST_F(TextureLoadingTest, HighDynamicRangePicturesBecomeFloatTextures) {
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
    dir.Write("sky.hdr", text + std::string("\x80\x40\x20\x88", 4));
    QVTexture* texture = QV.LoadTexture(Path("sky.hdr"));
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A16B16G16R16F);
    const Bytes level = Level(texture, 8, 1);
    Imath::half red;
    red.setBits(static_cast<uint16_t>(level[0] | level[1] << 8));
    // Red's mantissa is 0x80 and the shared exponent 0x88, so the value is 128 * 2^(136 - 136) =
    // 128.
    EXPECT_EQ(static_cast<float>(red), 128.0f);
}

TEST_F(TextureLoadingTest, UnreadablePicturesGiveNullOrAFatalErrorAndAnEmptyTexture) {
    EXPECT_EQ(QV.LoadTexture(Path("map.jpeg")), nullptr);
    EXPECT_EQ(QV.LoadTexture(Path("missing.png")), nullptr);
    EXPECT_TRUE(fatal.errors().empty());
    QV.settings.failOnMissingTexture = 1;
    // With the setting on, a missing .png gives an object whose Direct3D texture is null, while a
    // missing .dds still gives a null pointer. Both add an error, so callers have two results to
    // check for.
    QVTexture* empty = QV.LoadTexture(Path("missing.png"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->texture, nullptr);
    EXPECT_EQ(QV.LoadTexture(Path("missing.dds")), nullptr);
    EXPECT_EQ(fatal.errors(),
              (std::vector<std::string>{"Cannot open texture|" + Path("missing.png"),
                                        "Cannot open texture|" + Path("missing.dds")}));
}

void SetupA() {}
void SetupB() {}

TEST_F(TextureLoadingTest, RenderMethodsAreSavedChangedAndRestored) {
    const Quorvane::QVRenderMethod kept[2] = {QV.renderMethods[3], QV.renderMethods[255]};
    QV.renderMethods[3] = SetupA;
    // An empty entry must be overwritten by the change as well, and come back as null on
    // restoring.
    QV.renderMethods[255] = nullptr;
    QV.SaveRenderMethods();
    QV.ChangeRenderMethods(SetupB);
    EXPECT_EQ(QV.renderMethods[3], SetupB);
    EXPECT_EQ(QV.renderMethods[255], SetupB);
    QV.RestoreRenderMethods();
    EXPECT_EQ(QV.renderMethods[3], SetupA);
    EXPECT_EQ(QV.renderMethods[255], nullptr);
    QV.renderMethods[3] = kept[0];
    QV.renderMethods[255] = kept[1];
}

TEST_F(TextureLoadingTest, VertexPointersAndConstantsPassStraightThrough) {
    Quorvane::QV_VERTEX vertices[5]{};
    EXPECT_EQ(QVEngine::GetVertexPointer(vertices, 3), &vertices[3]);
    EXPECT_EQ(QVEngine::GetVertexNumber(vertices, &vertices[3]), 3);
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    memory->Log().Clear();
    QV.SetPixelShaderConstant(2, values, 2);
    // The same values are sent twice on purpose: two logged calls show that no cache drops the
    // repeat.
    QV.SetPixelShaderConstant(2, values, 2);
    EXPECT_EQ(memory->Log().Count("SetPixelShaderConstantF"), 2u);
    // The count is stored even when the buffer is null.
    QV.SetHardwareInstancing(4, nullptr, 16);
    EXPECT_EQ(QV.instanceBuffer, nullptr);
    EXPECT_EQ(QV.instanceCount, 4);
    QV.SetHardwareInstancing(0, nullptr, 0);
}

} // namespace
