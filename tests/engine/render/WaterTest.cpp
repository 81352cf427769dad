// Shader water on the memory device with the demo's "WaterShader.fx" and
// its built textures: the effect's parameters, the parameter setters, the
// render-method table and overrides around a draw, the water material's
// stages, one draw of the grid through the effect's shaders, and a water
// that could not load drawing nothing.
#include "engine/core/QVViewport.h"
#include "engine/render/QVMaterial.h"
#include "engine/render/QVWater.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "tests/engine/render/ShaderFixture.h"

#include <cmath>

namespace {

using namespace Quorvane;

// Points the shared engine object at the demo content and at this fixture's own camera and
// viewport. Whatever it changes there must be put back in TearDown, because the engine object
// outlives each test.
class WaterTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // Both paths are read before InitPath replaces them; TearDown needs the old values.
        savedStart = QV.fileSystem.GetStartPath();
        savedFolder = QV.fileSystem.GetCurrentFolder();
        QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
        QV.fileSystem.GoStartPath();
        // The water finds its files relative to the current folder: from "Maps" it loads, while
        // the last test stays in the start folder and gets no effect.
        QV.fileSystem.ChangeDir("Maps");
        camera.SetPosition(D3DXVECTOR3(0.0f, 50.0f, -100.0f));
        camera.SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        camera.SetActive();
        view.Open(0, 0, 799, 599);
        QV.activeViewport = &view;
    }
    void TearDown() override {
        // The water is freed while the base fixture's device is still up.
        water.Free();
        // The camera and viewport are members of this fixture, so the engine must drop its
        // pointers before they are destroyed.
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.fileSystem.InitPath(savedStart + "/");
        QV.fileSystem.SetCurrentFolder(savedFolder);
        ShaderTest::TearDown();
    }
    // Reads a value back from the effect itself, not from the water's fields. The effect must have
    // loaded, so callers assert on d3dEffect first.
    float Param(const char* name) const {
        float value = -1.0f;
        EXPECT_EQ(water.d3dEffect->GetFloat(name, &value), D3D_OK) << name;
        return value;
    }
    std::string savedStart;
    std::string savedFolder;
    QVCamera camera;
    QVViewport view;
    QVWater water;
};

TEST_F(WaterTest, InitializeMakesTheGridEffectAndStages) {
    water.Initialize(20, 1000.0f);
    ASSERT_NE(water.effect, nullptr) << (boxes.empty() ? "" : boxes.front());
    ASSERT_NE(water.entity, nullptr);
    EXPECT_EQ(water.entity->name, "watercube");
    EXPECT_EQ(water.effect->timePeriod, 160000.0f);
    auto* material = static_cast<QVMaterial*>(QV.FindResource("WaterMat", QV_RESOURCE_MATERIAL));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->renderMethod, 8);
    // Listed in stage order, which is the order the material must hold them in: the foam mask at
    // stage 2 comes before the detail normal map at stage 3.
    QVTexture* const expected[7] = {
        water.reflection,  water.volumeNormalMap, water.foamMask,  water.detailNormalMap,
        water.phongLookUp, water.fresnelLookUp,   water.foamLookUp};
    for (int stage = 0; stage < 7; ++stage) {
        ASSERT_NE(expected[stage], nullptr) << stage;
        EXPECT_EQ(material->textures[stage], expected[stage]) << stage;
    }
    EXPECT_NE(water.volumeNormalMap->volumeTexture, nullptr);
    // Initialize does not return to the folder it started from; TearDown restores it.
    EXPECT_NE(QV.fileSystem.GetCurrentFolder().find("Textures"), std::string::npos);
}

TEST_F(WaterTest, RenderHandsTheParametersToTheEffectAndRestoresTheTable) {
    water.Initialize(20, 1000.0f);
    ASSERT_NE(water.d3dEffect, nullptr);
    // The copy is taken before Render so that a changed entry left in the table would show.
    const QVRenderMethod before = QV.renderMethods[5];
    water.SetParamWaveAmplitude(2.0f);
    water.Render();
    EXPECT_FLOAT_EQ(Param("CameraScaleFactor"), 0.1f);
    EXPECT_FLOAT_EQ(Param("WaveAmplitude"), 2.0f);
    EXPECT_FLOAT_EQ(Param("TileFactor"), 50.0f);
    D3DXVECTOR4 colour;
    water.d3dEffect->GetVector("WaterColor", &colour);
    EXPECT_FLOAT_EQ(colour.y, 0.16f);
    EXPECT_EQ(QV.renderMethods[5], before);
    EXPECT_EQ(QV.effectOverride, nullptr);
    EXPECT_EQ(QV.techniqueOverride, 0);
}

TEST_F(WaterTest, RenderDrawsTheGridOnceThroughTheEffectsShaders) {
    water.Initialize(20, 1000.0f);
    ASSERT_NE(water.d3dEffect, nullptr);
    // Clears what Initialize logged, so that the counts below belong to Render alone.
    Memory().Log().Clear();
    water.Render();
    const std::vector<std::string> draws = Memory().Log().Texts("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // The size 20 counts vertices along a side, which makes 19 cells: 19 * 19 * 2 = 722 triangles,
    // the last argument of the draw call.
    EXPECT_NE(draws[0].find(",722)"), std::string::npos) << "two triangles a cell: " << draws[0];
    const std::vector<std::string> shaders = Memory().Log().Texts("SetVertexShader");
    ASSERT_FALSE(shaders.empty());
    EXPECT_NE(shaders.front(), "SetVertexShader(null)");
}

// The setters run here without Initialize, so they must work on the water's own fields while no
// effect exists.
TEST_F(WaterTest, TheSettersKeepTheirRules) {
    // A tile factor below 1 is raised to 1.
    water.SetParamTileFactor(0.5f);
    EXPECT_EQ(water.tileFactor, 1.0f);
    // The angle is in degrees and is stored as its cosine and sine too: 90 gives (0, 1). The
    // cosine is compared with a tolerance because 90 degrees has no exact value in radians.
    water.SetParamWaveDirection(90.0f);
    EXPECT_NEAR(water.waveDirectionX, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(water.waveDirectionY, 1.0f);
    EXPECT_EQ(water.waveDirection, 90.0f);
    water.SetParamParallax(0.3f);
    EXPECT_FLOAT_EQ(water.halfParallax, 0.15f);
    // The setter takes three components, and the fourth stays 0.
    water.SetParamColor(0.5f, 0.25f, 0.125f);
    EXPECT_EQ(water.waterColor[3], 0.0f);
}

TEST_F(WaterTest, WithoutItsFilesTheWaterDrawsNothingAndFreesWhatItHas) {
    QV.fileSystem.GoStartPath(); // no "Shaders" or "Textures" below the content folder
    // The grid entity is made even when the effect cannot load, so Render has to check for the
    // effect and Free has to cope with a half-built water. TearDown then calls Free a second time.
    water.Initialize(4, 100.0f);
    EXPECT_EQ(water.effect, nullptr);
    EXPECT_NE(water.entity, nullptr);
    Memory().Log().Clear();
    water.Render();
    EXPECT_EQ(Memory().Log().Count("DrawIndexedPrimitive"), 0u);
    water.Free();
    EXPECT_EQ(water.entity, nullptr);
    EXPECT_EQ(QV.FindResource("WaterMat", QV_RESOURCE_MATERIAL), nullptr);
}

} // namespace
