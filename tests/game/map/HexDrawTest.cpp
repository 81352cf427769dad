// The tile grid's debug view on a memory device: one separate-segment line
// list per colour with four edges for every marked tile.
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"
#include "tests/game/map/HexFixture.h"
#include "tests/support/DrawnVertices.h"

namespace {

using namespace hextest;

// The test marks tiles for three units, records a single debug draw on the memory device and
// checks first the draw calls, then the vertices read back in this layout. Three floats and a
// colour make 16 bytes, the stride that ends each expected call, so the struct must keep the
// layout of the drawn vertices.
struct LineVertex {
    float x, y, z;
    uint32_t diffuse;
};

class HexDrawTest : public HexFixture {};

TEST_F(HexDrawTest, OutlinesMarkedTilesByColour) {
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    ASSERT_TRUE(device.Created());
    HexTileList list{};
    Grid().StampUnit(1, 1, 6, Facing(5, 5, 1, 0), list, false, false, false); // body, front
    Stand(2, 1, 20, 20);                                                      // body
    HexTileList reserved{};
    Grid().StampUnit(3, 2, 14, Facing(30, 30, 1, 0), reserved, false, false, false);
    auto* memory = plat::memd3d::AsMemoryDevice(QV.device);
    // Clearing the log last, after the device and the grid are set up, leaves only calls made from
    // here on.
    memory->Log().Clear();
    QV.device->BeginScene();
    Grid().DebugDraw();
    QV.device->EndScene();
    std::vector<std::string> draws;
    for (const auto& call : memory->Log().Calls()) {
        if (call.name == "DrawPrimitiveUP") {
            draws.push_back(call.Text());
        }
    }
    const std::string list2 = "DrawPrimitiveUP(" + std::to_string(D3DPT_LINELIST);
    // The second number counts lines: four marked tiles with four edges give 16, and a single tile
    // gives 4.
    EXPECT_EQ(draws,
              (std::vector<std::string>{list2 + ",16,16)", list2 + ",4,16)", list2 + ",4,16)"}))
        << "red: the unit's tile and three ahead; white; blue";
    const std::vector<LineVertex> v = DrawnVertices<LineVertex>(memory->Log());
    // A line takes two vertices, so the lists hold 32 + 8 + 8 = 48, and the colours start at 0, 32
    // and 40.
    ASSERT_EQ(v.size(), 48u);
    EXPECT_EQ(v[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(v[32].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[40].diffuse, 0xFF0000FFu);
    // Tile 5 begins at 5 * 100 = 500, and the white tile 20 further down at 2000.
    EXPECT_EQ(v[0].x, 500.0f);
    EXPECT_EQ(v[0].z, 500.0f);
    EXPECT_EQ(v[0].y, 25.0f) << "flat ground + 25";
    EXPECT_EQ(v[1].x, 600.0f) << "edge to the next corner";
    EXPECT_EQ(v[7].z, 500.0f) << "the fourth edge closes the outline";
    EXPECT_EQ(v[32].x, 2000.0f);
}

} // namespace
