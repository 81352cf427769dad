// Cube and volume textures: made, locked and written like Direct3D's, and
// sampled by direction or by depth.
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

namespace {

// The field order must match kDirectionFvf: a transformed position, then one coordinate set of
// three floats.
struct KindsDirectionVertex {
    float x, y, z, rhw;
    float s, t, r;
};
// Texture coordinates have two components by default; the size flag widens set 0 to three, which a
// cube direction or a volume depth needs.
constexpr DWORD kDirectionFvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// A pre-transformed square of 8 pixels at (x, 0) sampling one coordinate.
HRESULT Sample(IDirect3DDevice9* device, float x, float s, float t, float r) {
    // The four corners carry the same coordinate, so interpolation changes nothing and the whole
    // square shows a single sample.
    const KindsDirectionVertex v[4] = {{x, 0, 0.5f, 1, s, t, r},
                                       {x + 8, 0, 0.5f, 1, s, t, r},
                                       {x, 8, 0.5f, 1, s, t, r},
                                       {x + 8, 8, 0.5f, 1, s, t, r}};
    device->SetFVF(kDirectionFvf);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(KindsDirectionVertex));
}

void Fill(const D3DLOCKED_RECT& locked, UINT size, D3DCOLOR colour) {
    for (UINT y = 0; y < size; ++y) {
        // Steps by the lock's pitch in bytes, since a row may be longer than size pixels.
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) +
                                                y * static_cast<UINT>(locked.Pitch));
        for (UINT x = 0; x < size; ++x) {
            row[x] = colour;
        }
    }
}

// Indexed by D3DCUBEMAP_FACES, in the order +X, -X, +Y, -Y, +Z, -Z. The colours differ, so a
// swapped face cannot pass.
constexpr D3DCOLOR kFaceColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                      0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

} // namespace

class GlTextureKindsTest : public GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        // The vertices have no colour, so the stage passes the texture through unmodulated.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }
};

TEST_F(GlTextureKindsTest, ACubeTextureShowsTheFaceADirectionPointsAt) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0),
                  D3D_OK);
        Fill(locked, 4, kFaceColours[face]);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    device->SetTexture(0, cube);
    // Same order as the faces: row 3 is (0, -1, 0) and must show kFaceColours[3], yellow.
    const float directions[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    for (UINT face = 0; face < 6; ++face) {
        const float* d = directions[face];
        ASSERT_EQ(Sample(device, 8.0f * face, d[0], d[1], d[2]), D3D_OK);
    }
    device->EndScene();
    for (UINT face = 0; face < 6; ++face) {
        // Face n is drawn from x = 8n, so 8n + 4 is the middle of its square; for face 3 that is
        // pixel 28. The mask drops the alpha that Pixel does not report.
        EXPECT_EQ(Pixel(8 * face + 4, 4), kFaceColours[face] & 0xFFFFFF) << face;
    }

    // A face written again is sampled anew.
    D3DLOCKED_RECT locked{};
    // The cube is still bound and has already been drawn, so this checks that a later lock reaches
    // a texture in use.
    cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0);
    Fill(locked, 4, 0xFFFFFFFF);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    device->BeginScene();
    // Draws over face 5's old square at x = 40 without clearing. The pixel was magenta, so white
    // can only come from the new contents.
    Sample(device, 40, 0, 0, -1);
    device->EndScene();
    EXPECT_EQ(Pixel(44, 4), 0xFFFFFFu);
    device->SetTexture(0, nullptr);
    cube->Release();
}

TEST_F(GlTextureKindsTest, AVolumeTextureShowsTheSliceAtTheDepth) {
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(
        device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume, nullptr),
        D3D_OK);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    // One grey level per depth slice; L8 spreads it to red, green and blue, so 0x40 reads back as
    // 0x404040.
    const uint8_t slices[2] = {0x40, 0xC0};
    for (UINT z = 0; z < 2; ++z) {
        for (UINT y = 0; y < 2; ++y) {
            // A slice starts SlicePitch bytes after the one before it, and a row RowPitch bytes
            // after the last; neither need equal the 2 bytes of a row's data.
            auto* row = static_cast<uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch;
            row[0] = row[1] = slices[z];
        }
    }
    volume->UnlockBox(0);
    device->SetTexture(0, volume);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    // With two slices the centres lie at 0.25 and 0.75, where point sampling is unambiguous. The
    // 0.5 for s and t falls between texels, which does no harm as a slice is uniform.
    ASSERT_EQ(Sample(device, 0, 0.5f, 0.5f, 0.25f), D3D_OK);
    ASSERT_EQ(Sample(device, 8, 0.5f, 0.5f, 0.75f), D3D_OK);
    device->EndScene();
    EXPECT_EQ(Pixel(4, 4), 0x404040u);
    EXPECT_EQ(Pixel(12, 4), 0xC0C0C0u);
    device->SetTexture(0, nullptr);
    volume->Release();
}
