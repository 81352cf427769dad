/*
 * Checks vertex lighting by placing one corner ten units ahead, setting up lights by hand and
 * comparing the resulting colour with sums small enough to do on paper. Light() adds a light to
 * the scene list, CalcVertexLighting works on the corner and leaves its result in the shared
 * QV.litColour, and Lit() copies that out. The last test goes through LightFaceCorners instead,
 * which reads the current face, material and corners from QV and stores colours in the corner
 * data, so those fields must be filled first.
 */
#include "PipelineFixture.h"
#include "engine/render/QVLightFuncSteps.h"

#include <array>
#include <bit>
#include <cmath>

namespace {

using Quorvane::QVLight;

class LightingTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        material = &NewMaterial(32);
        material->SetColor(100.0f, 50.0f, 20.0f);
        QV.currentMaterial = material;
        corner = &At(0.0f, 0.0f, 10.0f);
        // The directional test relies on this upward normal, the specular test on the camera-space
        // one that points back at the viewer.
        corner->vertex.ny = 1.0f;
        corner->vertex.cnz = -1.0f;
    }
    QVLight& Light(int32_t type) {
        QVLight& light = *lights.AddLight();
        light.type = type;
        // The scene list takes a pointer, while the light itself stays in the fixture's own list.
        QV.sceneLights.Append(&light);
        return light;
    }
    // The vertex's colour under the scene lights.
    std::array<float, 3> Lit() {
        // The result is copied because the next call overwrites QV.litColour; a test can then keep
        // one colour and compare it with a later one.
        QV.CalcVertexLighting(&corner->vertex, &corner->data);
        return {QV.litColour[0], QV.litColour[1], QV.litColour[2]};
    }

    QVMaterial* material = nullptr;
    Corner* corner = nullptr;
    Quorvane::QVLightList lights;
};

using Colour = std::array<float, 3>;

TEST_F(LightingTest, NothingLitIsStillNotBlack) {
    EXPECT_EQ(Lit(), (Colour{1.0f, 1.0f, 1.0f}));
    // Channels are held between 1 and 255: 300 comes down to 255, 40 passes unchanged and 0 goes
    // up to 1.
    QV.SetAmbientLight(300.0f, 40.0f, 0.0f);
    EXPECT_EQ(Lit(), (Colour{255.0f, 40.0f, 1.0f}));
}

TEST_F(LightingTest, ADirectionalLightBehindLightsOnlyDoubleSidedSurfaces) {
    QVLight& light = Light(Quorvane::QV_LIGHT_POINT_DIRECTIONAL);
    // The dot product with the normal is 0.5, and strength 2 brings it to 1, so the material
    // colour comes through whole.
    light.localDirection = {0.0f, 0.5f, 0.0f};
    light.strength = 2.0f;
    const Colour front = Lit();
    EXPECT_EQ(front, (Colour{100.0f, 50.0f, 20.0f}));
    light.localDirection = {0.0f, -0.5f, 0.0f};
    QV.singleSidedFace = 1;
    EXPECT_EQ(Lit(), (Colour{1.0f, 1.0f, 1.0f}));
    // On a double-sided surface the sign of the dot product is dropped, so -0.5 lights exactly as
    // 0.5 did.
    QV.singleSidedFace = 0;
    EXPECT_EQ(Lit(), front);
    // The face form reads the face's own flag.
    QV_FACE face = Face(*material, *corner, *corner, *corner);
    // The light still points the negative way here, so only the double-sided flag can let the face
    // be lit.
    face.normal[1] = 1.0f;
    QV.CalcFaceLightingD3D(&face);
    EXPECT_EQ(QV.litColour[0], 1.0f);
    face.flags = Quorvane::QV_FACE_DOUBLE_SIDED;
    QV.CalcFaceLightingD3D(&face);
    EXPECT_EQ(QV.litColour[0], 100.0f);
}

TEST_F(LightingTest, APointLightFadesToNothingAtItsRange) {
    QVLight& light = Light(Quorvane::QV_LIGHT_POINT);
    light.falloff = 8.0f;
    // The reciprocal of the falloff, so (falloff - distance) × ratio runs from 1 at the light to 0
    // at its range. Four units away that is (8 - 4) × 0.125 = 0.5, and green becomes 50 × 0.5 ×
    // 0.5 = 12.5.
    light.strengthRatio = 0.125f;
    light.color[1] = 0.5f;
    light.transformedPosition = {0.0f, 0.0f, 18.0f}; // 8 away: at the range
    EXPECT_EQ(Lit(), (Colour{1.0f, 1.0f, 1.0f}));
    light.transformedPosition = {0.0f, 0.0f, 10.0f}; // on the vertex: range × falloff
    EXPECT_EQ(Lit(), (Colour{100.0f, 25.0f, 20.0f}));
    light.transformedPosition = {0.0f, 0.0f, 14.0f}; // half the range
    EXPECT_EQ(Lit(), (Colour{50.0f, 12.5f, 10.0f}));
    light.active = 0;
    EXPECT_EQ(Lit(), (Colour{1.0f, 1.0f, 1.0f}));
}

TEST_F(LightingTest, ASpotLightLightsInsideItsCones) {
    QVLight& light = Light(Quorvane::QV_LIGHT_SPOT);
    light.falloff = 100.0f;
    // The vertex is 10 away, so the distance leaves (100 - 10) × 0.01 = 0.9 of the light, or 90 of
    // the material's red 100.
    light.strengthRatio = 0.01f;
    light.strength = 1.0f / 1024.0f;
    light.transformedPosition = {0.0f, 0.0f, 0.0f};
    // Cone angles are full angles in radians, so a direction is compared with half of each: 0.2
    // and 0.5 here. The 0.4 case therefore falls between the cones.
    light.coneInner = 0.4f;
    light.coneOuter = 1.0f;
    const struct {
        D3DXVECTOR3 direction;
        float red;
    } cases[] = {
        {{0.0f, 0.0f, -1.0f}, 1.0f},                    // facing away
        {{0.0f, 0.0f, 1.0f}, 90.0f},                    // inside the inner cone
        {{std::sin(0.4f), 0.0f, std::cos(0.4f)}, 0.0f}, // between: part of the light
    };
    for (const auto& c : cases) {
        light.hardwareDirection = c.direction;
        // A red of 0 in the table is no expected value, since results never drop below 1; it marks
        // the case that is checked as a range.
        if (c.red > 0.0f) {
            EXPECT_FLOAT_EQ(Lit()[0], c.red);
        } else {
            const float red = Lit()[0];
            EXPECT_GT(red, 1.0f);
            EXPECT_LT(red, 90.0f);
        }
    }
    // An outer cone narrower than the inner one lights fully inside it and
    // nowhere else.
    light.coneOuter = 0.2f;
    light.hardwareDirection = {std::sin(0.05f), 0.0f, std::cos(0.05f)};
    EXPECT_FLOAT_EQ(Lit()[0], 90.0f);
    // Half the outer cone is 0.1, so 0.05 is inside and 0.15 outside, although 0.15 is still
    // within half the inner cone.
    light.hardwareDirection = {std::sin(0.15f), 0.0f, std::cos(0.15f)};
    EXPECT_FLOAT_EQ(Lit()[0], 1.0f);
}

TEST_F(LightingTest, SpecularLightNeedsAPower) {
    QVLight& light = Light(Quorvane::QV_LIGHT_DIRECTIONAL);
    // With no strength the diffuse part vanishes and whatever is left must be specular.
    light.strength = 0.0f;
    material->SetSpecular(60.0f, 60.0f, 60.0f, 0.0f);
    light.hardwareDirection = {0.0f, 0.0f, 3.0f};
    EXPECT_EQ(Lit(), (Colour{1.0f, 1.0f, 1.0f}));
    // The direction has length 3, yet the result is exactly the specular colour, not a multiple of
    // it.
    material->SetSpecular(60.0f, 30.0f, 0.0f, 2.0f);
    EXPECT_EQ(Lit(), (Colour{60.0f, 30.0f, 1.0f}));
}

TEST_F(LightingTest, CornersSharedByFacesOfOneMaterialAreLitOnce) {
    QV_FACE face = Face(*material, *corner, At(1, 0, 10), At(0, 1, 10));
    QV.currentFace = &face;
    for (int i = 0; i < 3; ++i) {
        QV.currentVertices[i] = face.corners[i];
        QV.currentData[i] = face.corners[i]->data;
    }
    // The colour slot carries the bits of a float here: an amount of the material's colour added
    // to corner 1 alone.
    face.colour[1] = std::bit_cast<uint32_t>(0.5f);
    QV.SetAmbientLight(10.0f, 10.0f, 10.0f);
    Quorvane::LightFaceCorners();
    EXPECT_EQ(corner->data.red, 10.0f);
    EXPECT_EQ(corner->data.alpha, 255.0f);
    EXPECT_EQ(QV.currentData[1]->red, 60.0f); // 10 + 100 × 0.5
    // A corner with light of its own from the face is not stamped, because another face sharing it
    // may add a different amount.
    EXPECT_EQ(QV.currentData[1]->litStamp, -1);
    QV.SetAmbientLight(20.0f, 20.0f, 20.0f);
    Quorvane::LightFaceCorners();
    EXPECT_EQ(corner->data.red, 10.0f);       // stamped for this material
    EXPECT_EQ(QV.currentData[1]->red, 70.0f); // lit again on every face
    // A new material makes the stamp stale, so corner 0 finally picks up the ambient light of 20.
    QV.currentMaterial = &NewMaterial(32);
    Quorvane::LightFaceCorners();
    EXPECT_EQ(corner->data.red, 20.0f);
}

} // namespace
