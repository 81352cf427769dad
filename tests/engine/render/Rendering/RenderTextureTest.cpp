/*
 * Checks how the hub makes render targets, shadow maps and cube maps, how it remakes them after a
 * device loss, and how each kind fails. Remove takes formats away from the scripted device before
 * Start, so that a chosen step of the creation fails. A format or size the device refuses gives a
 * null result without a fatal error, whereas a creation call that fails afterwards is fatal,
 * except for the depth part of a shadow map. Comparing Textures before and after shows that a
 * failed call leaves no resource behind.
 */
#include "platform/d3d9/memory/MemoryDirect3D.h"
#include "tests/engine/render/Rendering/TextureFixture.h"

namespace {

using Quorvane::QVTexture;

D3DFORMAT LevelFormat(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Format;
}

int32_t Textures() {
    return QV.resourceLists[0].GetNumResources();
}

// Works on the script that the next Direct3D object is made from, so it has to run before Start.
// Format and type must both match: D24S8 as a surface and D24S8 as a texture are separate entries.
void Remove(D3DFORMAT format, D3DRESOURCETYPE type) {
    std::erase_if(plat::memd3d::NextDirect3DScript().formats,
                  [&](const auto& f) { return f.format == format && f.type == type; });
}

class RenderTextureTest : public TextureTest {
protected:
    struct Made {
        QVTexture* display;
        QVTexture* floating;
        QVTexture* shadow;
        QVTexture* shaderShadow;
        QVTexture* cube;
    };

    static Made MakeAll() {
        return {QV.CreateRenderTexture(64, 32, "display"),
                QV.CreateRenderTextureFormat(16, 16, "float", D3DFMT_A16B16G16R16F),
                QV.CreateShadowMapTexture(32, 32, "shadow"),
                QV.CreateShadowMapPSTexture(32, 32, "ps shadow"),
                QV.CreateCubeMapTexture(16, 8, "cube")};
    }

    // Shared by the checks before and after the reset. A failed ASSERT leaves just this helper,
    // which is enough to keep the lines after it from using a null pointer.
    static void ExpectTargets(const Made& made) {
        ASSERT_NE(made.display->texture, nullptr);
        EXPECT_EQ(LevelFormat(made.display->texture), D3DFMT_X8R8G8B8);
        EXPECT_NE(made.display->depthSurface, nullptr);
        EXPECT_EQ(made.display->kind, Quorvane::QV_TEXTURE_RENDER);
        EXPECT_EQ(made.display->width, 64);
        ASSERT_NE(made.floating->texture, nullptr);
        EXPECT_EQ(LevelFormat(made.floating->texture), D3DFMT_A16B16G16R16F);
        ASSERT_NE(made.shadow->texture, nullptr);
        EXPECT_EQ(LevelFormat(made.shadow->texture), D3DFMT_A8R8G8B8);
        ASSERT_NE(made.shadow->depthTexture, nullptr);
        EXPECT_EQ(LevelFormat(made.shadow->depthTexture), D3DFMT_D24S8);
        // The field holds the D3DFORMAT number here, 21 for A8R8G8B8 and 114 for R32F below, and
        // not a small texture-format setting.
        EXPECT_EQ(made.shadow->format, 21);
        ASSERT_NE(made.shaderShadow->texture, nullptr);
        EXPECT_EQ(LevelFormat(made.shaderShadow->texture), D3DFMT_R32F);
        EXPECT_NE(made.shaderShadow->depthSurface, nullptr);
        EXPECT_EQ(made.shaderShadow->format, 114);
        EXPECT_EQ(made.shaderShadow->kind, Quorvane::QV_TEXTURE_SHADOW_MAP);
        ASSERT_NE(made.cube->cubeTexture, nullptr);
        EXPECT_EQ(made.cube->Bound(), made.cube->cubeTexture);
        EXPECT_EQ(made.cube->kind, Quorvane::QV_TEXTURE_CUBE_RENDER);
        D3DSURFACE_DESC depth{};
        made.cube->depthSurface->GetDesc(&depth);
        // The depth surface keeps the requested 16 by 8, although the faces of a Direct3D cube are
        // square.
        EXPECT_EQ(std::pair(depth.Width, depth.Height), std::pair(16u, 8u));
    }
};

TEST_F(RenderTextureTest, TargetsAreMadeInTheirFormatsAndRemadeAfterAReset) {
    auto& memory = Start();
    const Made made = MakeAll();
    ExpectTargets(made);
    const int32_t count = Textures();
    memory.LoseDevice(0);
    // The first frame after the loss notices it and lets go of the device objects, because
    // Direct3D 9 refuses a Reset while default-pool resources exist. The second frame resets the
    // device and fills the same QVTexture objects again, so pointers held by callers stay good.
    Frame();
    ASSERT_TRUE(Quorvane::deviceLost);
    EXPECT_EQ(made.display->texture, nullptr);
    EXPECT_EQ(made.cube->cubeTexture, nullptr);
    EXPECT_EQ(made.shadow->depthTexture, nullptr);
    memory.Log().Clear();
    Frame();
    EXPECT_FALSE(Quorvane::deviceLost);
    EXPECT_EQ(memory.Log().Count("Reset"), 1u);
    ExpectTargets(made);
    EXPECT_EQ(made.floating->name, "float");
    // Remaking must not register a second resource for a texture, nor leave a helper resource in
    // the list.
    EXPECT_EQ(Textures(), count);
    EXPECT_EQ(QV.FindResource("temptex1", Quorvane::QV_RESOURCE_TEXTURE), nullptr);
}

TEST_F(RenderTextureTest, AFactoryFailingAtResetLeavesTheTextureEmpty) {
    auto& memory = Start();
    QVTexture* floating = QV.CreateRenderTextureFormat(16, 16, "float", D3DFMT_R32F);
    ASSERT_NE(floating, nullptr);
    memory.LoseDevice(0);
    Frame();
    // The adapter no longer takes the format as a target.
    std::erase_if(plat::memd3d::AsMemoryDirect3D(QV.d3d)->Script().formats,
                  [](const auto& f) { return f.format == D3DFMT_R32F; });
    Frame();
    EXPECT_EQ(memory.Log().Count("Reset"), 1u);
    // The resource itself outlives the failed remake, so its holders must be ready for null
    // Direct3D pointers.
    EXPECT_EQ(floating->texture, nullptr);
    EXPECT_EQ(floating->depthSurface, nullptr);
}

TEST_F(RenderTextureTest, RefusedFormatsAndFailedTexturesRegisterNothing) {
    Remove(D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE);
    Start();
    QV.settings.verboseLog = 1;
    const int32_t count = Textures();
    EXPECT_EQ(QV.CreateRenderTexture(16, 16, "display"), nullptr);
    // The cube is refused too, although only the entry for plain textures was removed and the cube
    // entry is still there.
    EXPECT_EQ(QV.CreateCubeMapTexture(16, 16, "cube"), nullptr);
    EXPECT_EQ(QV.CreateRenderTextureFormat(5000, 16, "huge", D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(QV.CreateShadowMapTexture(5000, 16, "huge shadow"), nullptr);
    EXPECT_EQ(QV.CreateShadowMapPSTexture(5000, 16, "huge ps shadow"), nullptr);
    EXPECT_EQ(Textures(), count);
    EXPECT_TRUE(fatal.errors().empty());
    EXPECT_FALSE(LogLines(" File: Core\\QV_UserTexture").empty());
    QV.settings.verboseLog = 0;
}

TEST_F(RenderTextureTest, AMissingDepthIsFatalForTargetsAndOnlyLoggedForShadowMaps) {
    Remove(D3DFMT_D16, D3DRTYPE_SURFACE);
    Remove(D3DFMT_D24S8, D3DRTYPE_SURFACE);
    // The targets need a depth surface and the plain shadow map a depth texture, so both types
    // have to go for all four calls to miss their depth.
    Remove(D3DFMT_D24S8, D3DRTYPE_TEXTURE);
    Start();
    const int32_t count = Textures();
    EXPECT_EQ(QV.CreateRenderTexture(16, 16, "display"), nullptr);
    EXPECT_EQ(QV.CreateCubeMapTexture(16, 16, "cube"), nullptr);
    EXPECT_EQ(Textures(), count);
    EXPECT_EQ(fatal.errors(),
              (std::vector<std::string>{"CreateSurface for texture failed|CreateRenderTexture",
                                        "CreateSurface for texture failed|CreateCubeMapTexture"}));
    // A shadow map is still returned when its depth part cannot be made. Code that uses one has to
    // check the depth pointer for null.
    QVTexture* shadow = QV.CreateShadowMapTexture(16, 16, "shadow");
    QVTexture* shaderShadow = QV.CreateShadowMapPSTexture(16, 16, "ps shadow");
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(shaderShadow, nullptr);
    EXPECT_NE(shadow->texture, nullptr);
    EXPECT_EQ(shadow->depthTexture, nullptr);
    EXPECT_EQ(shaderShadow->depthSurface, nullptr);
}

TEST_F(RenderTextureTest, AFailedCubeIsFatal) {
    // The plain texture entry stays, so the format is accepted and the failure comes from the
    // creation of the cube itself, which is why this one is fatal.
    Remove(D3DFMT_X8R8G8B8, D3DRTYPE_CUBETEXTURE);
    Start();
    const int32_t count = Textures();
    EXPECT_EQ(QV.CreateCubeMapTexture(16, 16, "cube"), nullptr);
    EXPECT_EQ(Textures(), count);
    EXPECT_EQ(fatal.errors(), (std::vector<std::string>{
                                  "CreateSurface for render texture failed|CreateCubeMapTexture"}));
}

TEST_F(RenderTextureTest, VolumeTexturesOpenOnlyNamesInsideTheEngineFolders) {
    Start();
    const int32_t count = Textures();
    // Besides a missing file, the names try to climb out with dots, even from within Maps, or
    // start at a root or a drive.
    for (const char* name : {"missing.dds", "../up.dds", "Maps/../../up.dds", "/etc/passwd",
                             "\\root.dds", "C:volume.dds", ""}) {
        EXPECT_EQ(QV.LoadVolumeTexture(name), nullptr) << name;
    }
    EXPECT_EQ(Textures(), count);
    EXPECT_EQ(LogLines("LoadVolumeTexture: ").size(), 6u);
}

} // namespace
