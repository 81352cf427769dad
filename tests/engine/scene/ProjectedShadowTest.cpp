// Projected shadows: colour complements and fading, the texture projection
// from the eye's space, and on the memory device the order of a frame's
// passes with the render-method swaps and the two methods' device states.
#include "engine/scene/QVProjectedShadow.h"
#include "tests/engine/scene/RenderFixture.h"

#include <cmath>

namespace {

using namespace scenetest;

TEST(ProjectedShadowColours, ColoursAreKeptAsComplements) {
    QVProjectedShadowEngine engine;
    engine.SetShadowColor(0, 0, 0);
    EXPECT_EQ(engine.shadowColor, 0xFFFFFFu);
    engine.SetShadowColor(255, 128, 1);
    EXPECT_EQ(engine.shadowColor, 0x007FFEu);
    engine.SetBackgroundColor(255, 255, 255);
    EXPECT_EQ(engine.backgroundColor, 0x000000FFu);
    engine.SetBackgroundColor(0, 15, 255);
    EXPECT_EQ(engine.backgroundColor, 0xFFF000FFu);
}

// What the callbacks saw.
struct Seen {
    int casters = 0;
    int receivers = 0;
    bool greyscaleTable = false;
    bool receiverTable = false;
    bool pixelShadersOff = false;
};
Seen callsTo;

class ProjectedShadowTest : public EntityRenderTest {
protected:
    void SetUp() override {
        EntityRenderTest::SetUp();
        // Render textures are checked against the adapter.
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        QV.d3d = d3d;
        QV.devices[QV.selectedDevice].type = D3DDEVTYPE_HAL;
        QV.currentMode.format = D3DFMT_X8R8G8B8;
        QV.device->GetRenderTarget(0, &QV.backBuffer.surface.surface);
        QV.projectedShadowEngine.Initialize();
        QV.projectedShadowEngine.eyePosition = D3DXVECTOR3(0, 0, 0);
        callsTo = Seen{};
    }
    void TearDown() override {
        QV.projectedShadowEngine.SetCasterCallback(nullptr);
        QV.projectedShadowEngine.SetReceiverCallback(nullptr);
        QV.settings.pixelShaders = 1;
        QV.drawNow = 0;
        QV.capabilities.alphaBlend = alphaBlend;
        QVProjectedShadowEngine::current = nullptr;
        shadow.reset();
        QV.backBuffer.surface.Release();
        QV.d3d = nullptr;
        d3d->Release();
        EntityRenderTest::TearDown();
    }

    // Where a world point lands in the shadow texture through stage 0's
    // transform, given as the eye camera sees it.
    static D3DXVECTOR2 TextureCoordinates(const D3DXVECTOR3& world) {
        D3DXMATRIX m;
        QV.device->GetTransform(D3DTS_TEXTURE0, &m);
        D3DXVECTOR4 eye;
        D3DXVec3Transform(&eye, &world, &QV.projectedShadowEngine.eyeView);
        const D3DXVECTOR3 e(eye.x, eye.y, eye.z);
        D3DXVECTOR4 t;
        D3DXVec3Transform(&t, &e, &m);
        return D3DXVECTOR2(t.x / t.z, t.y / t.z);
    }

    static bool TableIs(QVRenderMethod method) {
        for (const QVRenderMethod m : QV.renderMethods) {
            if (m != method) {
                return false;
            }
        }
        return true;
    }

    IDirect3D9* d3d = nullptr;
    const int32_t alphaBlend = QV.capabilities.alphaBlend;
    std::optional<QVProjectedShadow> shadow{std::in_place};
    D3DXVECTOR3 casterPosition{0.0f, 10.0f, 0.0f};
};

TEST_F(ProjectedShadowTest, InitializeMakesTheTargetTheCameraAndTheProjection) {
    shadow->Initialize(128, 64);
    EXPECT_EQ(shadow->width, 128);
    EXPECT_EQ(shadow->height, 64);
    ASSERT_NE(shadow->shadowTexture, nullptr);
    EXPECT_EQ(shadow->shadowTexture, shadow->renderTarget->texture);
    ASSERT_NE(shadow->camera, nullptr);
    EXPECT_EQ(shadow->camera->name, "ProjectedShadowCamera");
    EXPECT_EQ(shadow->camera->nearClip, 1.0f);
    EXPECT_EQ(shadow->camera->farClip, 65535.0f);
    EXPECT_EQ(shadow->alpha, 0xFFFFFFFFu);
    EXPECT_EQ(shadow->fadeFar, 65535.0f);
    EXPECT_EQ(shadow->fading, 0);
    EXPECT_NEAR(shadow->shadowProjection._11, 1.0f, 1e-3f); // a quarter turn wide
    EXPECT_EQ(shadow->shadowProjection._34, 1.0f);
}

TEST_F(ProjectedShadowTest, FadingFollowsTheDistanceFromTheEye) {
    shadow->SetEntity(this, &casterPosition);
    shadow->SetFadeDistances(100.0f, 300.0f);
    const struct {
        float distance;
        uint32_t alpha;
    } cases[] = {{50.0f, 0xFFFFFFFF}, {100.0f, 0xFFFFFFFF}, {200.0f, 0x7F7F7F7F}, {400.0f, 0}};
    for (const auto& c : cases) {
        casterPosition = D3DXVECTOR3(0.0f, 0.0f, c.distance);
        shadow->AdjustFading();
        EXPECT_EQ(shadow->alpha, c.alpha) << c.distance;
        EXPECT_EQ(shadow->FadedOut(), c.distance > 300.0f);
    }
    // An empty range fades nothing in between: full or nothing.
    shadow->SetFadeDistances(100.0f, 100.0f);
    EXPECT_EQ(shadow->fadeScale, 0.0f);
    casterPosition = D3DXVECTOR3(0.0f, 0.0f, 99.0f);
    shadow->AdjustFading();
    EXPECT_EQ(shadow->alpha, 0xFFFFFFFFu);
    casterPosition = D3DXVECTOR3(0.0f, 0.0f, 101.0f);
    shadow->AdjustFading();
    EXPECT_TRUE(shadow->FadedOut());
}

TEST_F(ProjectedShadowTest, TheTextureTransformMapsTheGroundUnderTheLightCamera) {
    shadow->Initialize(64, 64);
    // The shadow camera looks straight down at the origin; the eye is the
    // fixture's camera in front of it.
    shadow->SetCamera(D3DXVECTOR3(0.0f, 100.0f, 0.01f), D3DXVECTOR3(0, 0, 0));
    shadow->camera->SetActive();
    shadow->shadowView = QV.viewTransform;
    camera->SetActive();
    QV.projectedShadowEngine.GetViewMatrix();
    ASSERT_EQ(shadow->SetProjectionMatrix(), S_OK);
    const D3DXVECTOR2 centre = TextureCoordinates(D3DXVECTOR3(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-3f);
    // A quarter-turn view 100 units up reaches 100 units to each side.
    const D3DXVECTOR2 edge = TextureCoordinates(D3DXVECTOR3(100, 0, 0));
    EXPECT_NEAR(std::fabs(edge.x - 0.5f), 0.5f, 1e-2f);
    EXPECT_NEAR(edge.y, 0.5f, 1e-2f);
}

TEST_F(ProjectedShadowTest, AFrameSwapsTheMethodsAroundEachCallback) {
    shadow->Initialize(64, 64);
    shadow->SetEntity(this, &casterPosition);
    shadow->SetLightVector(D3DXVECTOR3(0.0f, -50.0f, 0.0f));
    QVProjectedShadowEngine& engine = QV.projectedShadowEngine;
    const QVRenderMethod before = QV.renderMethods[7];
    engine.SetCasterCallback([](QVProjectedShadow*) {
        ++callsTo.casters;
        callsTo.greyscaleTable =
            TableIs(QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW_GREYSCALE);
        callsTo.pixelShadersOff = QV.settings.pixelShaders == 0;
    });
    engine.SetReceiverCallback([](QVProjectedShadow*) {
        ++callsTo.receivers;
        callsTo.receiverTable = TableIs(QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW);
    });
    engine.GetViewMatrix();
    engine.BeginCasters();
    EXPECT_EQ(QV.graphics.color, engine.backgroundColor);
    shadow->GenerateShadow();
    EXPECT_EQ(engine.activeRenderTarget, shadow->renderTarget);
    // The camera hangs above the caster along the light.
    EXPECT_EQ(shadow->cameraPosition, D3DXVECTOR3(0.0f, 60.0f, 0.0f));
    engine.EndCasters();
    EXPECT_EQ(QV.activeCamera, camera);
    EXPECT_EQ(QV.settings.pixelShaders, 1);
    EXPECT_EQ(QV.renderMethods[7], before);
    engine.BeginReceivers();
    shadow->DrawReceivers();
    engine.EndReceivers();
    EXPECT_EQ(QV.renderMethods[7], before);
    EXPECT_EQ(callsTo.casters, 1);
    EXPECT_EQ(callsTo.receivers, 1);
    EXPECT_TRUE(callsTo.greyscaleTable);
    EXPECT_TRUE(callsTo.receiverTable);
    EXPECT_TRUE(callsTo.pixelShadersOff);
    // Faded out: neither generated nor drawn.
    shadow->SetFadeDistances(1.0f, 5.0f);
    engine.BeginCasters();
    shadow->GenerateShadow();
    engine.EndCasters();
    shadow->DrawReceivers();
    EXPECT_EQ(callsTo.casters, 1);
    EXPECT_EQ(callsTo.receivers, 1);
}

TEST_F(ProjectedShadowTest, AShadowWithoutCasterKeepsItsCamera) {
    shadow->Initialize(64, 64);
    shadow->SetCamera(D3DXVECTOR3(5, 40, 5), D3DXVECTOR3(5, 0, 5));
    shadow->SetFadeDistances(1.0f, 2.0f); // no caster position: never faded
    QV.projectedShadowEngine.SetCasterCallback([](QVProjectedShadow*) { ++callsTo.casters; });
    QV.projectedShadowEngine.BeginCasters();
    shadow->GenerateShadow();
    shadow->GenerateShadow();
    QV.projectedShadowEngine.EndCasters();
    EXPECT_EQ(callsTo.casters, 2);
    EXPECT_EQ(shadow->cameraPosition, D3DXVECTOR3(5, 40, 5));
}

TEST_F(ProjectedShadowTest, TheMethodsSetTheirStatesOnEveryCall) {
    shadow->Initialize(64, 64);
    shadow->SetAlpha(0x40);
    QVProjectedShadowEngine::current = &*shadow;
    QV.currentMaterial = static_cast<QVMaterial*>(QV.CreateResource("m", QV_RESOURCE_MATERIAL));
    QV.drawNow = 1;
    QV.lightNow = 0; // the device states only
    // A Gouraud draw before leaves its tag; the caster method is not fooled.
    QV.renderMethodCache[1] = 5;
    QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW_GREYSCALE();
    EXPECT_EQ(QV.renderStateCache[D3DRS_TEXTUREFACTOR], 0x7F7F7Fu);
    EXPECT_EQ(QV.renderStateCache[D3DRS_SHADEMODE], static_cast<DWORD>(D3DSHADE_FLAT));
    EXPECT_EQ(QV.textureStageCache[0][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(QV.renderMethodCache[1], kProjectedGreyscaleTag);
    // The receivers of a shadow bind its texture even for the material that
    // the casters were drawn with last.
    QV.capabilities.alphaBlend = 1;
    shadow->DrawReceivers();
    QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW();
    EXPECT_EQ(QV.renderStateCache[D3DRS_TEXTUREFACTOR], 0x40404040u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(QV.textureStageCache[0][D3DTSS_TEXCOORDINDEX],
              static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEPOSITION));
    EXPECT_EQ(QV.currentTexture[0], shadow->shadowTexture->Bound());
    EXPECT_EQ(QV.renderMethodCache[1], kProjectedReceiverTag);
    // The receiver method sits in its slot and is drawn at once.
    EXPECT_EQ(QV.renderMethods[kProjectedShadowSlot],
              &QVProjectedShadowEngine::LightFunc_PROJECTED_SHADOW);
    EXPECT_EQ(QV.renderMethodAlpha[kProjectedShadowSlot], 0);
}

} // namespace
