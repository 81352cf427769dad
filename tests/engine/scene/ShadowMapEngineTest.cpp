// Split shadow maps: the split distances, frustum corners and the light's
// cropped projection as pure maths; then, on the memory device with the
// content's "ShadowMap.fx", set-up and its refusals, the technique choice,
// the passes of one frame and the render methods' state caching.
#include "engine/render/QVPixelShader.h"
#include "engine/scene/QVShadowMap.h"
#include "tests/engine/scene/ShadowMapFixture.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace scenetest;

// The camera of the split maths: near 10, far 1000.
class SplitTest : public SceneTest {
protected:
    // Sets the hub camera's clip planes, which become the first and last split distance; the
    // engine under test is the fixture's own, not the hub's.
    void SetUp() override {
        SceneTest::SetUp();
        camera->SetNearClip(10.0f);
        camera->SetFarClip(1000.0f);
    }
    QVShadowMapEngine engine;
};

// Scheme 0 blends by lambda between even spacing, 10 + 990 / 2 = 505, and logarithmic spacing, 10
// * sqrt(1000 / 10) = 100. Lambda is held to 0..1, so 1.5 acts as 1 and -2 as 0. Scheme 1 raises
// the split's fraction to power + 1: power 0 gives 505 again, while 5 is cut to 3 and gives 10 +
// 990 * (1/2)^4 = 71.875. Lambda plays no part there and stays 0.64.
TEST_F(SplitTest, SchemesGiveTheirDistancesAndStoreClampedWeights) {
    struct Case {
        int scheme;
        float lambda, power;
        int count;
        std::vector<float> expected;
        float storedLambda, storedPower;
    };
    const float logMid = 10.0f * std::sqrt(100.0f); // 100
    const std::vector<Case> cases = {
        {0, 0.0f, 1.5f, 2, {10.0f, 505.0f, 1000.0f}, 0.0f, 1.5f},
        {0, 1.0f, 1.5f, 2, {10.0f, logMid, 1000.0f}, 1.0f, 1.5f},
        {0, 1.5f, 1.5f, 2, {10.0f, logMid, 1000.0f}, 1.0f, 1.5f},
        {0, -2.0f, 1.5f, 2, {10.0f, 505.0f, 1000.0f}, 0.0f, 1.5f},
        {1, 0.64f, 0.0f, 2, {10.0f, 505.0f, 1000.0f}, 0.64f, 0.0f},
        {1, 0.64f, 5.0f, 2, {10.0f, 10.0f + 990.0f / 16.0f, 1000.0f}, 0.64f, 3.0f},
        {1, 0.64f, 1.5f, 1, {10.0f, 1000.0f}, 0.64f, 1.5f},
    };
    // One engine serves all cases and stores the clamped weights back, so each case sets every
    // input anew.
    for (const Case& c : cases) {
        engine.splitScheme = c.scheme;
        engine.splitLambda = c.lambda;
        engine.splitPower = c.power;
        engine.splitCount = c.count;
        engine.CalculateSplitDistances();
        // A count of n gives n + 1 distances, near and far plane included.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(engine.splitDistances[i], c.expected[i], 1e-3f)
                << "scheme " << c.scheme << " lambda " << c.lambda << " power " << c.power << " #"
                << i;
        }
        EXPECT_EQ(engine.splitLambda, c.storedLambda);
        EXPECT_EQ(engine.splitPower, c.storedPower);
    }
}

TEST_F(SplitTest, LevelSplitCountsAreKeptWithinRange) {
    // Fractions are cut off, 3.9 to 3; values below or above the range go to its ends, negative
    // infinity to 1. NaN compares with nothing and gets the count 4.
    const std::pair<float, int> cases[] = {{0.0f, 1},
                                           {3.9f, 3},
                                           {40.0f, kMaxShadowSplits},
                                           {std::numeric_limits<float>::quiet_NaN(), 4},
                                           {-std::numeric_limits<float>::infinity(), 1}};
    for (const auto& [count, expected] : cases) {
        engine.SetSplitCount(count);
        EXPECT_EQ(engine.splitCount, expected) << count;
    }
    // CalculateSplitDistances limits the count again by itself, since the field can be set without
    // SetSplitCount; the far plane then still lands in the entry at kMaxShadowSplits.
    engine.splitCount = 99; // written straight into the field
    engine.CalculateSplitDistances();
    EXPECT_EQ(engine.splitCount, kMaxShadowSplits);
    EXPECT_EQ(engine.splitDistances[kMaxShadowSplits], 1000.0f);
}

TEST(ShadowFrustum, CornersRunAroundTheNearThenTheFarPlaneAndGrowAboutTheirCentre) {
    D3DXVECTOR3 c[8];
    const D3DXVECTOR3 eye(0, 0, 0), target(0, 0, 1), up(0, 1, 0);
    const float fov = 2.0f * std::atan(1.0f); // tan(fov / 2) = 1
    // With tan(fov / 2) = 1 the half height equals the depth, 1 at the near plane and 10 at the
    // far one; the aspect ratio of 2 doubles the half widths to 2 and 20. The last argument is the
    // scale about the centre, here 1 for no growth.
    QVShadowMapEngine::CalculateFrustumCorners(c, eye, target, up, 1.0f, 10.0f, fov, 2.0f, 1.0f);
    const D3DXVECTOR3 expected[8] = {{-2, -1, 1},    {-2, 1, 1},    {2, 1, 1},    {2, -1, 1},
                                     {-20, -10, 10}, {-20, 10, 10}, {20, 10, 10}, {20, -10, 10}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(c[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(c[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(c[i].z, expected[i].z, 1e-4f) << i;
    }
    QVShadowMapEngine::CalculateFrustumCorners(c, eye, target, up, 1.0f, 10.0f, fov, 2.0f, 1.1f);
    // The centre is (0, 0, 5.5); every corner moves 10 % further from it.
    EXPECT_NEAR(c[0].x, -2.2f, 1e-4f);
    // The near plane lies 4.5 before the centre, and 10 % of that is 0.45: z becomes 5.5 - 4.95 =
    // 0.55.
    EXPECT_NEAR(c[0].z, 1.0f - 0.45f, 1e-4f);
    EXPECT_NEAR(c[6].y, 11.0f, 1e-4f);
}

// Fits the light's projection to eight corners without a device or hub set-up. The light stands at
// z = -100 and looks along +z with a 90-degree cone, so a corner's clip x is its x divided by its
// depth, and depth is z + 100.
class LightFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetLightPosition(D3DXVECTOR3(0, 0, -100));
        engine.SetLightTarget(D3DXVECTOR3(0, 0, 0));
        engine.SetLightRange(1.0f, 1000.0f);
        engine.fovRadians = 1.5707964f;
        engine.width = 512;
    }
    // A box of corners at depth z0..z1 in front of the light, half size h.
    static void Box(D3DXVECTOR3* c, float h, float z0, float z1) {
        // The bits of i choose the corner: bit 0 the sign of x, bit 1 that of y, bit 2 the far
        // side; i = 5 is (h, -h, z1). z0 and z1 are world coordinates, so -50 is 50 units from the
        // light.
        for (int i = 0; i < 8; ++i) {
            c[i] = D3DXVECTOR3((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? z1 : z0);
        }
    }
    static D3DXVECTOR3 Project(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
        D3DXVECTOR3 out;
        // D3DXVec3TransformCoord divides by w, so the result is in clip space after the
        // perspective divide and can be compared with -1 and 1.
        D3DXVec3TransformCoord(&out, &p, &m);
        return out;
    }
    QVShadowMapEngine engine;
};

TEST_F(LightFitTest, TheCropSpreadsTheSplitOverTheWholeMap) {
    D3DXVECTOR3 c[8];
    // Before the crop the near face reaches 10 / 50 = 0.2 and the far face 10 / 150, about 0.07.
    // The near face therefore decides the width, and a fivefold enlargement brings it to the map's
    // edges.
    Box(c, 10.0f, -50.0f, 50.0f); // depth 50 .. 150 from the light
    ASSERT_TRUE(engine.CalculateLightForFrustum(c));
    const D3DXMATRIX m = engine.lightView * engine.lightProjection;
    float minX = 1e9f, maxX = -1e9f;
    for (const D3DXVECTOR3& p : c) {
        const D3DXVECTOR3 q = Project(m, p);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        EXPECT_LE(std::abs(q.y), 1.0f + 1e-4f);
    }
    EXPECT_NEAR(minX, -1.0f, 1e-4f);
    EXPECT_NEAR(maxX, 1.0f, 1e-4f);
    // lightNear + 1.5 is the shortest far distance the fit gives; a split this deep must get a
    // longer one.
    EXPECT_GT(engine.lightFitFar, engine.lightNear + 1.5f);
}

TEST_F(LightFitTest, CornersBeyondTheLightFrustumDoNotWidenTheCrop) {
    D3DXVECTOR3 c[8];
    // At depth 100 the corners reach 1000 / 100 = 10, ten times past the edge; without the clamp
    // the crop would shrink the visible part to a tenth of the map.
    Box(c, 1000.0f, 0.0f, 10.0f); // far wider than the 90-degree cone
    ASSERT_TRUE(engine.CalculateLightForFrustum(c));
    // Clamped to [-1, 1]: the crop is the identity on x and y.
    EXPECT_NEAR(engine.lightProjection._11 * std::tan(engine.fovRadians / 2.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(engine.lightProjection._31, 0.0f, 1e-5f);
}

TEST_F(LightFitTest, CornersAllInFrontOfTheNearPlaneGiveTheShortestFar) {
    D3DXVECTOR3 c[8];
    // These depths, 0.05 to 0.1, are less than lightNear, which is 1. The far distance cannot
    // follow the corners down there and stops at 1 + 1.5 = 2.5.
    Box(c, 0.1f, -99.95f, -99.9f); // within 0.1 of the light: clip z < 0
    ASSERT_TRUE(engine.CalculateLightForFrustum(c));
    EXPECT_FLOAT_EQ(engine.lightFitFar, engine.lightNear + 1.5f);
    // The usual far / (far - near), 2.5 / 1.5, is divided once more by far, giving about 0.667.
    EXPECT_NEAR(engine.lightProjection._33,
                engine.lightFitFar / (engine.lightFitFar - 1.0f) / engine.lightFitFar, 1e-5f);
}

TEST_F(LightFitTest, ACropOfNoWidthIsLeftOutAndTheMatricesKept) {
    D3DXVECTOR3 c[8];
    Box(c, 5.0f, 0.0f, 10.0f);
    for (D3DXVECTOR3& p : c) {
        // At depths 100 to 110 the corners project to between 18 and 20, and the clamp puts them
        // all at 1. Smallest and largest x are then equal, and a crop scale would divide by zero.
        p.x = 2000.0f; // every corner beyond the right edge
    }
    // A marker no fit would produce here: finding it afterwards shows that the refused fit wrote
    // nothing.
    engine.lightProjection._11 = 7.0f;
    EXPECT_FALSE(engine.CalculateLightForFrustum(c));
    EXPECT_EQ(engine.lightProjection._11, 7.0f);
}

TEST_F(LightFitTest, TheMapMatrixTakesTheHalfTexelFromTheWidthOnBothAxes) {
    engine.width = 256;
    engine.height = 64;
    // With view and projection set to identity, the result is just the step from clip space to
    // texture coordinates.
    D3DXMatrixIdentity(&engine.lightView);
    D3DXMatrixIdentity(&engine.lightProjection);
    const D3DXMATRIX m = engine.ShadowMapMatrix();
    // 0.5 moves -1..1 scaled by a half to 0..1, and half a texel of 256 is added, about 0.50195 in
    // total. A half texel from the height of 64 would give about 0.50781 for _42. The negative _22
    // turns y over, because texture rows count downwards.
    const float b = 0.5f + 0.5f / 256.0f;
    EXPECT_FLOAT_EQ(m._41, b);
    EXPECT_FLOAT_EQ(m._42, b);
    EXPECT_FLOAT_EQ(m._22, -0.5f);
}

TEST_F(ShadowMapDeviceTest, InitializeLoadsTheEffectAndMakesMapCameraAndViewport) {
    // Initialize loads the effect from another folder and must come back to this one.
    const std::string folder = QV.fileSystem.GetCurrentFolder();
    engine().Initialize(256, 128, 1);
    ASSERT_TRUE(engine().Initialized()) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(QV.fileSystem.GetCurrentFolder(), folder);
    EXPECT_EQ(engine().zBias, -250.0f);
    EXPECT_EQ(engine().hardwareShadowMaps, 0);
    ASSERT_NE(engine().shadowTexture, nullptr);
    // Without hardware shadow maps the depth is kept in a float colour texture, and
    // GetDepthTexture returns that same texture.
    EXPECT_EQ(engine().shadowTexture->format, D3DFMT_R32F);
    EXPECT_EQ(engine().GetDepthTexture(), engine().shadowTexture->texture);
    ASSERT_NE(engine().shadowCamera, nullptr);
    EXPECT_EQ(engine().shadowCamera->name, "shadowmapcam");
    // 120 degrees in radians, the angle before SetFOV is called.
    EXPECT_FLOAT_EQ(engine().shadowCamera->fieldOfView, 2.0943952f);
    // The viewport's right and bottom are inclusive, hence 255 and 127 for a map of 256 by 128.
    EXPECT_EQ(engine().viewport.right, 255);
    EXPECT_EQ(engine().viewport.bottom, 127);
    // Takes degrees and has to update both the engine's angle and the shadow camera's, or the two
    // would disagree.
    engine().SetFOV(90.0f);
    EXPECT_FLOAT_EQ(engine().fovRadians, 1.5707964f);
    EXPECT_FLOAT_EQ(engine().shadowCamera->fieldOfView, 1.5707964f);
    engine().Close();
    EXPECT_FALSE(engine().Initialized());
    EXPECT_EQ(QV.FindResource("shadowmapcam", QV_RESOURCE_CAMERA), nullptr);
}

TEST_F(ShadowMapDeviceTest, RefusedSizesAndAMissingEffectLeaveTheEngineOff) {
    // Zero, a negative size and 1048576 are turned down without a message box, as the count of one
    // box at the end shows; that box belongs to the effect.
    for (const long size : {0L, -4L, 1L << 20}) {
        engine().Initialize(size, size, 1);
        EXPECT_FALSE(engine().Initialized()) << size;
    }
    EXPECT_EQ(engine().shadowTexture, nullptr);
    // TearDown puts the current folder back, so the change does not reach later tests.
    QV.fileSystem.ChangeDir("Models"); // no "Maps\Shaders" below
    engine().Initialize(64, 64, 1);
    EXPECT_FALSE(engine().Initialized());
    EXPECT_EQ(engine().shadowTexture, nullptr);
    EXPECT_EQ(engine().shadowCamera, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Cannot file ShadowMap.fx"), std::string::npos);
}

// The slope-scaled "SSDB" shadow techniques need both flags. The render techniques look at the
// hardware flag alone and take the "HWDS" variant when it is set.
TEST_F(ShadowMapDeviceTest, TechniquesFollowTheDeviceFlags) {
    engine().Initialize(64, 64, 1);
    ASSERT_TRUE(engine().Initialized());
    struct Case {
        uint8_t hardware, slope;
        void (QVShadowMapEngine::*start)();
        const char* name;
    };
    const Case cases[] = {
        {0, 1, &QVShadowMapEngine::StartTechnique_MeshShadow, "RenderShadowMap"},
        {1, 0, &QVShadowMapEngine::StartTechnique_MeshShadow, "RenderShadowMap"},
        {1, 1, &QVShadowMapEngine::StartTechnique_MeshShadow, "RenderShadowMapSSDB"},
        {1, 1, &QVShadowMapEngine::StartTechnique_TweenShadow, "TweenRenderShadowMapSSDB"},
        {0, 0, &QVShadowMapEngine::StartTechnique_SkinShadow, "SkinRenderShadowMap"},
        {1, 0, &QVShadowMapEngine::StartTechnique_MeshRender, "ShadowedHWDS_1Tex"},
        {0, 1, &QVShadowMapEngine::StartTechnique_TweenRender, "TweenShadowed_1Tex"},
        {1, 1, &QVShadowMapEngine::StartTechnique_SkinRender, "SkinShadowedHWDS_1Tex"},
        {0, 0, &QVShadowMapEngine::StartTechnique_TerrainRender, "Shadowed_NoTex"},
        {1, 0, &QVShadowMapEngine::StartTechnique_TerrainRender, "ShadowedHWDS_NoTex"},
    };
    for (const Case& c : cases) {
        // The flags are written straight into the engine, so the choice is checked for
        // combinations the device itself need not offer.
        engine().hardwareShadowMaps = c.hardware;
        engine().slopeScaleSupported = c.slope;
        (engine().*c.start)();
        EXPECT_EQ(Technique(), c.name);
    }
}

TEST_F(ShadowMapDeviceTest, RenderDrawsTheSplitsFarthestFirstIntoTheirDepthSlices) {
    engine().Initialize(64, 64, 1);
    ASSERT_TRUE(engine().Initialized());
    engine().splitCount = 4;
    engine().SetLightPosition(D3DXVECTOR3(500, 800, -500));
    engine().SetLightTarget(D3DXVECTOR3(0, 0, 0));
    engine().SetLightRange(10.0f, 3000.0f);
    camera->SetNearClip(10.0f);
    camera->SetFarClip(1000.0f);
    // The callbacks capture nothing, so what they record has to be static, like the fixture's
    // calls.
    static QVRenderMethod seen[2];
    engine().SetCasterCallback([] {
        calls.push_back("caster");
        // Entries 17 and 200 are samples of the method table, which Render redirects for the
        // caster and receiver passes and then restores.
        seen[0] = QV.renderMethods[17];
        EXPECT_EQ(QV.effectOverride, QV.shadowMapEngine.effect);
        EXPECT_EQ(QV.techniqueOverride, 1);
    });
    engine().SetReceiverCallback([] {
        calls.push_back("receiver " + std::to_string(QV.activeViewport->minZ));
        seen[1] = QV.renderMethods[200];
        EXPECT_EQ(QV.shadowMapEngine.receiverPass, 1);
    });
    const QVRenderMethod before = QV.renderMethods[17];
    Memory().Log().Clear();
    engine().Render();
    EXPECT_TRUE(fatal.errors().empty()) << fatal.errors().front();
    // Four splits share the depth range in slices of 0.25. The farthest begins at 0.75 and the
    // nearest at 0, so maxZ ends at 0.25. std::to_string writes six decimals.
    const std::vector<std::string> expected = {
        "caster", "receiver 0.750000", "caster", "receiver 0.500000",
        "caster", "receiver 0.250000", "caster", "receiver 0.000000"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(seen[0], &QVShadowMapEngine::LightFunc_GREYSCALE);
    EXPECT_EQ(seen[1], &QVShadowMapEngine::LightFunc_SHADOWMAP);
    EXPECT_EQ(QV.renderMethods[17], before);
    EXPECT_EQ(QV.effectOverride, nullptr);
    EXPECT_EQ(QV.techniqueOverride, 0);
    EXPECT_EQ(camera->nearClip, 10.0f);
    EXPECT_EQ(camera->farClip, 1000.0f);
    EXPECT_FLOAT_EQ(QV.activeViewport->maxZ, 0.25f);
    EXPECT_EQ(Memory().Log().Count("DrawIndexedPrimitiveUP"), 4u); // one frustum a split
    // Eight calls for four splits, two a split.
    EXPECT_EQ(Memory().Log().Count("SetRenderTarget"), 8u);
    EXPECT_EQ(engine().savedDepthStencil, nullptr);
    D3DXMATRIX mapMatrix;
    // The effect still holds the matrix of the last split drawn, and the engine's light matrices
    // must belong to that same split.
    engine().effectInterface->GetMatrix("g_mShadowMap", &mapMatrix);
    EXPECT_EQ(mapMatrix, engine().ShadowMapMatrix());
    calls.clear();
    QV.adapters[QV.monitorIndex].presentParameters.BackBufferHeight = 0;
    engine().Render(); // no aspect ratio: the frame's pass is skipped
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShadowMapDeviceTest, ARenderMethodCalledAgainWithTheSameMaterialSendsNothing) {
    engine().Initialize(64, 64, 1);
    ASSERT_TRUE(engine().Initialized());
    engine().SetStage(1);
    QVMaterial* material = static_cast<QVMaterial*>(QV.CreateResource("m", QV_RESOURCE_MATERIAL));
    QV.currentMaterial = material;
    QV.drawNow = 1;
    for (QVRenderMethod method :
         {&QVShadowMapEngine::LightFunc_GREYSCALE, &QVShadowMapEngine::LightFunc_SHADOWMAP,
          &QVShadowMapEngine::LightFunc_SHADOWMAPBLEND}) {
        // These values match no earlier draw, so the first call sends its full state and the
        // second can be measured against it.
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
        method();
        const size_t first = Memory().Log().Calls().size();
        method();
        EXPECT_EQ(Memory().Log().Calls().size(), first);
    }
    // SetStage(1) above chose the texture stage where the map is bound; the tag is that of the
    // blend method, the last in the loop.
    EXPECT_EQ(QV.currentTexture[1], engine().GetDepthTexture());
    EXPECT_EQ(QV.renderMethodCache[1], kShadowMapBlendTag);
    QV.drawNow = 0;
}

TEST_F(ShadowMapDeviceTest, TheFloatMapCanBeShownOverTheViewportsTopLeftQuarter) {
    // The profile is raised just for Initialize, which decides there whether to make the display
    // shader, and is put back at once.
    const int32_t profile = QV.capabilities.pixelShaderProfile;
    QV.capabilities.pixelShaderProfile = 4; // ps_2_0
    engine().Initialize(64, 64, 1);
    QV.capabilities.pixelShaderProfile = profile;
    ASSERT_TRUE(engine().Initialized());
    ASSERT_NE(engine().displayShader, nullptr);
    EXPECT_EQ(engine().displayShader->name, "PS_SHOWSHADOWMAP");
    EXPECT_NE(engine().displayShader->shader, nullptr);
    ASSERT_NE(engine().displayQuad, nullptr);
    void* data = nullptr;
    // 96 bytes are four vertices of six floats.
    ASSERT_EQ(engine().displayQuad->Lock(0, 96, &data, 0), D3D_OK);
    const auto* quad = static_cast<const float*>(data);
    // (x, y, z, rhw, u, v) of a strip over the 800 x 600 viewport's quarter.
    const float expected[24] = {0,   300, 0.5f, 1, 0, 1, 0,   0, 0.5f, 1, 0, 0,
                                400, 300, 0.5f, 1, 1, 1, 400, 0, 0.5f, 1, 1, 0};
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(quad[i], expected[i]) << i;
    }
    engine().displayQuad->Unlock();
    Memory().Log().Clear();
    engine().DisplayEndResult();
    // Primitive type 5 is a triangle strip, whose four vertices make two triangles.
    EXPECT_EQ(Calls("DrawPrimitive"), Texts{"DrawPrimitive(5,0,2)"});
    EXPECT_EQ(QV.currentTexture[0], nullptr) << "the map is unbound afterwards";
    // Drawing the overlay must leave the depth test on with its usual comparison, or later scene
    // draws would ignore depth.
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
    engine().Close();
    EXPECT_EQ(engine().displayQuad, nullptr);
    EXPECT_EQ(engine().displayShader, nullptr);
    EXPECT_EQ(QV.FindResource("PS_SHOWSHADOWMAP", QV_RESOURCE_PIXELSHADER), nullptr);
}

// The single map's caster method leaves a tag of its own, so that a Gouraud
// draw after it sets its states again.
TEST_F(ShadowMapDeviceTest, AGouraudDrawAfterTheSingleMapsCasterMethodSetsItsStates) {
    QV.currentMaterial = static_cast<QVMaterial*>(QV.CreateResource("m", QV_RESOURCE_MATERIAL));
    QV.drawNow = 1;
    QV.renderMethodCache[1] = -1;
    QVEngine::LightFunc_GOURAUD();
    // The second Gouraud call finds its own tag in the cache, so its log size is the cost of a
    // repeated draw, the measure for the last check.
    Memory().Log().Clear();
    QVEngine::LightFunc_GOURAUD();
    const size_t repeated = Memory().Log().Calls().size();
    QVShadowMap::LightFunc_GREYSCALE();
    EXPECT_EQ(QV.renderMethodCache[1], kShadowMapGreyscaleTag);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ALPHATESTENABLE], 1u);
    Memory().Log().Clear();
    QVEngine::LightFunc_GOURAUD();
    // More calls than a repeat means the caster's tag was not taken for Gouraud's and the states
    // were sent again.
    EXPECT_GT(Memory().Log().Calls().size(), repeated);
    QV.drawNow = 0;
    QV.currentMaterial = nullptr;
}

} // namespace
