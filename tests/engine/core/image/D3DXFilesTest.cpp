// D3DX reads the engine's image kinds through the engine's decoder: plain
// textures from every kind, cube and volume textures from DDS files.
#include "engine/core/image/QVImageBMP.h"
#include "engine/core/image/QVImageJPEG.h"
#include "engine/core/image/QVImageTGA.h"
#include "platform/d3dx9/TextureCreate.h"
#include "tests/engine/core/image/ImageFixture.h"

#include <png.h>

#include <filesystem>

namespace {

using Quorvane::QVTexture;

constexpr uint32_t kVolumeCaps = 0x200000;
// In a DDS header 0x200 marks a cube map and the six bits from 0x400 to 0x8000 its faces, so all
// six are declared present.
constexpr uint32_t kCubeCaps = 0xFE00;

// An A8R8G8B8 DDS of 2x2 texels per layer, each layer filled with its own
// byte (1, 2, ...).
Bytes LayeredDds(uint32_t caps2, uint32_t layers) {
    Bytes file = DdsHeader(2, 2, 1, 65, 0, 32, 0x0000FF00, 0xFF000000, caps2);
    // Byte 24 is the low byte of the DDS depth field, counted from the start of the file with its
    // four-byte magic. Only a volume has a depth; for cubes the layers are faces.
    file[24] = caps2 == kVolumeCaps ? static_cast<uint8_t>(layers) : 0;
    // The counter is a single byte, so the layer count has to stay below 255; the tests use at
    // most 6.
    for (uint8_t layer = 1; layer <= layers; ++layer) {
        // Each layer is 2 * 2 texels of 4 bytes, so 16 equal bytes.
        file.insert(file.end(), 16, layer);
    }
    return file;
}

Bytes Png(const Bytes& rgba, uint32_t width, uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // libpng is called twice: without a buffer it only reports the size, and the second call
    // writes into a buffer of that size.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    return out;
}

// One image file together with what D3DX should report and the first texel it should produce.
struct KindCase {
    const char* kind;
    Bytes file;
    D3DXIMAGE_FILEFORMAT fileFormat;
    Bytes firstTexel; // blue, green, red, alpha
};

TEST_F(ImageTest, D3DXMakesTexturesFromEveryImageKind) {
    // Red 200, green 100, blue 50 comes back as 50, 100, 200, because A8R8G8B8 lies in memory with
    // blue first.
    const Bytes rgba = {200, 100, 50, 255, 0, 0, 0, 255};
    uint8_t palette[256][3] = {};
    // Palette parts run from 0 to 63, so 63 in red comes out as 255. The first pixel uses entry 4
    // and must be pure red.
    palette[4][0] = 63;
    const uint8_t indices[2] = {4, 0};
    // Plain white over one whole 8x8 block comes through lossy JPEG unchanged, which allows an
    // exact comparison.
    const Bytes jpegPixels(8 * 8 * 4, 255);
    const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n";
    Bytes radiance(hdr.begin(), hdr.end());
    // The shared exponent 129 scales the bytes by 1/128: 128, 64 and 32 become 1.0, 0.5 and 0.25.
    // Times 255 and cut to whole numbers that is red 255, green 127 and blue 63. The second texel
    // is black.
    for (const uint8_t b : {128, 64, 32, 129, 0, 0, 0, 0})
        radiance.push_back(b);
    const KindCase cases[] = {
        {"TGA",
         Quorvane::image::EncodeTGA(rgba.data(), 2, 1, false),
         D3DXIFF_TGA,
         {50, 100, 200, 255}},
        {"BMP", Quorvane::image::EncodeBMP8(indices, 2, 1, palette), D3DXIFF_BMP, {0, 0, 255, 255}},
        {"PNG", Png(rgba, 2, 1), D3DXIFF_PNG, {50, 100, 200, 255}},
        {"JPEG",
         *Quorvane::image::EncodeJPEG(jpegPixels.data(), 8, 8, 100),
         D3DXIFF_JPG,
         {255, 255, 255, 255}},
        {"HDR", radiance, D3DXIFF_HDR, {63, 127, 255, 255}},
        {"DDS", LayeredDds(0, 1), D3DXIFF_DDS, {1, 1, 1, 1}},
    };
    for (const KindCase& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        // Asking for A8R8G8B8 and one level makes the texels of all kinds comparable byte by byte,
        // whatever format the file has.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      QV.device, c.file.data(), static_cast<UINT>(c.file.size()), D3DX_DEFAULT,
                      D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                      D3DX_FILTER_LINEAR, 0, &info, nullptr, &texture),
                  D3D_OK)
            << c.kind;
        // The reported format is that of the source file, not that of the texture made from it.
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.kind;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const auto* texel = static_cast<const uint8_t*>(locked.pBits);
        EXPECT_EQ(Bytes(texel, texel + 4), c.firstTexel) << c.kind;
        texture->UnlockRect(0);
        texture->Release();
    }
}

TEST_F(ImageTest, D3DXMakesCubeAndVolumeTexturesFromDdsFiles) {
    const Bytes cubeFile = LayeredDds(kCubeCaps, 6);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(QV.device, cubeFile.data(),
                                                    static_cast<UINT>(cubeFile.size()), &cube),
              D3D_OK);
    D3DLOCKED_RECT face{};
    // Negative Z is the sixth face and so filled with 6. The file holds only the top level, so
    // level 1 was made by filtering, which leaves an evenly filled face at 6.
    cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &face, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<const uint8_t*>(face.pBits)[0], 6);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
    cube->Release();

    const Bytes volumeFile = LayeredDds(kVolumeCaps, 4);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemory(
                  QV.device, volumeFile.data(), static_cast<UINT>(volumeFile.size()), &volume),
              D3D_OK);
    D3DVOLUME_DESC desc{};
    volume->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Depth, 4u);
    D3DLOCKED_BOX box{};
    volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY);
    // Level 1 holds slices 0 and 2 of the top level.
    const auto* bits = static_cast<const uint8_t*>(box.pBits);
    // Level 1 of a 2x2x4 volume is 1x1x2, so one step of SlicePitch reaches its second slice.
    // Slices 0 and 2 of the file carry the bytes 1 and 3.
    EXPECT_EQ(Bytes({bits[0], bits[box.SlicePitch]}), (Bytes{1, 3}));
    volume->UnlockBox(1);
    volume->Release();

    // Each kind refuses the other's file.
    EXPECT_EQ(D3DXCreateVolumeTextureFromFileInMemory(QV.device, cubeFile.data(),
                                                      static_cast<UINT>(cubeFile.size()), &volume),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(QV.device, volumeFile.data(),
                                                    static_cast<UINT>(volumeFile.size()), &cube),
              D3DXERR_INVALIDDATA);
}

TEST_F(ImageTest, CubeMapsLoadAsTexturesAndVolumesThroughTheEngineFolders) {
    File("sky.dds", LayeredDds(kCubeCaps, 6));
    File("fog.dds", LayeredDds(kVolumeCaps, 2));
    QVTexture* sky = QV.LoadTexture(Path("sky.dds"));
    ASSERT_NE(sky, nullptr);
    // LoadTexture sees from the file that it is a cube map and fills cubeTexture instead of
    // texture. Code that binds textures should go through Bound, which gives whichever one is set.
    EXPECT_EQ(sky->texture, nullptr);
    ASSERT_NE(sky->cubeTexture, nullptr);
    EXPECT_EQ(sky->Bound(), sky->cubeTexture);
    EXPECT_EQ(sky->width, 2);

    // The volume is loaded by its bare name and found through the current folder. That folder
    // belongs to the global QV, so it is saved and put back before the checks, which may end the
    // test early.
    const std::string previous = QV.fileSystem.GetCurrentFolder();
    QV.fileSystem.ChangeDir(dir.path());
    QVTexture* fog = QV.LoadVolumeTexture("fog.dds");
    QV.fileSystem.SetCurrentFolder(previous);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->name, "fog.dds");
    ASSERT_NE(fog->volumeTexture, nullptr);
    EXPECT_EQ(fog->Bound(), fog->volumeTexture);
    // Both textures belong to QV's resource list, so they are deleted there and not through the
    // local pointers.
    QV.DeleteAllResource(Quorvane::QV_RESOURCE_TEXTURE);
}

} // namespace
