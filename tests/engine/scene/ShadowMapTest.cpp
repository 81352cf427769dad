// The single shadow map's maths: the shadow colour, the adjusted projection
// and its refusals, and the orthographic light fit that keeps every receiver
// inside the map, also when the light-space builders hand over to it.
#include "engine/scene/QVShadowMap.h"
#include "tests/engine/scene/SceneFixture.h"

#include <cmath>

namespace {

using namespace scenetest;

TEST(ShadowMapColour, TheAmbientColourPacksTheBytes) {
    QVShadowMap map;
    map.SetColor(255, 128, 0);
    EXPECT_EQ(map.ambientColor, 0xFFFF8000u);
    EXPECT_EQ(map.shadowColor[2], 255.0f);
}

TEST(ShadowMapProjection, DegenerateRangesAreRefusedAndLeaveTheMatrix) {
    D3DXMATRIX m;
    m._11 = 9.0f;
    EXPECT_EQ(QVShadowMap::SetAdjustedProjectionMatrix(&m, 1.0f, 1.0f, 5.0f, 5.0f, 0, 0, 64, 64),
              E_INVALIDARG);
    EXPECT_EQ(QVShadowMap::SetAdjustedProjectionMatrix(&m, 0.0f, 1.0f, 1.0f, 50.0f, 0, 0, 64, 64),
              E_INVALIDARG);
    EXPECT_EQ(m._11, 9.0f);
    ASSERT_EQ(
        QVShadowMap::SetAdjustedProjectionMatrix(&m, 1.5707964f, 2.0f, 1.0f, 11.0f, 0, 0, 64, 64),
        S_OK);
    EXPECT_NEAR(m._11, 0.5f, 1e-5f); // 2n / (2 * aspect * n * tan(45))
    EXPECT_NEAR(m._22, 1.0f, 1e-5f);
    EXPECT_NEAR(m._33, 1.1f, 1e-5f);
    EXPECT_NEAR(m._43, -1.1f, 1e-5f);
    EXPECT_EQ(m._34, 1.0f);
    // A jitter of one texel moves the window by one texel's width.
    ASSERT_EQ(
        QVShadowMap::SetAdjustedProjectionMatrix(&m, 1.5707964f, 1.0f, 1.0f, 11.0f, 1, 0, 64, 64),
        S_OK);
    EXPECT_NEAR(m._31, -2.0f / 64.0f, 1e-5f);
}

class ShadowMapFitTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        map.lightDirection = D3DXVECTOR3(0.1f, 1.0f, 0.1f); // towards the light, above
        map.receiverBoxes = {{D3DXVECTOR3(-50, -10, 20), D3DXVECTOR3(50, 0, 300)},
                             {D3DXVECTOR3(-80, -5, 100), D3DXVECTOR3(-20, 30, 200)}};
        map.casterBoxes = {{D3DXVECTOR3(-30, 50, 120), D3DXVECTOR3(10, 80, 200)}};
        map.aspect = 1.3f;
    }
    // Every corner of every receiver box inside the map after the fit.
    void ExpectReceiversInside() const {
        for (const BoundingBox& b : map.receiverBoxes) {
            for (int i = 0; i < 8; ++i) {
                const D3DXVECTOR3 p((i & 1) ? b.maxPt.x : b.minPt.x,
                                    (i & 2) ? b.maxPt.y : b.minPt.y,
                                    (i & 4) ? b.maxPt.z : b.minPt.z);
                D3DXVECTOR3 q;
                D3DXVec3TransformCoord(&q, &p, &map.lightViewProj);
                EXPECT_LE(std::abs(q.x), 1.0f + 1e-4f);
                EXPECT_LE(std::abs(q.y), 1.0f + 1e-4f);
            }
        }
    }
    QVShadowMap map;
};

TEST_F(ShadowMapFitTest, TheOrthographicFitHoldsEveryReceiver) {
    map.BuildOrthoShadowProjectionMatrix();
    EXPECT_EQ(map.zNear, camera->nearClip);
    ExpectReceiversInside();
}

TEST_F(ShadowMapFitTest, NearlyParallelLightAndViewFallBackToTheOrthographicFit) {
    map.BuildOrthoShadowProjectionMatrix();
    const D3DXMATRIX ortho = map.lightViewProj;
    for (void (QVShadowMap::*build)() :
         {&QVShadowMap::BuildLSPSMProjectionMatrix, &QVShadowMap::BuildTSMProjectionMatrix}) {
        map.lightViewProj = D3DXMATRIX();
        map.cosGamma = 0.9995f;
        (map.*build)();
        EXPECT_EQ(map.lightViewProj, ortho);
        EXPECT_TRUE(std::isfinite(ortho._11));
    }
}

} // namespace
