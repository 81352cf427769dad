// The level tool's side of a level: the terrain's colour map cut into page
// materials with their shadow copies, the grid pointers and shadow models.
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVEntity.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"
#include "engine/world/gameengine/QVWorldLists.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/bsp/BspFixture.h"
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
            // The lower half wins over the right one: (200, 10) gives 0, 0, 255 and (200, 200)
            // gives 0, 255, 0.
            const bool right = x >= 128;
            const bool low = y >= 128;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(right || low ? 0 : 255),
                                         static_cast<uint8_t>(low ? 255 : 0),
                                         static_cast<uint8_t>(right && !low ? 255 : 0), 255});
        }
    }
    return pixels;
}

// Adds the steps of the level tool to the level fixture. ColouredLevel writes the library,
// LoadLevel makes the terrain from it, and PagesOf opens the library again to cut its colour map
// into pages. WhitePages runs these steps in that order; Sheet then places a shadow caster and
// Shown reads the result back from a page's texture.
class LevelToolTest : public LevelTest {
protected:
    // A level of cell size 64 whose library holds the colour map.
    std::string ColouredLevel() {
        const std::string jpg = folder.path() + "/terrain.jpg";
        const std::vector<uint8_t> pixels = Quarters();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method returns a string.
        EXPECT_EQ(QVImage::SaveJPG(jpg.c_str(), 100, pixels.data(), 256, 256), 1);
        // The world is 8 * 64 = 512 units wide and the map 256 texels, so a texel covers two
        // units. With pages of 128 texels that makes 2 x 2 pages, numbered row by row.
        const std::string info = LevelBytes().Chunk(0x1001, LevelBytes::Word(64)).End();
        return Library(info, 10, {}, {{"terrain.jpg", ReadAll(jpg)}});
    }
    // Needs a loaded level. The page size must be set and the library open before the materials
    // are made, since terrain.jpg is read from that library.
    void PagesOf(const std::string& level) {
        QV.gameEngine.terrainPageSize = 128;
        QV.fileSystem.OpenLibrary(level);
        QV.gameEngine.InitializeTerrainMaterials();
        QV.fileSystem.CloseLibrary();
    }
    // A page's texel as its texture shows it: a 16-bit texel as it is, a
    // 32-bit one as RGB565.
    static uint16_t Shown(int page, int x, int y) {
        // The page must be unlocked when this is called, as the texture is locked here to read it.
        QVTexture* texture = QV.gameEngine.terrainPages[page].texture;
        D3DSURFACE_DESC desc{};
        texture->texture->GetLevelDesc(0, &desc);
        int32_t pitch = 0;
        const auto* bits = static_cast<const uint8_t*>(texture->Lock(&pitch));
        uint16_t texel = 0;
        if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) {
            std::memcpy(&texel, bits + y * pitch + x * 2, 2);
        } else {
            uint32_t argb = 0;
            std::memcpy(&argb, bits + y * pitch + x * 4, 4);
            // Keeps the top 5, 6 and 5 bits of red, green and blue. A half grey of 0xFF7F7F7F
            // gives 15, 31 and 15, which is 0x7BEF, the value the tests expect for a shadowed
            // white texel.
            texel = static_cast<uint16_t>(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 |
                                          ((argb >> 3) & 0x1F));
        }
        texture->Unlock();
        return texel;
    }
    // The coloured level with its pages, the sun straight down, a camera
    // for the entities' transforms and every base texel of the pages white.
    void WhitePages() {
        QV.gameEngine.viewport.Open(0, 0, 799, 599);
        QV.gameEngine.viewport.SetActive();
        ActiveCamera(D3DXVECTOR3(0, 500, 0));
        const std::string level = ColouredLevel();
        QV.gameEngine.LoadLevel(level);
        PagesOf(level);
        QV.gameEngine.sunDirection = D3DXVECTOR3(0, -1, 0);
        // Fills the base copies, not the textures or the static copies. With white as the base, a
        // shadowed texel reads 0x7BEF and an unshadowed one 0xFFFF on any page that is written
        // from its base.
        for (int k = 0; k < 4; ++k) {
            std::fill_n(QV.gameEngine.terrainPages[k].baseTexels, 128 * 128, 0xFFFF);
        }
    }
    // A flat object of two triangles, 200 units along x and z from the
    // entity's corner, at (x, ground, z) with the flags.
    QVGameEntity* Sheet(float x, float z, uint16_t flags) {
        // The model comes from pair.qvo, so PairModel has to write that file before the first
        // call.
        QVGameObject* object = QV.gameEngine.AddObject();
        object->name = "Sheet";
        object->lodObjects[0] = QV.LoadQVO(folder.path() + "/pair.qvo", 0);
        D3DXVECTOR3 at(x, 0, z);
        QVGameEntity* entity = QV.gameEngine.AddInstance(object, &at);
        entity->flags = flags;
        // The model's triangles have sides of one unit, so the scale is also their length in the
        // world. The scene entity is given the scale as well, since it holds the object that is
        // drawn.
        entity->scale = D3DXVECTOR3(200, 200, 200);
        entity->sceneEntity->SetScale(entity->scale);
        return entity;
    }
    static int Draws(plat::memd3d::MemoryDevice& device) {
        return static_cast<int>(
            device.Log().Count("DrawPrimitive") + device.Log().Count("DrawIndexedPrimitive") +
            device.Log().Count("DrawPrimitiveUP") + device.Log().Count("DrawIndexedPrimitiveUP"));
    }
};

// The pages are built from a loaded level, built a second time over the first set, and then freed
// with the level.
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
    // Page k goes into slot k + 1 and its name counts from -1: page 0 is slot 1 and tile-1, page 3
    // is slot 4 and tile2. Slot 0 keeps the material called NULL.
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
        // Before any shadow is drawn both copies hold the same 16-bit texels, hence two bytes
        // each.
        EXPECT_EQ(std::memcmp(page.baseTexels, page.staticTexels, p * p * 2), 0);
    }
    const uint16_t* left = engine.terrainPages[0].baseTexels;
    const uint16_t* right = engine.terrainPages[1].baseTexels;
    const uint16_t* below = engine.terrainPages[2].baseTexels;
    // Page 0 is red at column 100 and page 1 starts blue. Column 127 is still red in the map, yet
    // in page 0 it has to equal the first texel of page 1, so that both pages show the same colour
    // where they meet.
    EXPECT_NE(left[100], right[0]);
    EXPECT_EQ(left[p - 1], right[0]) << "the last column is the next page's first";
    EXPECT_EQ(left[(p - 1) * p + 5], below[5]) << "the last row is the next row's first";

    PagesOf(level); // again: the copies made before are freed
    engine.FreeLevel();
    // The page array outlives the level, so its pointers must be null after the copies are freed.
    EXPECT_EQ(engine.terrainPages[0].baseTexels, nullptr);
    EXPECT_EQ(engine.terrainPages[3].staticTexels, nullptr);
}

TEST_F(LevelToolTest, AShadowSpanHalvesTheUnshadowedTexelsAndWrapsAcrossPages) {
    Start();
    WhitePages();
    QVGameEngine& engine = QV.gameEngine;
    // The pages' texture is 256 texels wide: 250 to 265 goes on at 0 to 9.
    engine.Shadow_Line(250, 265, 5);
    // Texels 252 and 253 already lie in the first span. A texel that is darkened again must not
    // drop to a quarter.
    engine.Shadow_Line(252, 253, 5);
    // The spans leave their pages locked, so they are unlocked before Shown locks them to read.
    engine.UnlockAllTexturePages();
    // Page 1 starts at texel 128, so the span's start is 250 - 128 = 122. Its end wraps to 265 -
    // 256 = 9 on page 0, where 10 stays white.
    EXPECT_EQ(Shown(1, 122, 5), 0x7BEF);
    EXPECT_EQ(Shown(1, 124, 5), 0x7BEF) << "darkened twice, still half the base";
    EXPECT_EQ(Shown(0, 9, 5), 0x7BEF);
    EXPECT_EQ(Shown(0, 10, 5), 0xFFFF);
    EXPECT_EQ(Shown(1, 121, 5), 0xFFFF);
    EXPECT_EQ(Shown(1, 122, 6), 0xFFFF);
    EXPECT_FALSE(engine.terrainPages[2].locked);
}

// Follows one page through the two kinds of shadow. A static bake goes into staticTexels and into
// the texture; a dynamic shadow is laid over that and has to vanish without taking the baked one
// along.
TEST_F(LevelToolTest, StaticShadowsAreKeptPerPageAndDynamicOnesGiveThemBack) {
    Start();
    PairModel(folder.path() + "/pair.qvo");
    WhitePages();
    QVGameEngine& engine = QV.gameEngine;
    // Half a texel per unit: the triangles cover texels 10 to 110 of page 0.
    QVGameEntity* sheet = Sheet(20, 20, QV_GE_SHADOW_STATIC);
    engine.DrawAllStaticShadows();
    EXPECT_EQ(engine.terrainPages[0].staticShadow, 1);
    EXPECT_EQ(engine.terrainPages[3].staticShadow, 0);
    // The long edge of the triangle runs where column + row = 120. Texel (20, 20) lies inside with
    // 40, (100, 100) outside with 200. The model's two triangles coincide, so a texel covered
    // twice is still halved once.
    EXPECT_EQ(engine.terrainPages[0].staticTexels[20 * 128 + 20], 0x7BEF);
    EXPECT_EQ(engine.terrainPages[0].staticTexels[100 * 128 + 100], 0xFFFF);
    EXPECT_EQ(Shown(0, 20, 20), 0x7BEF);

    // Moved to page 3, the bake gives page 0 its base texels back.
    sheet->SetPosition(D3DXVECTOR3(300, 0, 300));
    engine.DrawAllStaticShadows();
    EXPECT_EQ(engine.terrainPages[0].staticShadow, 0);
    EXPECT_EQ(engine.terrainPages[3].staticShadow, 1);
    EXPECT_EQ(engine.terrainPages[0].staticTexels[20 * 128 + 20], 0xFFFF);
    EXPECT_EQ(Shown(0, 20, 20), 0xFFFF);

    // A dynamic shadow over page 0 goes when the next pass leaves it.
    QVGameEntity* mover = Sheet(20, 20, QV_GE_SHADOW_DYNAMIC | QV_GE_IN_RANGE);
    engine.outdoorMode = 1;
    engine.DrawDynamicShadows();
    EXPECT_EQ(engine.terrainPages[0].dynamicShadow, 1);
    EXPECT_EQ(Shown(0, 20, 20), 0x7BEF);
    EXPECT_EQ(Shown(3, 40, 40), 0x7BEF) << "the static shadow stays";
    // The shadow flag stays set; losing the range flag alone must be enough to remove the shadow
    // at the next pass.
    mover->flags = QV_GE_SHADOW_DYNAMIC; // out of range
    engine.DrawDynamicShadows();
    EXPECT_EQ(engine.terrainPages[0].dynamicShadow, 0);
    EXPECT_EQ(Shown(0, 20, 20), 0xFFFF);
    EXPECT_EQ(Shown(3, 40, 40), 0x7BEF);
    // TearDown does not reset the outdoor mode.
    engine.outdoorMode = 0;
}

TEST_F(LevelToolTest, ALevelSunOrAnEdgeOnTriangleDrawsNoShadow) {
    Start();
    PairModel(folder.path() + "/pair.qvo");
    WhitePages();
    QVGameEngine& engine = QV.gameEngine;
    // z = 21 is row 10.5, half a row away from the next one, so small rounding errors in the
    // rotation below cannot spread the corners over two rows.
    QVGameEntity* sheet = Sheet(20, 21, QV_GE_SHADOW_STATIC);
    // This direction has no y part, so following it from a corner never leads down to the terrain.
    engine.sunDirection = D3DXVECTOR3(1, 0, 0);
    engine.DrawAllStaticShadows();
    EXPECT_EQ(engine.terrainPages[0].staticShadow, 0);
    engine.sunDirection = D3DXVECTOR3(0, -1, 0);
    sheet->SetRotation(D3DXVECTOR3(90, 0, 0)); // standing up: every corner on row 10
    engine.DrawAllStaticShadows();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(engine.terrainPages[k].staticShadow, 0) << k;
    }
}

// Both passes use the same sheet and differ in the mask's alpha alone. The clear mask comes first,
// so the page has no earlier shadow that could hide a mistake.
TEST_F(LevelToolTest, AnAlphaMaskedFaceShadowsOnlyWhereItsTextureIsSet) {
    Start();
    PairModel(folder.path() + "/pair.qvo");
    WhitePages();
    QVGameEngine& engine = QV.gameEngine;
    QVGameEntity* sheet = Sheet(20, 20, QV_GE_SHADOW_STATIC);
    // The loaded model's own material is changed here, with the render method 1 that PairModel
    // gave it.
    QVMaterial* skin = sheet->sceneEntity->object->segments[0]->faces[0].frontMaterial;
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->renderMethod, 1);
    for (const uint8_t alpha : {0, 255}) {
        auto* pixels = static_cast<uint8_t*>(QV.malloc(4 * 4 * 4)); // the texture takes them
        std::memset(pixels, alpha, 4 * 4 * 4);
        QVTexture* mask = QV.AddTexture32(alpha ? "opaque" : "clear", pixels, 4, 4);
        ASSERT_NE(mask, nullptr);
        skin->SetTexture(0, mask);
        engine.DrawAllStaticShadows();
        // The braces turn the alpha into an int, so that a failure prints a number and not a
        // character.
        EXPECT_EQ(engine.terrainPages[0].staticShadow, alpha ? 1 : 0) << int{alpha};
    }
    EXPECT_EQ(Shown(0, 20, 20), 0x7BEF);
    // Takes the mask off the material again before the test ends.
    skin->SetTexture(0, nullptr);
}

TEST_F(LevelToolTest, APlacedLevelShadowsOnlyWithFacesAboveTheTerrain) {
    Start();
    WhitePages();
    QVGameEngine& engine = QV.gameEngine;
    auto* room = static_cast<QVBsp*>(QV.CreateResource("BSP", QV_RESOURCE_BSP));
    const std::string image = bsptest::BoxRoom().Image();
    ASSERT_TRUE(room->ReadVersion46(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    QVBspEntity* placed = BspEngine().CreateEntity("level", room);
    ASSERT_NE(placed, nullptr);
    // The height map holds one value throughout, so a single reading gives the ground under the
    // whole floor.
    const float ground = engine.terrain->GetHeight(200, 200);
    // The floor, 128 units square, lies 10 below the ground, then 10 above.
    placed->SetPosition(D3DXVECTOR3(200, ground - 10, 200));
    engine.DrawBSPEntityShadow(placed);
    // A face below the terrain must not draw a span, and without a span no page gets locked.
    EXPECT_FALSE(engine.terrainPages[0].locked);
    placed->SetPosition(D3DXVECTOR3(200, ground + 10, 200));
    engine.DrawBSPEntityShadow(placed);
    engine.UnlockAllTexturePages();
    EXPECT_EQ(Shown(0, 100, 100), 0x7BEF) << "(200, 200) less a quarter of 128";
    // Texel 3 of page 3 is texel 131 of the map, at 262 units, so the shadow runs over the corner
    // where the four pages meet. Texel 60 is at 120 units, off the floor.
    EXPECT_EQ(Shown(3, 3, 3), 0x7BEF);
    EXPECT_EQ(Shown(0, 60, 60), 0xFFFF);
    // The placed entity refers to the room, so it is deleted first.
    QV.DeleteResource(placed);
    QV.DeleteResource(room);
}

// The camera's variables are a 4-byte switch followed by a 128-byte target name, 132 bytes in
// total. With the switch on, a line needs both editor mode and an entity of the given name.
TEST_F(LevelToolTest, ACameraDrawsTheLineToItsTargetOnlyInTheLevelTool) {
    plat::memd3d::MemoryDevice& device = Start();
    QVGameEngine& engine = QV.gameEngine;
    engine.ResetObjectInitFunctions();
    engine.RegisterEnginePackage();
    QVGameObject* camera = engine.AddObject();
    camera->name = "Camera";
    camera->variableSize = 132;
    QVGameObject* spot = engine.AddObject();
    spot->name = "Spot";
    // Both objects carry their names by now, as the registered functions are matched to objects by
    // name.
    engine.InitializeGameFunctions();
    D3DXVECTOR3 at(10, 0, 10);
    QVGameEntity* eye = engine.AddInstance(camera, &at);
    engine.AddInstance(spot, &at);
    const int32_t show = 1;
    std::memcpy(eye->variableStorage.data(), &show, 4);
    // Instances are named after their object with a number added, so the first Spot is Spot1.
    std::strcpy(reinterpret_cast<char*>(eye->variableStorage.data() + 4), "Spot1");
    // Gives the draw calls made by one Draw; the device's log keeps counting, so the calls before
    // it are taken off.
    const auto lines = [&] {
        const int before = Draws(device);
        camera->Draw(eye);
        return Draws(device) - before;
    };
    EXPECT_EQ(lines(), 0) << "outside the level tool";
    engine.editorMode = 1;
    EXPECT_EQ(lines(), 1);
    std::strcpy(reinterpret_cast<char*>(eye->variableStorage.data() + 4), "Nowhere");
    EXPECT_EQ(lines(), 0);
    engine.editorMode = 0;
    engine.ResetObjectInitFunctions();
}

// With skipShadowPages the pages still get their textures but no base or static copies. A library
// without terrain.jpg ends in a fatal error when its pages are built.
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

    // This replaces the level.lvl that `level` names, so the coloured level cannot be loaded again
    // from here on.
    const std::string plain = Library(LevelBytes().Chunk(0x1001, LevelBytes::Word(64)).End());
    QV.gameEngine.LoadLevel(plain);
    PagesOf(plain);
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0].rfind("Cannot open terrain.jpg|", 0), 0u);
}

TEST_F(LevelToolTest, PointersDrawTheShortRectangleAcrossTheWrapAndTheRoundBrush) {
    Start();
    // The folder has no pointer.qvo yet, which gives the fatal error checked first. The second
    // call finds the model that PairModel has written in between.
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
    // The target is one unit ahead of straight down, which keeps the view direction from being
    // exactly vertical.
    camera->SetTarget(D3DXVECTOR3(256, 0, 257));
    camera->SetActive();
    // Sets the two corner cells and returns the triangles drawn for them; a brush of 0 selects the
    // rectangle, a larger one the brush.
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
    // The counts below are multiples of this one and would mean nothing if it were 0.
    ASSERT_GT(one, 0);
    EXPECT_FLOAT_EQ(engine.pointerScale, 64.0f / 400.0f);
    EXPECT_EQ(cells(1, 2, 3, 2, 0), 3 * one);
    // The world is 8 cells wide, so columns 0 and 7 touch across the wrap: two cells are drawn,
    // not eight.
    EXPECT_EQ(cells(0, 3, 7, 3, 0), 2 * one) << "columns 7 and 8, the short way";
    EXPECT_EQ(cells(0, 0, 3, 3, 1), 0);
    // Nine cells show the round shape, since a square of 4 by 4 would have sixteen.
    EXPECT_EQ(cells(0, 0, 3, 3, 4), 9 * one);
    EXPECT_EQ(QV.settings.pipelineMode, 1);

    // The world frame draws them while they are shown: a brush of size 1
    // draws no cell, the rectangle of one cell moves the pointer there.
    engine.camera = camera;
    engine.outdoorMode = 1;
    const D3DXVECTOR3 away(-1.0f, -1.0f, -1.0f);
    // The corners are still (0, 0) and (3, 3) from the last call of `cells`. The pointer is put at
    // `away` before each frame, so any other position afterwards means that a cell was drawn.
    for (const auto& [show, brush, moved] :
         {std::tuple{0, 0, false}, std::tuple{1, 1, false}, std::tuple{1, 0, true}}) {
        engine.showPointers = show;
        engine.pointerBrushSize = brush;
        engine.pointerEntity->SetPosition(away);
        engine.DrawWorld(1.0f, false);
        EXPECT_EQ(engine.pointerEntity->transform.position != away, moved) << show << brush;
    }
    // TearDown resets neither showPointers nor the outdoor mode, so later tests depend on these
    // lines.
    engine.showPointers = 0;
    engine.camera = nullptr;
    engine.outdoorMode = 0;
}

// A missing shadow model is logged and leaves the mesh null. Once the file exists, the same call
// loads it, with the two segments that PairModel builds.
TEST_F(LevelToolTest, AnObjectsShadowModelLoadsFromItsName) {
    Start();
    // The shadow file is a bare name, so the current folder decides where it is found; TearDown
    // puts the old one back.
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
