// Small effect files under tests/fixtures/effects/draw, each drawn over the
// whole screen on the OpenGL device and checked against colours worked out by
// hand; the memory device, given the same draw, records the same calls.
#include "platform/d3d9/memory/MemoryDevice.h"
#include "platform/d3dx9/D3DXMath.h"
#include "platform/d3dx9/Effect.h"
#include "tests/platform/d3d9/gl/GlDeviceFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct ClipVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

struct FixtureDraw {
    const char* file;
    std::vector<D3DXMACRO> macros; // ends with {nullptr, nullptr}
    uint32_t colour;               // 0xRRGGBB over the whole screen
    // Made first, in one pool with the drawn effect; once both are made its
    // "Tint" is set to the colour expected.
    const char* partner = nullptr;
    // Set on the drawn effect before it draws, by name or path.
    std::vector<std::pair<const char*, std::vector<float>>> values = {};
    // When not 0, "Picture" is set to a 4 x 4 texture of this colour.
    D3DCOLOR picture = 0;
};

const FixtureDraw kDraws[] = {
    {"Preprocessor.fx", {{nullptr, nullptr}}, 0xFF0000},
    {"Preprocessor.fx", {{"USE_GREEN", nullptr}, {nullptr, nullptr}}, 0x008000},
    {"Preprocessor.fx", {{"USE_BLUE", "1"}, {nullptr, nullptr}}, 0x0000FF},
    {"PoolDraw.fx", {{nullptr, nullptr}}, 0xFF0000},
    {"PoolDraw.fx", {{nullptr, nullptr}}, 0x00FF80, "PoolPartner.fx"},
    {"StateExpression.fx", {{nullptr, nullptr}}, 0x0000FF},
    {"StateExpression.fx", {{"PURPLE", nullptr}, {nullptr, nullptr}}, 0xFF00FF},
    {"StateExpression.fx", {{"CUT", nullptr}, {nullptr, nullptr}}, 0x000000},
    {"Buffers.fx", {{nullptr, nullptr}}, 0x800080},
    {"Structures.fx",
     {{nullptr, nullptr}},
     0x808000,
     nullptr,
     {{"Sun.colour", {0.5f, 0, 0, 1}},
      {"Sun.direction", {1, 1, 1}},
      {"Waves[0].level", {1}},
      {"Waves[0].tint", {0, 0, 1, 0}},
      {"Waves[1].level", {0.5f}},
      {"Waves[1].tint", {0, 1, 0, 0}}}},
    {"VertexFetch.fx", {{nullptr, nullptr}}, 0x00FF00, nullptr, {}, 0xFF00FF00},
};

// A 4 x 4 texture of one colour.
IDirect3DTexture9* Picture(IDirect3DDevice9* device, D3DCOLOR colour) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < 4; ++y) {
        auto* row =
            reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        std::fill(row, row + 4, colour);
    }
    texture->UnlockRect(0);
    return texture;
}

// Creates the fixture's effect (in `pool` when given); the errors, or "".
std::string Create(IDirect3DDevice9* device, const char* file, const FixtureDraw& draw,
                   ID3DXEffectPool* pool, ID3DXEffect** effect) {
    const std::string path = std::string(VUX_FIXTURES_DIR) + "/effects/draw/" + file;
    ID3DXBuffer* errors = nullptr;
    if (SUCCEEDED(D3DXCreateEffectFromFileA(device, path.c_str(), draw.macros.data(), nullptr, 0,
                                            pool, effect, &errors))) {
        return "";
    }
    std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "?";
    if (errors) {
        errors->Release();
    }
    return text;
}

// The draw's partner made in a new pool; null without one.
ID3DXEffect* MakePartner(IDirect3DDevice9* device, const FixtureDraw& draw,
                         ID3DXEffectPool** pool) {
    ID3DXEffect* partner = nullptr;
    if (draw.partner) {
        EXPECT_EQ(D3DXCreateEffectPool(pool), D3D_OK);
        EXPECT_EQ(Create(device, draw.partner, draw, *pool, &partner), "");
    }
    return partner;
}

// Creates the fixture's effect and draws the clip-space square with its first
// technique's passes; the errors, or "" on success.
std::string DrawFixture(IDirect3DDevice9* device, const FixtureDraw& draw) {
    ID3DXEffectPool* pool = nullptr;
    ID3DXEffect* partner = MakePartner(device, draw, &pool);
    ID3DXEffect* effect = nullptr;
    const std::string errors = Create(device, draw.file, draw, pool, &effect);
    if (pool) {
        pool->Release();
    }
    if (!errors.empty()) {
        return errors;
    }
    if (partner) {
        const D3DXVECTOR4 tint((draw.colour >> 16 & 0xFF) / 255.0f,
                               (draw.colour >> 8 & 0xFF) / 255.0f, (draw.colour & 0xFF) / 255.0f,
                               1.0f);
        partner->SetVector("Tint", &tint);
        partner->Release();
    }
    IDirect3DTexture9* picture = draw.picture ? Picture(device, draw.picture) : nullptr;
    if (picture) {
        effect->SetTexture("Picture", picture);
    }
    for (const auto& [name, values] : draw.values) {
        EXPECT_EQ(effect->SetFloatArray(name, values.data(), static_cast<UINT>(values.size())),
                  D3D_OK)
            << name;
    }
    const ClipVertex square[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                  {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                  {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                  {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ClipVertex));
        effect->EndPass();
    }
    effect->End();
    device->EndScene();
    effect->Release();
    if (picture) {
        device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
        picture->Release();
    }
    return "";
}

class GlEffectFixtureTest : public GlDeviceTest {
protected:
    // The calls each fixture's draw makes, on a memory device.
    std::vector<std::vector<std::string>> MemoryCalls() {
        IDirect3DDevice9* twin = MemoryTwin();
        std::vector<std::vector<std::string>> calls;
        auto* memory = plat::memd3d::AsMemoryDevice(twin);
        for (const FixtureDraw& draw : kDraws) {
            memory->Log().Clear();
            EXPECT_EQ(DrawFixture(twin, draw), "");
            calls.push_back(CallNames(*memory));
        }
        twin->Release();
        return calls;
    }
};

TEST_F(GlEffectFixtureTest, FixturesDrawTheirColoursAndRecordTheSameCallsOnBothDevices) {
    const auto memoryCalls = MemoryCalls();
    for (size_t i = 0; i < std::size(kDraws); ++i) {
        const FixtureDraw& draw = kDraws[i];
        SCOPED_TRACE(std::string(draw.file) + " #" + std::to_string(i));
        gl->Log().Clear();
        gl->Log().SetRecording(true);
        ASSERT_EQ(DrawFixture(device, draw), "");
        gl->Log().SetRecording(false);
        const std::vector<std::string> names = CallNames(*gl);
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrawPrimitiveUP"), 1);
        EXPECT_EQ(names, memoryCalls[i]);
        const std::vector<uint32_t> pixels = Pixels();
        for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {32, 32}, {1, 62}, {62, 62}}) {
            const uint32_t got = pixels[static_cast<size_t>(y) * 64 + static_cast<size_t>(x)];
            EXPECT_TRUE(Near(got, draw.colour)) << x << "," << y << ": " << std::hex << got;
        }
    }
}

} // namespace
