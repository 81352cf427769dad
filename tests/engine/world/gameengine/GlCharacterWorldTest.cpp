// A level's character drawn by the world frame on the OpenGL device: the
// pixel where it stands keeps the fog-coloured clear until the host's
// draw-object callback lets the character be drawn.
#include "engine/render/CZelkRend.h"
#include "engine/scene/QVCharacterEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/gl/GlContext.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/engine/world/gameengine/LevelFixture.h"
#include "tests/support/ScreenshotPixels.h"

namespace {

using namespace leveltest;

// Also the row length of the screenshot's pixel array, so both sizes must match the frame that is
// drawn.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Returning true lets the entity be drawn.
bool DrawEveryEntity(QVGameEntity*) {
    return true;
}

// A square 400 units a side standing in the x-y plane, its bottom edge
// centred on the origin; its bytes as a model file.
chartest::Bytes BannerModel(const std::string& path) {
    auto* material = static_cast<QVMaterial*>(QV.CreateResource("cloth", QV_RESOURCE_MATERIAL));
    material->SetRenderMethod(1);
    QVShapeBuilder b;
    b.SetFaceFrontMaterial(material);
    b.SetFaceBackMaterial(material);
    QVObject* object = b.BeginObject("banner", 0);
    // Two faces over four vertices: the square is cut along the diagonal from vertex 0 at (-200,
    // 0) to vertex 2 at (200, 400).
    b.BeginSegment("cloth", 2, 4);
    b.SetVertex(-200, 0, 0);
    b.SetVertex(-200, 400, 0);
    b.SetVertex(200, 400, 0);
    b.SetVertex(200, 0, 0);
    b.SetFaceVertices(0, 1, 2);
    b.EndFace();
    b.SetFaceVertices(0, 2, 3);
    b.EndFace();
    b.EndSegment();
    b.EndObject();
    // The bytes are taken while the object still exists; after that the package needs only them,
    // so the resource is deleted.
    chartest::Bytes bytes = chartest::ModelBytes(object, path);
    QV.DeleteResource(object);
    return bytes;
}

class GlCharacterWorldTest : public OnGlDevice<LevelTest> {
protected:
    void SetUp() override {
        OnGlDevice<LevelTest>::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so the
        // clean-up there must also work when the body has set nothing up.
        if (!plat::gld3d::GlContext::Open(nullptr)) {
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        }
    }
    void TearDown() override {
        // The engine is global: the callback, the height limit and the outdoor mode set by the
        // test would otherwise carry over into later tests. This is done before the base fixture's
        // teardown.
        QV.gameEngine.RegisterDrawObjCallback(nullptr);
        QV.gameEngine.quadTreeMaxHeight = 0.0f;
        QV.gameEngine.outdoorMode = 0;
        CZelkRend::Free();
        OnGlDevice<LevelTest>::TearDown();
    }
    // "Banner.chr": the object "Banner" and its character type, a still
    // square.
    void BannerPackage() {
        // A single key at frame 0 with no turn, so the square does not move between the two frames
        // that are compared.
        const chartest::Track still{{{0, chartest::QuarterTurnsZ(0)}}, {}, {}};
        chartest::Library lib;
        // The entries find each other by name: the object script names Banner.chr, and Banner.scr
        // names the mesh, motion and animation files. A name changed in one place must be changed
        // in the other.
        lib.Text("banner.vd", "NAME: Banner\nLODMESH1: Banner.chr\n")
            .Text("Banner.scr", "NUM_LAYERS 1\nLAYER_ACTIVE 1\nANIMATION_TYPE ANM\n"
                                "MESH_FILE banner.qvo\nMOT_FILE still.mot\nANIM_FILE still.anm\n\n")
            .Text("still.mot", "NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME STILL\nMOTION_FRAMES 0 1\n\n")
            .Add("still.anm", chartest::KeyframeFile({{"still", 1, {still}}}, false))
            .Add("banner.qvo", BannerModel(folder.path() + "/banner.saved"));
        ASSERT_TRUE(lib.Save(folder.path() + "/Banner.chr"));
    }
    // The frame's pixel in the middle of the view.
    uint32_t Middle(const std::string& name) {
        QV.gameEngine.DrawWorld(1.0f, false);
        const std::vector<uint32_t> pixels = ScreenshotPixels(folder.path(), name, kWidth, kHeight);
        // Pixels lie row by row, so the middle is 300 * 800 + 400 = 240400.
        return pixels[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2];
    }
};

TEST_F(GlCharacterWorldTest, ALevelsCharacterIsDrawnWhenTheHostLetsIt) {
    Start();
    // The viewport takes its last column and row, 799 and 599, not its width and height.
    QV.gameEngine.viewport.Open(0, 0, kWidth - 1, kHeight - 1);
    QV.gameEngine.viewport.SetActive();
    CZelkRend::Init();
    BannerPackage();
    QV.gameEngine.quadTreeMinHeight = -1000.0f;
    QV.gameEngine.quadTreeMaxHeight = 1000.0f;
    LevelBytes level;
    // Chunk 0x2500 holds the number of packages, then each file name in a field of 32 bytes.
    level.Chunk(0x1001, LevelBytes::Word(64)).Chunk(0x2500, [] {
        return LevelBytes::Word(1) + LevelBytes::Text("Banner.chr", 32);
    }());
    QV.gameEngine.LoadLevel(Library(level.End(), 40));
    D3DXVECTOR3 at(256.0f, 0.0f, 256.0f);
    QVGameEntity* banner = QV.gameEngine.AddInstanceByName("Banner", &at);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->characterEntity, nullptr);
    banner->visibility |= 0x01;
    banner->flags |= QV_GE_HARDWARETNL;
    const float ground = QV.gameEngine.terrain->GetHeight(256.0f, 256.0f);
    QV.gameEngine.lights.AddLight();
    QV.gameEngine.sunDirection = D3DXVECTOR3(0.0f, 1.0f, -1.0f);
    QV.gameEngine.projectSettings.settings.terrainViewSize = 8;
    // The camera and its target are both 200 above the ground, half the square's height of 400, at
    // the banner's x of 256. The view runs straight along z from 20 to 256, so the middle pixel
    // falls on the banner.
    ActiveCamera(D3DXVECTOR3(256.0f, ground + 200.0f, 20.0f));
    QV.gameEngine.camera->SetTarget(D3DXVECTOR3(256.0f, ground + 200.0f, 256.0f));
    QV.gameEngine.camera->SetFarClip(5000.0f);
    uint8_t* fog = QV.gameEngine.projectSettings.settings.fogColour;
    // The bytes are red, green and blue: 200, 40, 40 is C8, 28, 28 in hex, the cleared pixel
    // 0xC82828 expected below.
    fog[0] = 200;
    fog[1] = 40;
    fog[2] = 40;
    QV.gameEngine.outdoorMode = 1;
    QV.gameEngine.drawMode = 1;

    const uint32_t cleared = Middle("hidden");
    EXPECT_EQ(cleared, 0xC82828u) << std::hex << cleared;
    // Registering the callback is the only change between the two frames, so a different middle
    // pixel must come from the character.
    QV.gameEngine.RegisterDrawObjCallback(DrawEveryEntity);
    const uint32_t drawn = Middle("drawn");
    EXPECT_NE(drawn, cleared) << std::hex << drawn;
    EXPECT_TRUE(banner->flags & QV_GE_DRAWN);
}

} // namespace
