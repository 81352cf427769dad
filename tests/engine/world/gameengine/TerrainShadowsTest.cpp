// Software terrain shadows on a small terrain made by the test: white pages of
// a 16 x 16 page texture, texel darkening, spans across the texture's edge,
// triangles, and the static bake and dynamic redraw of entities' shadows cast
// straight down.
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVShapeBuilder.h"
#include "engine/world/gameengine/QVGameEngine.h"
#include "engine/world/terrain/QVTerrain.h"
#include "tests/engine/world/gameengine/WorldFixture.h"

#include <cstring>
#include <vector>

namespace {

using namespace Quorvane;

constexpr int32_t kPage = 128;
constexpr uint16_t kWhite = 0xFFFF;
// White with each RGB565 channel halved: 31, 63, 31 become 15, 31, 15, which packs to 0x7BEF.
constexpr uint16_t kShadowed = 0x7BEF;

// The terrain is 16 x 128 = 2048 units wide and the pages 16 x 128 = 2048 texels, so world x and z
// can be read as texel columns and rows. Page k covers columns k * 128 to k * 128 + 127 in the
// first row.
class TerrainShadowsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        StartWorld();
        auto& world = QV.gameEngine;
        world.terrain = static_cast<QVTerrain*>(QV.CreateResource("ground", QV_RESOURCE_TERRAIN));
        world.terrain->gridWidth = 16;
        world.terrain->cellSize = 128; // one texel a unit
        world.terrainPageSize = kPage;
        world.terrainPageCount = kTerrainPages;
        // Straight up, so a shadow falls directly below its caster and has the caster's own x and
        // z.
        world.sunDirection = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        world.outdoorMode = 1;
        // Pages 0, 1 and 15 of the first row exist; the others have no texture.
        for (const int32_t k : {0, 1, 15}) {
            TerrainPage& page = world.terrainPages[k];
            auto* white = static_cast<uint8_t*>(QV.malloc(kPage * kPage * 4)); // the texture's
            std::fill(white, white + kPage * kPage * 4, 0xFF);
            page.texture = QV.AddTexture32("tile" + std::to_string(k), white, kPage, kPage);
            // Page k has slot k + 1 in this table.
            world.pageTextures[k + 1] = page.texture;
            // Two 16-bit copies per page: the unshadowed texels that darkening starts from, and
            // the texels with the static shadows baked in. The fixture allocates both and TearDown
            // frees them.
            for (uint16_t** copy : {&page.baseTexels, &page.staticTexels}) {
                *copy = static_cast<uint16_t*>(QV.malloc(kPage * kPage * 2));
                std::fill(*copy, *copy + kPage * kPage, kWhite);
            }
        }
        world.InitializeShadows();
        eye = static_cast<QVCamera*>(QV.CreateResource("eye", QV_RESOURCE_CAMERA));
        eye->SetPosition(D3DXVECTOR3(64, 500, 0));
        eye->SetTarget(D3DXVECTOR3(64, 0, 64));
        eye->SetActive();
    }
    void TearDown() override {
        // Pages are unlocked before their copies are freed. Resetting each page then drops the
        // freed pointers, so nothing later can use them or free them again.
        QV.gameEngine.UnlockAllTexturePages();
        for (TerrainPage& page : QV.gameEngine.terrainPages) {
            QV.free(page.baseTexels);
            QV.free(page.staticTexels);
            page = TerrainPage{};
        }
        QV.gameEngine.terrainPageCount = 0;
        std::fill(std::begin(QV.gameEngine.pageTextures), std::end(QV.gameEngine.pageTextures),
                  nullptr);
        QV.gameEngine.sunDirection = D3DXVECTOR3(0, 0, 0);
        QV.activeCamera = nullptr;
        WorldTest::TearDown();
    }

    // The texel the page texture shows, as RGB565.
    static uint16_t Shown(int32_t k, int32_t x, int32_t y) {
        TerrainPage& page = QV.gameEngine.terrainPages[k];
        D3DSURFACE_DESC desc{};
        page.texture->texture->GetLevelDesc(0, &desc);
        int32_t pitch = 0;
        const auto* bits = static_cast<const uint8_t*>(page.texture->Lock(&pitch));
        uint16_t texel = 0;
        if (desc.Format == D3DFMT_R5G6B5) {
            // Rows are stepped by the pitch the lock returns, which may be more than the width
            // times the texel size.
            std::memcpy(&texel, bits + y * pitch + x * 2, 2);
        } else {
            uint32_t argb = 0;
            std::memcpy(&argb, bits + y * pitch + x * 4, 4);
            // Keeps the top 5, 6 and 5 bits of the 8-bit channels, so white, 255 in each, gives
            // 31, 63, 31 = 0xFFFF.
            texel = static_cast<uint16_t>(((argb >> 19) & 31) << 11 | ((argb >> 10) & 63) << 5 |
                                          ((argb >> 3) & 31));
        }
        page.texture->Unlock();
        return texel;
    }

    // A horizontal square of side 4 at height 5, its corner at (x, z), as a
    // game entity with those flags.
    QVGameEntity* Square(float x, float z, uint16_t flags) {
        QVShapeBuilder builder;
        // `made` goes up once per square, and the object and the game entity share that number, so
        // squares do not clash by name.
        QVObject* object = builder.BeginObject("square" + std::to_string(++made), 0);
        builder.BeginSegment("s", 2, 4);
        builder.SetVertex(0, 0, 0);
        builder.SetVertex(0, 0, 4);
        builder.SetVertex(4, 0, 0);
        builder.SetVertex(4, 0, 4);
        // The two triangles share the diagonal from vertex 1 to vertex 2 and together fill the
        // square.
        builder.SetFaceVertices(0, 1, 2);
        builder.EndFace();
        builder.SetFaceVertices(2, 1, 3);
        builder.EndFace();
        builder.EndSegment();
        builder.EndObject();
        auto* entity = static_cast<QVGameEntity*>(
            QV.CreateResource("square" + std::to_string(made), QV_RESOURCE_GAMEENTITY));
        entity->sceneEntity = QV.CreateEntity(object, "square");
        entity->sceneEntity->SetPosition(D3DXVECTOR3(x, 5, z));
        entity->flags = flags;
        return entity;
    }

    QVCamera* eye = nullptr;
    int made = 0;
};

TEST_F(TerrainShadowsTest, ATexelIsHalvedFromItsUnshadowedValue) {
    auto& world = QV.gameEngine;
    world.Shadow_Line(5, 5, 3);
    // Halving the shown texel again would give 0x39E7; the result must stay 0x7BEF however many
    // triangles overlap in a pass.
    world.Shadow_Line(5, 5, 3); // again in the same pass: still from the base texel
    world.UnlockAllTexturePages();
    EXPECT_EQ(Shown(0, 5, 3), kShadowed);
    EXPECT_EQ(Shown(0, 6, 3), kWhite);
}

TEST_F(TerrainShadowsTest, ASpanPastTheLastColumnGoesOnAtColumnZero) {
    auto& world = QV.gameEngine;
    // Both ends are included: 2040 to 2047 are columns 120 to 127 of page 15, and 2048 to 2055
    // wrap to columns 0 to 7 of page 0.
    world.Shadow_Line(2040, 2055, 2);
    EXPECT_TRUE(world.terrainPages[15].locked);
    EXPECT_TRUE(world.terrainPages[0].locked);
    EXPECT_FALSE(world.terrainPages[1].locked);
    world.UnlockAllTexturePages();
    EXPECT_EQ(Shown(15, 2040 - 15 * kPage, 2), kShadowed);
    EXPECT_EQ(Shown(15, kPage - 1, 2), kShadowed);
    EXPECT_EQ(Shown(0, 7, 2), kShadowed);
    EXPECT_EQ(Shown(0, 8, 2), kWhite);
    EXPECT_EQ(Shown(15, 2039 - 15 * kPage, 2), kWhite);
    // Pages without a texture are passed over.
    world.Shadow_Line(0, 10, 5 * kPage);
    // Row 5 * 128 falls in the sixth row of pages, whose first page has index 5 * 16 = 80.
    EXPECT_FALSE(world.terrainPages[5 * 16].locked);
}

TEST_F(TerrainShadowsTest, TrianglesFillTheirRowsAndFlatOnesNothing) {
    auto& world = QV.gameEngine;
    QV_VERTEX_DATA a{}, b{}, c{};
    a.screenX = 10.5f, a.screenY = 10.5f;
    b.screenX = 30.5f, b.screenY = 10.9f;
    c.screenX = 10.5f, c.screenY = 10.2f;
    // Heights 10.5, 10.9 and 10.2 all lie in row 10, so there is no row to fill and the page is
    // not even locked.
    world.DrawShadowTri(&a, &b, &c); // one texel row
    EXPECT_FALSE(world.terrainPages[0].locked);
    b.screenY = 30.5f;
    c.screenX = 30.5f;
    c.screenY = 10.5f; // a right triangle over rows 10 .. 29
    // The long side runs from (10.5, 10.5) to (30.5, 30.5) and the shadow lies where x is greater
    // than y: (20, 12) is inside, (12, 25) is not, and row 35 is past the end.
    world.DrawShadowTri(&a, &b, &c);
    world.UnlockAllTexturePages();
    EXPECT_EQ(Shown(0, 20, 12), kShadowed);
    EXPECT_EQ(Shown(0, 12, 25), kWhite); // below the diagonal
    EXPECT_EQ(Shown(0, 20, 35), kWhite);
    // A corner at infinity skips the triangle.
    a.screenX = std::numeric_limits<float>::infinity();
    a.screenY = 40.5f;
    world.DrawShadowTri(&a, &b, &c);
    EXPECT_FALSE(world.terrainPages[0].locked);
}

TEST_F(TerrainShadowsTest, AMaskCutsTheShadowWhereItsTexelsAreZero) {
    auto& world = QV.gameEngine;
    const uint16_t texels[2] = {0x0000, 0xF00F}; // left clear, right set
    ShadowMask mask;
    mask.bits = reinterpret_cast<const uint8_t*>(texels);
    // Two 16-bit texels make a row of 4 bytes.
    mask.pitch = 4;
    mask.width = 2;
    mask.height = 1;
    QV_VERTEX_DATA a{}, b{}, c{};
    // u runs from 0 to 1 over columns 50.5 to 90.5: column 55 has u near 0.11 and meets the clear
    // left texel, column 80 near 0.74 and meets the set right one. v stays below 1, inside the
    // mask's single row.
    a.screenX = 50.5f, a.screenY = 50.5f, a.u = 0.0f, a.v = 0.0f;
    b.screenX = 90.5f, b.screenY = 50.5f, b.u = 1.0f, b.v = 0.0f;
    c.screenX = 50.5f, c.screenY = 70.5f, c.u = 0.0f, c.v = 0.99f;
    world.DrawShadowTriX(&a, &b, &c, mask);
    world.UnlockAllTexturePages();
    EXPECT_EQ(Shown(0, 55, 52), kWhite);
    EXPECT_EQ(Shown(0, 80, 52), kShadowed);
}

TEST_F(TerrainShadowsTest, StaticShadowsAreBakedAndDynamicOnesComeAndGo) {
    auto& world = QV.gameEngine;
    // A square with its corner at 10 covers 10 to 14 both ways, so texel (12, 12) tests its
    // middle; (42, 42) and (72, 72) do the same for the other two.
    Square(10, 10, QV_GE_SHADOW_STATIC);
    QVGameEntity* mover = Square(40, 40, QV_GE_SHADOW_DYNAMIC | QV_GE_IN_RANGE);
    Square(70, 70, QV_GE_SHADOW_STATIC | QV_GE_SELECTED); // the editor's: not baked
    world.DrawAllStaticShadows();
    EXPECT_EQ(world.terrainPages[0].staticShadow, 1);
    // The bake goes into the static copy as well as the shown texture; that copy is what lets a
    // later dynamic pass remove a moving shadow and keep this one.
    EXPECT_EQ(world.terrainPages[0].staticTexels[12 * kPage + 12], kShadowed);
    EXPECT_EQ(Shown(0, 12, 12), kShadowed);
    EXPECT_EQ(Shown(0, 42, 42), kWhite);
    EXPECT_EQ(Shown(0, 72, 72), kWhite);
    world.DrawDynamicShadows();
    EXPECT_EQ(world.terrainPages[0].dynamicShadow, 1);
    EXPECT_EQ(Shown(0, 12, 12), kShadowed);
    EXPECT_EQ(Shown(0, 42, 42), kShadowed);
    // Out of range: the next dynamic pass puts the static shadows back alone.
    mover->flags = QV_GE_SHADOW_DYNAMIC;
    world.DrawDynamicShadows();
    EXPECT_EQ(world.terrainPages[0].dynamicShadow, 0);
    EXPECT_EQ(Shown(0, 12, 12), kShadowed);
    EXPECT_EQ(Shown(0, 42, 42), kWhite);
    // A level that skips shadow pages paints nothing.
    mover->flags = QV_GE_SHADOW_DYNAMIC | QV_GE_IN_RANGE;
    world.projectSettings.settings.skipShadowPages = 1;
    world.DrawDynamicShadows();
    EXPECT_EQ(Shown(0, 42, 42), kWhite);
}

} // namespace
