// Shadows drawn on the OpenGL device (SDL's offscreen driver): a box held
// over a plane, lit from above, seen from above. Each kind of shadow darkens
// the plane under the box and leaves the plane beside it lit.
#include "engine/scene/QVShadowMap.h"
#include "engine/scene/QVShadowVolume.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/engine/scene/ShadowMapFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace scenetest;

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr int kSize = 64;

// Two triangles of the quad, clockwise seen from the side the normal points to.
void Quad(std::vector<LitVertex>& out, const D3DXVECTOR3 (&p)[4], const D3DXVECTOR3& n) {
    const D3DXVECTOR3 e1 = p[1] - p[0];
    const D3DXVECTOR3 e2 = p[2] - p[0];
    D3DXVECTOR3 facing;
    D3DXVec3Cross(&facing, &e1, &e2);
    const bool reversed = D3DXVec3Dot(&facing, &n) < 0.0f;
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        const D3DXVECTOR3& q = p[reversed ? 3 - i : i];
        out.push_back({q.x, q.y, q.z, n.x, n.y, n.z, 0.0f, 0.0f});
    }
}

// The plane y = 0 over [-100, 100] in x and z.
std::vector<LitVertex> Plane() {
    std::vector<LitVertex> v;
    Quad(v, {{-100, 0, -100}, {-100, 0, 100}, {100, 0, 100}, {100, 0, -100}}, {0, 1, 0});
    return v;
}

// The box [-15, 15] x [30, 50] x [-15, 15], all six sides.
std::vector<LitVertex> Box() {
    const float a = 15.0f, lo = 30.0f, hi = 50.0f;
    std::vector<LitVertex> v;
    Quad(v, {{-a, hi, -a}, {-a, hi, a}, {a, hi, a}, {a, hi, -a}}, {0, 1, 0});
    Quad(v, {{-a, lo, -a}, {a, lo, -a}, {a, lo, a}, {-a, lo, a}}, {0, -1, 0});
    Quad(v, {{-a, lo, -a}, {-a, hi, -a}, {a, hi, -a}, {a, lo, -a}}, {0, 0, -1});
    Quad(v, {{a, lo, a}, {a, hi, a}, {-a, hi, a}, {-a, lo, a}}, {0, 0, 1});
    Quad(v, {{-a, lo, a}, {-a, hi, a}, {-a, hi, -a}, {-a, lo, -a}}, {-1, 0, 0});
    Quad(v, {{a, lo, -a}, {a, hi, -a}, {a, hi, a}, {a, lo, a}}, {1, 0, 0});
    return v;
}

void DrawTriangles(const std::vector<LitVertex>& v) {
    QV.device->SetFVF(kLitFvf);
    QV.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(v.size() / 3), v.data(),
                               sizeof(LitVertex));
}

// Every pass of the split engine's current technique over the triangles.
void DrawWithEffect(const std::vector<LitVertex>& v) {
    ID3DXEffect* fx = QV.shadowMapEngine.effectInterface;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    fx->SetMatrix("g_mWorld", &identity);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
        fx->BeginPass(p);
        DrawTriangles(v);
        fx->EndPass();
    }
    fx->End();
}

class GlShadowPixelTest : public OnGlDevice<ShadowMapDeviceTest> {
protected:
    void SetUp() override {
        OnGlDevice<ShadowMapDeviceTest>::SetUp();
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
        ASSERT_EQ(QV.device->CreateDepthStencilSurface(
                      kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
                  D3D_OK);
        QV.device->SetDepthStencilSurface(depth);
        view.Open(0, 0, kSize - 1, kSize - 1);
        camera->SetPosition(D3DXVECTOR3(0.0f, 300.0f, -1.0f));
        camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera->SetAspectRatio(1.0f);
        camera->SetNearClip(10.0f);
        camera->SetFarClip(1000.0f);
        camera->SetActive();
    }
    void TearDown() override {
        if (depth) {
            QV.device->SetDepthStencilSurface(nullptr);
            depth->Release();
        }
        OnGlDevice<ShadowMapDeviceTest>::TearDown();
    }
    // The back buffer's pixels as 0xRRGGBB, rows top first.
    static std::vector<uint32_t> Pixels() {
        IDirect3DSurface9* copy = nullptr;
        QV.device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                               &copy, nullptr);
        EXPECT_EQ(QV.device->GetRenderTargetData(QV.backBuffer.surface.surface, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::vector<uint32_t> out(kSize * kSize);
        for (int y = 0; y < kSize; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < kSize; ++x) {
                out[static_cast<size_t>(y * kSize + x)] = row[x] & 0xFFFFFF;
            }
        }
        copy->UnlockRect();
        copy->Release();
        return out;
    }
    // The pixel where the world point shows with the camera's matrices.
    static uint32_t At(const std::vector<uint32_t>& pixels, const D3DXVECTOR3& world) {
        const D3DXMATRIX viewProj = QV.viewTransform * QV.projectionTransform;
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &world, &viewProj);
        const int x = static_cast<int>((p.x + 1.0f) * 0.5f * kSize);
        const int y = static_cast<int>((1.0f - p.y) * 0.5f * kSize);
        return pixels[static_cast<size_t>(y * kSize + x)];
    }
    static int Green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
    // The plane under the box and beside it.
    static std::pair<int, int> UnderAndBeside(const std::vector<uint32_t>& pixels) {
        return {Green(At(pixels, D3DXVECTOR3(0, 0, 0))), Green(At(pixels, D3DXVECTOR3(60, 0, 0)))};
    }
    void ClearBack() {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f,
                         0);
    }
    IDirect3DSurface9* depth = nullptr;
};

// The split engine over the box and plane: casters draw the box into the map,
// receivers the plane with the terrain technique (1 where lit, the ambient
// 0.5 where shadowed).
class GlSplitShadowTest : public GlShadowPixelTest {
protected:
    void Initialize(bool hardware) {
        QV.device->GetDirect3D(&QV.d3d);
        QV.config.windowed = 1;
        QV.adapters[QV.monitorIndex].desktopMode.Format = D3DFMT_X8R8G8B8;
        QV.devices[QV.selectedDevice].type = D3DDEVTYPE_HAL;
        engine().Initialize(128, 128, hardware ? 0 : 1);
        ASSERT_TRUE(engine().Initialized());
        ASSERT_EQ(engine().hardwareShadowMaps, hardware ? 1 : 0);
        engine().SetLightPosition(D3DXVECTOR3(40.0f, 600.0f, 20.0f));
        engine().SetLightTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        engine().SetLightRange(100.0f, 1000.0f);
        engine().SetFOV(60.0f);
        engine().SetStage(1);
        // The map holds linear depth over the fitted light range; a small
        // bias keeps the lit plane from shadowing itself.
        engine().depthBias = 1e-6f;
        engine().slopeScaleDepthBias = 0.0f;
        engine().SetCasterCallback([] {
            QV.shadowMapEngine.StartTechnique_MeshShadow();
            DrawWithEffect(Box());
        });
        engine().SetReceiverCallback([] {
            QV.shadowMapEngine.StartTechnique_TerrainRender();
            QV.SetTexture(1, QV.shadowMapEngine.GetDepthTexture());
            QV.SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            QV.SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            DrawWithEffect(Plane());
        });
    }
    void TearDown() override {
        if (QV.d3d) {
            QV.d3d->Release();
            QV.d3d = nullptr;
        }
        GlShadowPixelTest::TearDown();
    }
};

TEST_F(GlSplitShadowTest, SplitMapsDarkenThePlaneUnderTheBox) {
    for (const bool hardware : {false, true}) {
        Initialize(hardware);
        for (const int splits : {1, 4}) {
            SCOPED_TRACE(testing::Message()
                         << (hardware ? "depth texture" : "R32F") << ", " << splits << " splits");
            engine().splitCount = splits;
            ClearBack();
            QV.device->BeginScene();
            engine().Render();
            QV.device->EndScene();
            EXPECT_TRUE(fatal.errors().empty());
            const auto [under, beside] = UnderAndBeside(Pixels());
            EXPECT_NEAR(under, 128, 8);
            EXPECT_GT(beside, 240);
        }
        engine().Close();
    }
}

// The box as a caster entity of one vertex buffer with shared corners, its
// volume built for a light above and a little aside, and the plane drawn
// unlit in white with its depth.
class GlStencilShadowTest : public GlShadowPixelTest {
protected:
    void SetUp() override {
        GlShadowPixelTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The overlay is an alpha polygon of a registered render method; the
        // tables are put back afterwards for the tests that draw without them.
        std::copy(std::begin(QV.renderMethods), std::end(QV.renderMethods), savedMethods);
        std::copy(std::begin(QV.renderMethodAlpha), std::end(QV.renderMethodAlpha), savedAlpha);
        savedReady = QV.renderMethodsReady;
        savedPixelShaderMethod = QV.pixelShaderRenderMethod;
        QV.renderMethodsReady = 0;
        QV.InitializeRenderMethods();
        ASSERT_TRUE(QV.AllocateAlphaBuffers());
        QV.shadowEngine.Initialize();
        QV.shadowEngine.SetLightMode(1);
        volume.InitializeEntityVolume(BoxEntity(), QV_VOLUME_STATIC | QV_VOLUME_FAR_CAP, 200.0f);
        volume.BuildVolume(D3DXVECTOR3(0.2f, 1.0f, 0.1f));
        current = &volume;
    }
    void TearDown() override {
        current = nullptr;
        QV.shadowEngine.Close();
        QV.shadowEngine = {};
        QV.capabilities.twoSidedStencil = 0;
        QV.FreeAlphaBuffers();
        std::copy(std::begin(savedMethods), std::end(savedMethods), QV.renderMethods);
        std::copy(std::begin(savedAlpha), std::end(savedAlpha), QV.renderMethodAlpha);
        QV.renderMethodsReady = savedReady;
        QV.pixelShaderRenderMethod = savedPixelShaderMethod;
        GlShadowPixelTest::TearDown();
    }
    static QVEntity* BoxEntity() {
        const std::vector<LitVertex> triangles = Box();
        std::vector<D3DXVECTOR3> corners;
        std::vector<uint16_t> indices;
        for (const LitVertex& v : triangles) {
            const D3DXVECTOR3 p(v.x, v.y, v.z);
            const auto found = std::find(corners.begin(), corners.end(), p);
            indices.push_back(static_cast<uint16_t>(found - corners.begin()));
            if (found == corners.end()) {
                corners.push_back(p);
            }
        }
        auto* object = static_cast<QVObject*>(QV.CreateResource("box", QV_RESOURCE_OBJECT));
        AddMesh(object, "box", corners, {{0, 1, 2}});
        auto* vb = new QVVertexBuffer;
        vb->fvf = D3DFVF_XYZ;
        vb->vertexStride = 12;
        vb->vertexCount = static_cast<int32_t>(corners.size());
        vb->indexCount = static_cast<int32_t>(indices.size());
        vb->CreateBuffer(D3DFVF_XYZ, 12, vb->vertexCount, vb->indexCount, 0, nullptr);
        std::memcpy(QV.LockVertexBuffer(vb->vertexBuffer), corners.data(), corners.size() * 12);
        QV.UnlockVertexBuffer(vb->vertexBuffer);
        std::memcpy(QV.LockIndexBuffer(vb->indexBuffer, vb->indexCount * 2), indices.data(),
                    indices.size() * 2);
        QV.UnlockIndexBuffer(vb->indexBuffer);
        object->segmentBuffers = AllocArray<QV_SEGMENTBUFFER>(1);
        object->segmentBuffers[0].count = 1;
        object->segmentBuffers[0].materialBuffers = AllocArray<QV_MATERIALBUFFER>(1);
        object->segmentBuffers[0].materialBuffers[0] = {nullptr, vb};
        QVEntity* entity = QV.CreateEntity(object, "box");
        entity->Transform();
        return entity;
    }
    // The plane with its depth, the volumes counted, the overlay drawn.
    std::vector<uint32_t> Frame() {
        ClearBack();
        QV.device->BeginScene();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        QV.SetWorldTransform(&identity);
        QV.device->SetTransform(D3DTS_VIEW, &QV.viewTransform);
        QV.device->SetTransform(D3DTS_PROJECTION, &QV.projectionTransform);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_ZENABLE, 1);
        QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        QV.SetTexture(0, nullptr);
        QV.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        QV.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        DrawTriangles(Plane());
        QV.shadowEngine.RenderVolumes([] { current->Render(); });
        QV.shadowEngine.DrawShadow();
        QV.device->EndScene();
        return Pixels();
    }
    QVShadowVolume volume;
    static inline QVShadowVolume* current = nullptr;
    QVRenderMethod savedMethods[kRenderMethods] = {};
    int32_t savedAlpha[kRenderMethods] = {};
    int32_t savedReady = 0;
    QVPixelShaderRenderMethod savedPixelShaderMethod = nullptr;
};

// Frames in a row, so that the volumes' stream is bound again after the
// plane's draw from memory has unbound it.
TEST_F(GlStencilShadowTest, BothStencilPathsDarkenTheSamePixels) {
    QV.capabilities.twoSidedStencil = 1;
    const std::vector<uint32_t> twoSided = Frame();
    const auto [under, beside] = UnderAndBeside(twoSided);
    // The overlay's alpha of 128 halves the white plane under the volume.
    EXPECT_NEAR(under, 127, 2);
    EXPECT_EQ(beside, 255);
    EXPECT_EQ(Frame(), twoSided);
    QV.capabilities.twoSidedStencil = 0;
    for (const auto& [increment, decrement] :
         {std::pair{D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT},
          std::pair{D3DSTENCILOP_INCR, D3DSTENCILOP_DECR}}) {
        QV.stencilIncrement = increment;
        QV.stencilDecrement = decrement;
        EXPECT_EQ(Frame(), twoSided) << increment;
    }
}

// The single shadow map: the box drawn into the map from the light camera,
// then the plane drawn through the receiver render method with its camera-
// space position projected into the map (black where the box is nearer the
// light, white elsewhere).
class GlSingleShadowTest : public GlShadowPixelTest {
protected:
    static void FixedFunctionStates() {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        QV.SetWorldTransform(&identity);
        QV.device->SetTransform(D3DTS_VIEW, &QV.viewTransform);
        QV.device->SetTransform(D3DTS_PROJECTION, &QV.projectionTransform);
        QV.SetRenderState(D3DRS_LIGHTING, 0);
        QV.SetRenderState(D3DRS_ZENABLE, 1);
        QV.SetRenderState(D3DRS_ZWRITEENABLE, 1);
        QV.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        QV.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        QV.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        QV.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
    static inline QVMaterial* receiverMaterial = nullptr;
};

TEST_F(GlSingleShadowTest, TheMapShadowsThePlaneUnderTheBox) {
    receiverMaterial = static_cast<QVMaterial*>(QV.CreateResource("plane", QV_RESOURCE_MATERIAL));
    QVShadowMap map;
    map.Initialize(128, 128, "");
    ASSERT_NE(map.shadowTexture, nullptr);
    ASSERT_NE(map.shadowTexture->depthTexture, nullptr);
    map.SetLightPosition(D3DXVECTOR3(40.0f, 600.0f, 20.0f));
    map.SetLightTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    map.SetCasterCallback([] {
        FixedFunctionStates();
        DrawTriangles(Box());
    });
    map.SetReceiverCallback([] {
        QV.currentMaterial = receiverMaterial;
        QV.drawNow = 1;
        QV.RunRenderMethodSetup(1);
        FixedFunctionStates();
        QV.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        QV.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
        DrawTriangles(Plane());
        QV.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        QV.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        QV.drawNow = 0;
    });
    ClearBack();
    map.Render();
    EXPECT_TRUE(fatal.errors().empty());
    camera->SetActive(); // the eye again, in its own viewport
    view.SetActive();
    ClearBack();
    QV.device->BeginScene();
    map.DrawShadowPass();
    QV.device->EndScene();
    QV.SetTexture(0, nullptr);
    QV.currentMaterial = nullptr;
    const auto [under, beside] = UnderAndBeside(Pixels());
    EXPECT_EQ(under, 0);
    EXPECT_EQ(beside, 255);
}

} // namespace
