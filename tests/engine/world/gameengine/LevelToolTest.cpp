// The level tool's side of a level: the terrain's colour map cut into page
// materials with their shadow copies, the grid pointers and shadow models.
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/gameengine/LevelFixture.h"

#include <cstring>
#include <tuple>

namespace {

using namespace leveltest;

// 256 x 256: red on the left half, blue on the right, green below row 128.
std::vector<uint8_t> Quarters() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const bool right = x >= 128;
            const bool low = y >= 128;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(right || low ? 0 : 255),
                                         static_cast<uint8_t>(low ? 255 : 0),
                                         static_cast<uint8_t>(right && !low ? 255 : 0), 255});
        }
    }
    return pixels;
}

class LevelToolTest : public LevelTest {
protected:
    // A level of cell size 64 whose library holds the colour map.
    std::string ColouredLevel() {
        const std::string jpg = folder.path() + "/terrain.jpg";
        const std::vector<uint8_t> pixels = Quarters();
        EXPECT_EQ(QVImage::SaveJPG(jpg.c_str(), 100, pixels.data(), 256, 256), 1);
        const std::string info = LevelBytes().Chunk(0x1001, LevelBytes::Word(64)).End();
        return Library(info, 10, {}, {{"terrain.jpg", ReadAll(jpg)}});
    }
    void PagesOf(const std::string& level) {
        QV.fileSystem.OpenLibrary(level);
        QV.gameEngine.InitializeTerrainMaterials();
        QV.fileSystem.CloseLibrary();
    }
    static int Draws(plat::memd3d::MemoryDevice& device) {
        return static_cast<int>(
            device.Log().Count("DrawPrimitive") + device.Log().Count("DrawIndexedPrimitive") +
            device.Log().Count("DrawPrimitiveUP") + device.Log().Count("DrawIndexedPrimitiveUP"));
    }
};

TEST_F(LevelToolTest, TheColourMapBecomesPagesThatShareTheirEdges) {
    Start();
    const std::string level = ColouredLevel();
    QV.gameEngine.LoadLevel(level);
    PagesOf(level);
    QVGameEngine& engine = QV.gameEngine;
    ASSERT_EQ(engine.terrainPageCount, 4);
    auto* first = static_cast<QVTexture*>(QV.FindResource("tile-1", QV_RESOURCE_TEXTURE));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine.terrainPages[0].texture, first);
    EXPECT_EQ(engine.pageTextures[1], first);
    auto* last = static_cast<QVMaterial*>(QV.FindResource("tile2", QV_RESOURCE_MATERIAL));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->renderMethod, 8);
    EXPECT_EQ(last->diffuse[3], 255.0f);
    EXPECT_EQ(engine.terrain->materials[4], last);
    ASSERT_NE(engine.terrain->materials[0], nullptr);
    EXPECT_EQ(engine.terrain->materials[0]->name, "NULL");

    const int p = 128;
    for (int k = 0; k < 4; ++k) {
        const TerrainPage& page = engine.terrainPages[k];
        ASSERT_NE(page.baseTexels, nullptr);
        EXPECT_EQ(std::memcmp(page.baseTexels, page.staticTexels, p * p * 2), 0);
    }
    const uint16_t* left = engine.terrainPages[0].baseTexels;
    const uint16_t* right = engine.terrainPages[1].baseTexels;
    const uint16_t* below = engine.terrainPages[2].baseTexels;
    EXPECT_NE(left[100], right[0]);
    EXPECT_EQ(left[p - 1], right[0]) << "the last column is the next page's first";
    EXPECT_EQ(left[(p - 1) * p + 5], below[5]) << "the last row is the next row's first";

    PagesOf(level); // again: the copies made before are freed
    engine.FreeLevel();
    EXPECT_EQ(engine.terrainPages[0].baseTexels, nullptr);
    EXPECT_EQ(engine.terrainPages[3].staticTexels, nullptr);
}

TEST_F(LevelToolTest, SkippedShadowPagesAndAMissingColourMap) {
    Start();
    const std::string level = ColouredLevel();
    QV.gameEngine.LoadLevel(level);
    QV.gameEngine.projectSettings.settings.skipShadowPages = 1;
    PagesOf(level);
    EXPECT_EQ(QV.gameEngine.terrainPageCount, 4);
    EXPECT_EQ(QV.gameEngine.terrainPages[0].baseTexels, nullptr);
    EXPECT_NE(QV.gameEngine.terrainPages[0].texture, nullptr);
    QV.gameEngine.FreeLevel();

    const std::string plain = Library(LevelBytes().Chunk(0x1001, LevelBytes::Word(64)).End());
    QV.gameEngine.LoadLevel(plain);
    PagesOf(plain);
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0].rfind("Cannot open terrain.jpg|", 0), 0u);
}

TEST_F(LevelToolTest, PointersDrawTheShortRectangleAcrossTheWrapAndTheRoundBrush) {
    Start();
    QV.fileSystem.InitPath(folder.path() + "/");
    QV.gameEngine.LoadLightPointers();
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0].rfind("Cannot find pointer.qvo|", 0), 0u);
    PairModel(folder.path() + "/pointer.qvo");
    QV.gameEngine.LoadLightPointers();
    QVGameEngine& engine = QV.gameEngine;
    ASSERT_NE(engine.pointerEntity, nullptr);
    EXPECT_EQ(engine.pointerEntity->transform.scale, D3DXVECTOR3(0.25f, 0.25f, 0.25f));

    engine.LoadLevel(Library(LevelBytes().Chunk(0x1001, LevelBytes::Word(64)).End()));
    // High over the world, which the pointers wrap into around the camera.
    engine.viewport.Open(0, 0, 799, 599);
    engine.viewport.SetActive();
    auto* camera = static_cast<QVCamera*>(QV.CreateResource("view", QV_RESOURCE_CAMERA));
    camera->SetPosition(D3DXVECTOR3(256, 2000, 256));
    camera->SetTarget(D3DXVECTOR3(256, 0, 257));
    camera->SetActive();
    const auto cells = [&](long ax, long az, long cx, long cz, long brush) {
        engine.pointerAnchorX = ax;
        engine.pointerAnchorZ = az;
        engine.pointerCursorX = cx;
        engine.pointerCursorZ = cz;
        const int32_t before = QV.triangleCount;
        if (brush > 0) {
            engine.DrawPointersBrush(brush);
        } else {
            engine.DrawPointers();
        }
        return QV.triangleCount - before;
    };
    const int one = cells(2, 2, 2, 2, 0);
    ASSERT_GT(one, 0);
    EXPECT_FLOAT_EQ(engine.pointerScale, 64.0f / 400.0f);
    EXPECT_EQ(cells(1, 2, 3, 2, 0), 3 * one);
    EXPECT_EQ(cells(0, 3, 7, 3, 0), 2 * one) << "columns 7 and 8, the short way";
    EXPECT_EQ(cells(0, 0, 3, 3, 1), 0);
    EXPECT_EQ(cells(0, 0, 3, 3, 4), 9 * one);
    EXPECT_EQ(QV.settings.pipelineMode, 1);

    // The world frame draws them while they are shown: a brush of size 1
    // draws no cell, the rectangle of one cell moves the pointer there.
    engine.camera = camera;
    engine.outdoorMode = 1;
    const D3DXVECTOR3 away(-1.0f, -1.0f, -1.0f);
    for (const auto& [show, brush, moved] :
         {std::tuple{0, 0, false}, std::tuple{1, 1, false}, std::tuple{1, 0, true}}) {
        engine.showPointers = show;
        engine.pointerBrushSize = brush;
        engine.pointerEntity->SetPosition(away);
        engine.DrawWorld(1.0f, false);
        EXPECT_EQ(engine.pointerEntity->transform.position != away, moved) << show << brush;
    }
    engine.showPointers = 0;
    engine.camera = nullptr;
    engine.outdoorMode = 0;
}

TEST_F(LevelToolTest, AnObjectsShadowModelLoadsFromItsName) {
    Start();
    QV.fileSystem.SetCurrentFolder(folder.path());
    QVGameObject* object = QV.gameEngine.AddObject();
    std::snprintf(object->shadowFile, sizeof(object->shadowFile), "none.qvo");
    QV.gameEngine.LoadShadowMeshFile(object);
    EXPECT_EQ(object->shadowMesh, nullptr);
    EXPECT_EQ(LogLines("cannot load shadow model none.qvo").size(), 1u);
    PairModel(folder.path() + "/shadow.qvo");
    std::snprintf(object->shadowFile, sizeof(object->shadowFile), "shadow.qvo");
    QV.gameEngine.LoadShadowMeshFile(object);
    ASSERT_NE(object->shadowMesh, nullptr);
    EXPECT_EQ(object->shadowMesh->GetNumSegments(), 2);
}

} // namespace
