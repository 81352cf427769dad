// The single shadow map's maths: the shadow colour, the adjusted projection
// and its refusals, and the four light projections: each keeps the receivers
// inside the map, degenerate input leaves the matrix alone, and each has the
// properties of its own construction.
#include "engine/scene/QVShadowMap.h"
#include "tests/engine/scene/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

using namespace scenetest;

// SetColor(255, 128, 0) must come out with FF for alpha in the high byte, then 255, 128 and 0 as
// FF, 80 and 00.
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
    // The 9 was set before both refused calls, so neither wrote this element before it returned
    // its error.
    EXPECT_EQ(m._11, 9.0f);
    ASSERT_EQ(
        QVShadowMap::SetAdjustedProjectionMatrix(&m, 1.5707964f, 2.0f, 1.0f, 11.0f, 0, 0, 64, 64),
        S_OK);
    EXPECT_NEAR(m._11, 0.5f, 1e-5f); // 2n / (2 * aspect * n * tan(45))
    EXPECT_NEAR(m._22, 1.0f, 1e-5f);
    // For depths 1 to 11 the scale is 11 / (11 - 1) = 1.1 and the offset is -1 times that, so a
    // point on the near plane comes out at depth 0.
    EXPECT_NEAR(m._33, 1.1f, 1e-5f);
    EXPECT_NEAR(m._43, -1.1f, 1e-5f);
    EXPECT_EQ(m._34, 1.0f);
    // A jitter of one texel moves the window by one texel's width.
    ASSERT_EQ(
        QVShadowMap::SetAdjustedProjectionMatrix(&m, 1.5707964f, 1.0f, 1.0f, 11.0f, 1, 0, 64, 64),
        S_OK);
    // The window at near 1 is 2 wide over 64 texels, so one texel is 2 / 64 = 0.03125; the
    // projection centre moves the opposite way, hence the sign.
    EXPECT_NEAR(m._31, -2.0f / 64.0f, 1e-5f);
}

// Holds one map with a light, receivers and a caster. The builders read these fields when called,
// so a test may change them up to that point.
class ShadowMapFitTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        map.lightDirection = D3DXVECTOR3(0.1f, 1.0f, 0.1f); // towards the light, above
        // Neither box holds the other: the first is longer in z, the second reaches further to -x
        // and up to y = 30, so fitting only one could leave the other outside.
        map.receiverBoxes = {{D3DXVECTOR3(-50, -10, 20), D3DXVECTOR3(50, 0, 300)},
                             {D3DXVECTOR3(-80, -5, 100), D3DXVECTOR3(-20, 30, 200)}};
        map.casterBoxes = {{D3DXVECTOR3(-30, 50, 120), D3DXVECTOR3(10, 80, 200)}};
        map.aspect = 1.3f;
    }
    // Every corner of every receiver box inside the map after the fit.
    void ExpectReceiversInside() const {
        for (const BoundingBox& b : map.receiverBoxes) {
            // The bits of i choose the corner: 1 for x, 2 for y, 4 for z, so i = 5 is max x, min
            // y, max z.
            for (int i = 0; i < 8; ++i) {
                const D3DXVECTOR3 p((i & 1) ? b.maxPt.x : b.minPt.x,
                                    (i & 2) ? b.maxPt.y : b.minPt.y,
                                    (i & 4) ? b.maxPt.z : b.minPt.z);
                D3DXVECTOR3 q;
                // The transform divides by w, so the same check serves the perspective maps. Depth
                // is left out, and the slack of 1e-4 absorbs float rounding.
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
        // Cleared so that a builder that returned without writing could not pass on the matrix
        // left by an earlier build.
        map.lightViewProj = D3DXMATRIX();
        map.cosGamma = 0.9995f;
        (map.*build)();
        EXPECT_EQ(map.lightViewProj, ortho);
        EXPECT_TRUE(std::isfinite(ortho._11));
    }
}

} // namespace

// The perspective builders, with receivers inside the view of a camera whose
// range holds them (the light-space builders fit the view, not the receivers).
class ShadowProjectionTest : public ShadowMapFitTest {
protected:
    using Builder = void (QVShadowMap::*)();
    void SetUp() override {
        ShadowMapFitTest::SetUp();
        // Seen from the origin along +z with a 60 degree view, the half height at z = 40 is 40 *
        // tan(30) = 23.1 and the half width 1.3 times that, 30, so a box reaching 20 to each side
        // fits.
        map.receiverBoxes = {{D3DXVECTOR3(-20, -10, 40), D3DXVECTOR3(20, 0, 300)},
                             {D3DXVECTOR3(-40, -5, 100), D3DXVECTOR3(-10, 30, 200)}};
        camera->SetNearClip(10.0f);
        camera->SetFarClip(400.0f);
        D3DXMatrixPerspectiveFovLH(&map.eyeProjection, 1.0471976f, map.aspect, 10.0f, 400.0f);
        map.cosGamma = 0.3f;
    }
    static D3DXVECTOR4 Project(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
        D3DXVECTOR4 q;
        D3DXVec3Transform(&q, &p, &m);
        return q;
    }
    // The point in the map: x and y after the division, and its depth.
    D3DXVECTOR3 InMap(const D3DXVECTOR3& p) const {
        const D3DXVECTOR4 q = Project(p, map.lightViewProj);
        // A point behind the centre of projection has a negative w, yet the division could still
        // bring it inside the square, mirrored. EXPECT rather than ASSERT, because ASSERT returns
        // without a value and cannot be used in a function that returns one.
        EXPECT_GT(q.w, 0.0f);
        return D3DXVECTOR3(q.x / q.w, q.y / q.w, q.z / q.w);
    }
    void ExpectInMap(const std::vector<D3DXVECTOR3>& points, bool depthToo) const {
        for (const D3DXVECTOR3& p : points) {
            const D3DXVECTOR3 q = InMap(p);
            EXPECT_LE(std::abs(q.x), 1.0f + 1e-4f);
            EXPECT_LE(std::abs(q.y), 1.0f + 1e-4f);
            if (depthToo) {
                EXPECT_GE(q.z, -1e-4f);
                EXPECT_LE(q.z, 1.0f + 1e-4f);
            }
        }
    }
    // The corners alternate between the planes: even numbers lie on the near one, odd on the far
    // one, which the trapezoid test relies on.
    std::vector<D3DXVECTOR3> FrustumCorners() const {
        const ShadowFrustum f(&map.eyeProjection);
        return {std::begin(f.corners), std::end(f.corners)};
    }
    static bool Finite(const D3DXMATRIX& m) {
        for (const auto& row : m.m) {
            for (const float v : row) {
                if (!std::isfinite(v)) {
                    return false;
                }
            }
        }
        return true;
    }
    static constexpr Builder kBuilders[] = {
        &QVShadowMap::BuildOrthoShadowProjectionMatrix, &QVShadowMap::BuildPSMProjectionMatrix,
        &QVShadowMap::BuildLSPSMProjectionMatrix, &QVShadowMap::BuildTSMProjectionMatrix};
};

TEST_F(ShadowProjectionTest, EveryBuilderKeepsTheReceiversInsideTheMap) {
    const D3DXVECTOR3 lights[] = {{0.1f, 1.0f, 0.1f},  {0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, -0.8f},
                                  {-0.4f, 0.7f, 0.6f}, {0.3f, 1.0f, 2.0f}, {0.2f, 0.5f, -2.0f}};
    // Bound by reference, because the trace finds the builder's number as &build - kBuilders, 0 to
    // 3; a copy would have an address outside the array.
    for (const Builder& build : kBuilders) {
        for (const D3DXVECTOR3& light : lights) {
            SCOPED_TRACE(testing::Message() << (&build - kBuilders) << ": " << light.x << ","
                                            << light.y << "," << light.z);
            map.lightDirection = light;
            map.lightViewProj = D3DXMATRIX();
            (map.*build)();
            ASSERT_TRUE(Finite(map.lightViewProj));
            ExpectReceiversInside();
        }
    }
}

TEST_F(ShadowProjectionTest, DegenerateLightsLeaveTheMatrixAndParallelOnesFallBack) {
    map.lightDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    for (const Builder build : kBuilders) {
        map.lightViewProj = D3DXMATRIX();
        map.lightViewProj._11 = 7.0f;
        (map.*build)();
        EXPECT_EQ(map.lightViewProj._11, 7.0f);
        EXPECT_EQ(map.lightViewProj._22, 0.0f);
    }
    // The light along the view while the owner says it is across: the
    // light-space builders cannot build their axes and take the orthographic fit.
    map.lightDirection = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    map.BuildOrthoShadowProjectionMatrix();
    const D3DXMATRIX ortho = map.lightViewProj;
    ASSERT_TRUE(Finite(ortho));
    // cosGamma is still 0.3, so the fallback has to come from the direction itself: a light
    // parallel to the view spans no plane with it.
    for (const Builder build :
         {&QVShadowMap::BuildLSPSMProjectionMatrix, &QVShadowMap::BuildTSMProjectionMatrix}) {
        map.lightViewProj = D3DXMATRIX();
        (map.*build)();
        EXPECT_EQ(map.lightViewProj, ortho);
    }
}

TEST_F(ShadowProjectionTest, EmptyBoxListsStillGiveFiniteMaps) {
    map.casterBoxes.clear();
    for (const Builder build : kBuilders) {
        map.lightViewProj = D3DXMATRIX();
        (map.*build)();
        ASSERT_TRUE(Finite(map.lightViewProj));
        ExpectReceiversInside();
    }
    // With no receivers ExpectReceiversInside has nothing to check, so this round asks instead
    // that the matrix is finite and was written.
    map.receiverBoxes.clear();
    for (const Builder build : kBuilders) {
        map.lightViewProj = D3DXMATRIX();
        (map.*build)();
        EXPECT_TRUE(Finite(map.lightViewProj));
        EXPECT_NE(map.lightViewProj, D3DXMATRIX());
    }
}

TEST_F(ShadowProjectionTest, ThePerspectiveBuilderSlidesTheVirtualCameraBack) {
    struct Case {
        float nearZ, farZ;
        uint8_t slide;
        float expected;
    };
    // far / (far - near): 1.2 slides by 1.5 (far - near) - far; 6 and no
    // slide-back leave the camera.
    for (const Case c :
         {Case{1.0f, 6.0f, 1, 1.5001f}, Case{10.0f, 12.0f, 1, 0.0f}, Case{1.0f, 6.0f, 0, 0.0f}}) {
        // 1 and 6 give 6 / 5 = 1.2, so the slide is 1.5 * 5 - 6 = 1.5, plus 0.0001, which is ten
        // times the tolerance. Near and far become 2.5001 and 7.5001, and far / (far - near) about
        // 1.5. 10 and 12 give 12 / 2 = 6 and need no slide.
        camera->SetNearClip(c.nearZ);
        camera->SetFarClip(c.farZ);
        map.slideBack = c.slide;
        map.BuildPSMProjectionMatrix();
        EXPECT_NEAR(map.slideBackDistance, c.expected, 1e-5f);
        EXPECT_NEAR(map.zNear, c.nearZ + c.expected, 1e-5f);
        EXPECT_NEAR(map.zFar, c.farZ + c.expected, 1e-5f);
    }
}

TEST_F(ShadowProjectionTest, ThePerspectiveBuilderTellsWhereTheLightLies) {
    struct Case {
        D3DXVECTOR3 light;
        uint8_t inverted;
    };
    // Across the view the light stays a direction and the unit box is fitted
    // orthographically; behind the eye the depth range runs from -d to d.
    for (const Case c :
         {Case{{0.0f, 1.0f, 0.0f}, 0}, Case{{0.3f, 1.0f, 1.0f}, 0}, Case{{0.3f, 1.0f, -1.0f}, 1}}) {
        for (const uint8_t clip : {0, 1}) {
            map.unitCubeClip = clip;
            map.lightDirection = c.light;
            map.BuildPSMProjectionMatrix();
            EXPECT_EQ(map.shadowTestInverted, c.inverted);
            EXPECT_LT(map.ppNear, map.ppFar);
            if (c.inverted) {
                EXPECT_EQ(map.ppNear, -map.ppFar);
            } else {
                EXPECT_GE(map.ppNear, 0.0f);
            }
        }
    }
}

TEST_F(ShadowProjectionTest, TheLightSpaceBuilderHoldsTheViewAndCastersWithDepthAlongTheLight) {
    map.unitCubeClip = 0;
    map.cosGamma = 0.6f;
    map.lightDirection = D3DXVECTOR3(0.3f, 1.0f, -0.2f);
    map.BuildLSPSMProjectionMatrix();
    // 1.6 is twice 0.8, the sine for a cosine of 0.6, and 4000 is near times far, 10 * 400. The
    // whole is (10 + 63.25 + 1 + 28.28) / 1.6 + 0.1, about 64.18.
    EXPECT_NEAR(map.nOpt, (10.0f + std::sqrt(4000.0f) + 1.0f + std::sqrt(800.0f)) / 1.6f + 0.1f,
                1e-3f);
    std::vector<D3DXVECTOR3> points = FrustumCorners();
    for (const BoundingBox& b : map.casterBoxes) {
        points.push_back(b.minPt);
        points.push_back(b.maxPt);
    }
    ExpectInMap(points, true);
    // A point moved towards the light comes nearer in the map.
    const D3DXVECTOR3 p(0.0f, 0.0f, 150.0f);
    EXPECT_LT(InMap(p + map.lightDirection * 10.0f).z, InMap(p).z);
}

TEST_F(ShadowProjectionTest, AReceiverCropOfNoSizeIsLeftOut) {
    map.lightDirection = D3DXVECTOR3(0.3f, 1.0f, -0.2f);
    for (const Builder build :
         {&QVShadowMap::BuildLSPSMProjectionMatrix, &QVShadowMap::BuildTSMProjectionMatrix}) {
        map.unitCubeClip = 0;
        (map.*build)();
        // With the clip off the receivers have no part in the fit, so the box left by the first
        // builder does not disturb the baseline of the second.
        const D3DXMATRIX uncropped = map.lightViewProj;
        map.unitCubeClip = 1;
        // Minimum and maximum are one point, so a crop would have to scale up an extent of zero.
        map.receiverBoxes = {{D3DXVECTOR3(5, 5, 50), D3DXVECTOR3(5, 5, 50)}};
        (map.*build)();
        EXPECT_EQ(map.lightViewProj, uncropped);
        // A real receiver is cropped to fill the map.
        map.receiverBoxes = {{D3DXVECTOR3(-5, -5, 40), D3DXVECTOR3(5, 0, 60)}};
        (map.*build)();
        float reach = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const BoundingBox& b = map.receiverBoxes[0];
            const D3DXVECTOR3 q =
                InMap(D3DXVECTOR3((i & 1) ? b.maxPt.x : b.minPt.x, (i & 2) ? b.maxPt.y : b.minPt.y,
                                  (i & 4) ? b.maxPt.z : b.minPt.z));
            reach = std::max(reach, std::abs(q.x));
        }
        // The widest corner lies on the map's edge: a smaller reach would waste texels, a larger
        // one would cut the receiver off. Only x is measured.
        EXPECT_NEAR(reach, 1.0f, 1e-4f);
    }
}

TEST_F(ShadowProjectionTest, TheTrapezoidGivesTheFocusRangeEightyPercentOfTheMap) {
    map.unitCubeClip = 0;
    map.lightDirection = D3DXVECTOR3(0.0f, 1.0f, 0.0f); // overhead: the map's y runs with depth
    map.cosGamma = 0.0f;
    map.BuildTSMProjectionMatrix();
    const std::vector<D3DXVECTOR3> corners = FrustumCorners();
    ExpectInMap(corners, true);
    float top = -2.0f;
    float bottom = 2.0f;
    for (size_t i = 0; i < corners.size(); ++i) {
        const float y = InMap(corners[i]).y;
        if (i % 2 == 0) {
            top = std::max(top, y);
        } else {
            bottom = std::min(bottom, y);
        }
    }
    EXPECT_NEAR(top, 1.0f, 1e-4f); // the near side along the top edge
    EXPECT_NEAR(bottom, -1.0f, 1e-4f);
    const float nearZ = corners[0].z;
    // tsmDelta is a share of the range from near to far: 0.5 would put the focus at 10 + 0.5 * 390
    // = 205.
    const float focus = nearZ + map.tsmDelta * (corners[1].z - nearZ);
    // y falls from 1 to -1 with depth, so 80 percent of its length of 2 is 1.6, and 1 - 1.6 =
    // -0.6.
    EXPECT_NEAR(InMap(D3DXVECTOR3(0.0f, 0.0f, focus)).y, -0.6f, 1e-3f);
    EXPECT_NEAR(InMap(D3DXVECTOR3(0.0f, 0.0f, focus)).x, 0.0f, 1e-4f);
}

TEST_F(ShadowProjectionTest, AFocusBeyondTheTrapezoidTakesTheOrthographicFit) {
    map.BuildOrthoShadowProjectionMatrix();
    const D3DXMATRIX ortho = map.lightViewProj;
    // 0 leaves no range to focus on and 2 lies past the far side. 0.8 is the limit: an even
    // mapping already puts 0.8 of the depth at 80 percent of the map, so no perspective is left to
    // add.
    for (const float delta : {0.0f, 0.8f, 2.0f}) {
        map.tsmDelta = delta;
        map.lightViewProj = D3DXMATRIX();
        map.BuildTSMProjectionMatrix();
        EXPECT_EQ(map.lightViewProj, ortho);
    }
}
