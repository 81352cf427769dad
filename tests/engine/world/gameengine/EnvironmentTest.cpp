// The environment on the memory device: the device states of the water,
// cloud-plane and projected-water methods, the water below the camera, the
// fall-back from shader water, the shader water in the frame, the sky's
// clear, the flare and the clamped alphas of the level.
#include "WorldFixture.h"
#include "engine/render/QVLensFlare.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/world/gameengine/QVWorldMethods.h"

#include <algorithm>

namespace {

using namespace Quorvane;

// Checks the look and the life cycle of the level's water, sky and lens flare through the memory
// device, which keeps the current render and stage states and a log of calls. The render methods
// are run directly with a prepared material, and their states compared with tables. Other tests
// load the demo level or fill in the project settings by hand, then call the engine's load, draw
// or free functions and read the log, the materials and the settings. Those settings belong to the
// global engine, so the tests look at them through references and see every change the engine
// makes.
struct Expected {
    uint32_t state;
    DWORD value;
};

// One row of the table: the pipeline is selected before the method runs, and each entry in stages
// pairs a texture stage number with the state expected on it.
struct MethodCase {
    const char* name;
    void (*method)();
    int32_t pipeline;
    std::vector<Expected> render;
    std::vector<std::pair<DWORD, Expected>> stages;
};

class EnvironmentTest : public WorldTest {
protected:
    // The alpha decides the blending under test: 128 gives a translucent look and 255 an opaque
    // one.
    QVMaterial* Material(const char* name, uint8_t alpha) {
        auto* material = static_cast<QVMaterial*>(QV.CreateResource(name, QV_RESOURCE_MATERIAL));
        material->SetAlpha(alpha);
        return material;
    }
    // The methods take no arguments and read the current material and the draw and light switches
    // from QV. The cache entries are put back to the same values each time, so a run does not
    // depend on the method before it, and drawNow is cleared again afterwards.
    static void RunMethod(void (*method)(), QVMaterial* material) {
        QV.currentMaterial = material;
        QV.drawNow = 1;
        QV.lightNow = 0;
        QV.renderMethodCache[0] = 0;
        QV.renderMethodCache[1] = -1;
        method();
        QV.drawNow = 0;
    }
};

TEST_F(EnvironmentTest, TheThreeMethodsSetTheirLooks) {
    const std::vector<MethodCase> cases = {
        {"cloud plane, additive",
         LightFunc_CLOUDPLANE,
         1,
         {{D3DRS_ZENABLE, 0},
          {D3DRS_ZFUNC, D3DCMP_ALWAYS},
          {D3DRS_ZWRITEENABLE, 0},
          {D3DRS_FOGENABLE, 0},
          {D3DRS_SHADEMODE, D3DSHADE_FLAT},
          {D3DRS_ALPHABLENDENABLE, 1},
          {D3DRS_SRCBLEND, D3DBLEND_ONE},
          {D3DRS_DESTBLEND, D3DBLEND_ONE},
          {D3DRS_LIGHTING, 1}},
         {{0, {D3DTSS_COLOROP, D3DTOP_MODULATE}},
          {1, {D3DTSS_COLOROP, D3DTOP_DISABLE}},
          {0, {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2}}}},
        {"water, translucent",
         LightFunc_WORLDWATER,
         0,
         {{D3DRS_ZWRITEENABLE, 0},
          {D3DRS_SHADEMODE, D3DSHADE_FLAT},
          {D3DRS_ALPHABLENDENABLE, 1},
          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_ONE},
          {D3DRS_ALPHATESTENABLE, 0}},
         {{0, {D3DTSS_COLOROP, D3DTOP_BUMPENVMAP}},
          {1, {D3DTSS_COLOROP, D3DTOP_SELECTARG1}},
          {1, {D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1}},
          {2, {D3DTSS_COLOROP, D3DTOP_DISABLE}}}},
        {"projected water",
         LightFunc_PROJECTEDWATER,
         1,
         {{D3DRS_ALPHABLENDENABLE, 1},
          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
          {D3DRS_ALPHATESTENABLE, 0}},
         {{0, {D3DTSS_COLOROP, D3DTOP_MODULATE}},
          {0, {D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION}},
          {0, {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED}}}},
    };
    // All cases share one device and one material, so each method starts from the states the
    // previous one left.
    auto& device = Start();
    QVMaterial* material = Material("look", 128);
    for (const MethodCase& c : cases) {
        QV.SetD3DPipeline(c.pipeline);
        RunMethod(c.method, material);
        for (const Expected& e : c.render) {
            EXPECT_EQ(device.State().render[e.state], e.value) << c.name << " state " << e.state;
        }
        for (const auto& [stage, e] : c.stages) {
            EXPECT_EQ(device.State().stage[stage][e.state], e.value)
                << c.name << " stage " << stage << " state " << e.state;
        }
    }
    EXPECT_EQ(material->cull, QV_CULL_NONE) << "the water method makes its material double-sided";
}

TEST_F(EnvironmentTest, OpaqueWaterAndADarkeningCloudPlaneSwitchBlending) {
    auto& device = Start();
    QV.SetD3DPipeline(0);
    // With alpha 255 the water turns blending off, where the same method with 128 in the table
    // above turns it on.
    RunMethod(LightFunc_WORLDWATER, Material("opaque", 255));
    EXPECT_EQ(device.State().render[D3DRS_ALPHABLENDENABLE], 0u);
    // With this flag the clouds multiply what lies behind them and no longer add to it: source
    // factor zero, destination factor the source colour. A background of 200 under a cloud value
    // of 0.5 becomes 100.
    QV.gameEngine.projectSettings.settings.skyFlag = 1;
    RunMethod(LightFunc_CLOUDPLANE, Material("clouds", 255));
    EXPECT_EQ(device.State().render[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ZERO));
    EXPECT_EQ(device.State().render[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
}

TEST_F(EnvironmentTest, TheDemoLevelLoadsItsWaterSkyAndMethods) {
    LoadDemo();
    // A reference, so the checks after FreeLevel read the live settings and see the pointers
    // cleared.
    const QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    ASSERT_NE(s.waterEntity, nullptr);
    EXPECT_NE(s.skyDomeEntity, nullptr);
    EXPECT_NE(s.skyPlaneEntity, nullptr);
    ASSERT_NE(QV.gameEngine.waterMaterial, nullptr);
    // The material stores an index into QV.renderMethods, so both the index and the function
    // registered under it have to be right.
    EXPECT_EQ(QV.gameEngine.waterMaterial->renderMethod, kWaterMethod);
    EXPECT_EQ(QV.renderMethods[kWaterMethod], LightFunc_WORLDWATER);
    EXPECT_EQ(QV.renderMethods[kCloudPlaneMethod], LightFunc_CLOUDPLANE);
    EXPECT_EQ(QV.renderMethods[kProjectedWaterMethod], LightFunc_PROJECTEDWATER);
    EXPECT_EQ(s.waterScale, 40000.0f);
    QV.gameEngine.FreeLevel();
    EXPECT_EQ(s.waterEntity, nullptr);
    EXPECT_EQ(s.skyDomeObject, nullptr);
}

TEST_F(EnvironmentTest, WithoutSkyModelsTheSceneIsClearedToTheFog) {
    auto& device = StartWorld();
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    s.fogColour[0] = 1;
    s.fogColour[1] = 2;
    s.fogColour[2] = 3;
    QV.gameEngine.outdoorMode = 1;
    // Drops the calls made while starting, so that exactly one clear can be expected from
    // DrawEnvironment.
    device.Log().Clear();
    QV.gameEngine.DrawEnvironment();
    const std::vector<std::string> clears = device.Log().Texts("Clear");
    ASSERT_EQ(clears.size(), 1u);
    // The log writes the colour in decimal. Fog 1, 2, 3 packs to 0x010203, which is 65536 + 512 +
    // 3 = 66051.
    EXPECT_NE(clears[0].find(std::to_string(0x010203)), std::string::npos) << clears[0];
    EXPECT_EQ(device.Log().Count("DrawPrimitiveUP"), 0u);
}

TEST_F(EnvironmentTest, BelowTheWaterItIsDrawnOpaqueWithoutDepthWrites) {
    // The camera stands at height -10 and the water is set to 0 below, which puts the view under
    // the surface.
    auto& device = LoadDemo({6500.0f, -10.0f, 5000.0f});
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    s.bumpWater = 1;
    s.waterHeight = 0.0f;
    s.waterAlpha = 100.0f;
    QV.capabilities.projectedTextures = 1;
    device.Log().Clear();
    QV.gameEngine.DrawWorldWater();
    // The opacity is put on the material alone: 255 there, while the level's setting of 100 stays
    // for views from above.
    EXPECT_EQ(QV.gameEngine.waterMaterial->diffuse[3], 255.0f) << "drawn opaque";
    EXPECT_EQ(s.waterAlpha, 100.0f) << "the level keeps its alpha";
    std::vector<std::string> depthWrites;
    for (const std::string& call : device.Log().Texts("SetRenderState")) {
        // The comma in the prefix matters: state 14 must not match a state such as 141.
        if (call.rfind("SetRenderState(" + std::to_string(D3DRS_ZWRITEENABLE) + ",", 0) == 0) {
            depthWrites.push_back(call);
        }
    }
    // Depth writes go off once and come back on once, in that order, so what is drawn next writes
    // depth again.
    EXPECT_EQ(depthWrites,
              (std::vector<std::string>{"SetRenderState(14,0)", "SetRenderState(14,1)"}));
}

TEST_F(EnvironmentTest, LevelAlphasAreClampedToBytes) {
    LoadDemo({6500.0f, 500.0f, 5000.0f});
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    // Values beyond a byte are cut to its ends, 300 to 255 and -5 to 0, while 128 passes
    // unchanged.
    for (const auto& [level, byte] :
         std::vector<std::pair<float, float>>{{300.0f, 255.0f}, {-5.0f, 0.0f}, {128.0f, 128.0f}}) {
        s.waterAlpha = level;
        QV.gameEngine.DrawWater();
        EXPECT_EQ(QV.gameEngine.waterMaterial->diffuse[3], byte) << level;
    }
}

TEST_F(EnvironmentTest, AFailedReflectionTargetFallsBackToPlainWater) {
    // The texture format is taken out before Start, so the device is created without it and the
    // reflection target cannot be made.
    Script().formats.erase(std::remove_if(Script().formats.begin(), Script().formats.end(),
                                          [](const plat::memd3d::FormatSupport& f) {
                                              return f.format == D3DFMT_A8R8G8B8 &&
                                                     f.type == D3DRTYPE_TEXTURE;
                                          }),
                           Script().formats.end());
    Start();
    QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    s.reflectiveWater = 1;
    s.waterScale = 1000.0f;
    std::snprintf(s.waterModel, sizeof s.waterModel, "%s",
                  VUX_CONTENT_BUILD_DIR "/Models/Water.qvo");
    // Editor mode is on for this one call, which works from the settings filled in above.
    QV.gameEngine.editorMode = 1;
    QV.gameEngine.LoadEnvironment("unused");
    QV.gameEngine.editorMode = 0;
    // The failure is written back to the settings and the half-made shader water is removed, its
    // material included, before the plain plane takes over.
    EXPECT_EQ(s.reflectiveWater, 0);
    EXPECT_EQ(s.bumpWater, 0);
    EXPECT_EQ(s.water.entity, nullptr);
    EXPECT_EQ(QV.FindResource("WaterMat", QV_RESOURCE_MATERIAL), nullptr);
    ASSERT_NE(s.waterEntity, nullptr) << "the plain water plane";
    ASSERT_NE(QV.gameEngine.waterMaterial, nullptr);
    EXPECT_EQ(QV.gameEngine.waterMaterial->renderMethod, kWaterMethod);
    // No level was loaded, so the environment is freed by hand.
    QV.gameEngine.FreeEnvironment();
}

TEST_F(EnvironmentTest, TheShaderWaterIsDrawnOnceAFrameThroughItsEffect) {
    // The callback has to be registered before LoadDemo, since it turns reflective water on during
    // the load. It is removed directly afterwards because the engine would keep it for later
    // loads.
    QV.gameEngine.RegisterLevelLoadCallback(
        [] { QV.gameEngine.projectSettings.settings.reflectiveWater = 1; });
    auto& device = LoadDemo({6500.0f, 6000.0f, 5000.0f});
    QV.gameEngine.RegisterLevelLoadCallback(nullptr);
    const QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    ASSERT_EQ(s.reflectiveWater, 1);
    ASSERT_NE(s.water.entity, nullptr);
    EXPECT_EQ(s.waterEntity, nullptr) << "no plain plane beside the shader surface";
    QV.gameEngine.DrawWorld(1.0f, false);
    const std::vector<std::string> draws = device.Log().Texts("DrawIndexedPrimitive");
    // The last argument of the call is the triangle count. A grid of 20 x 20 vertices has 19 x 19
    // = 361 squares of two triangles, so 722; the leading comma keeps 1722 from matching.
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(),
                            [](const std::string& d) { return d.ends_with(",722)"); }),
              1)
        << "the 20 x 20 grid";
    // The effect must not stay set after the water, or it would apply to later draws too.
    EXPECT_EQ(QV.effectOverride, nullptr);
}

TEST_F(EnvironmentTest, EmptyFlareNamesButTheThirdGiveThreeImages) {
    Start();
    QV_GameEngineSettings& s = QV.gameEngine.projectSettings.settings;
    // The count decides how many images are made, not the names: slots without a name still give
    // an image, so the third keeps its index 2.
    s.lensFlareSettings.flareCount = 3;
    std::snprintf(s.lensFlareSettings.names[2], 32, "%s", "flare.tga");
    // The first value of a slot becomes the image's scale and the second its factor.
    s.lensFlareSettings.values[2][0] = 2.0f;
    s.lensFlareSettings.values[2][1] = 0.5f;
    QV.gameEngine.BuildFlareFromSettings();
    ASSERT_NE(s.lensFlare, nullptr);
    ASSERT_EQ(s.lensFlare->GetImageCount(), 3);
    EXPECT_TRUE(s.lensFlare->images[0]->textureName.empty());
    EXPECT_EQ(s.lensFlare->images[2]->textureName, "flare.tga");
    EXPECT_EQ(s.lensFlare->images[2]->scale, 2.0f);
    EXPECT_EQ(s.lensFlare->images[2]->factor, 0.5f);
    QV.gameEngine.FreeEnvironment();
    EXPECT_EQ(s.lensFlare, nullptr);
}

} // namespace
