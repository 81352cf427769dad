// Drawing a placed level on the memory device: which faces the walk lists
// from each room, how shader passes set the device up, and the buffers that
// loading prepares.
#include "engine/render/QVMaterial.h"
#include "tests/engine/world/bsp/BspDrawFixture.h"

#include <algorithm>
#include <set>

namespace {

using namespace Quorvane;
using bsptest::BspDrawTest;

// World points: the level's y is the world's z.
const D3DXVECTOR3 kEastEye(100, 64, 0);
// Halfway up the west room: x below 0 puts it in leaf 1, and world y 64 is level height 64 between
// the floor at 0 and the ceiling at 128.
const D3DXVECTOR3 kWestEye(-100, 64, 0);
const D3DXVECTOR3 kFarWest(-500, 0, 0);
const D3DXVECTOR3 kFarEast(500, 0, 0);

// Drops the drawing order so that tests can compare which faces were listed. It also swallows
// duplicates, so a test that cares about a face listed twice has to count the draws as well.
std::set<int32_t> AsSet(const std::vector<int32_t>& faces) {
    return std::set<int32_t>(faces.begin(), faces.end());
}

// The leaves list faces 0, 2 and 1, 2, so from the west the ceiling turns up twice among four
// entries and must still give one draw. From the east the visibility byte 0x01 removes cluster 1,
// and with it the west floor.
TEST_F(BspDrawTest, EachRoomDrawsWhatItsClusterSeesAndAFaceOfTwoLeavesOnce) {
    Load(bsptest::TwoRooms(), kEastEye, kFarWest);
    auto& device = Draw();
    EXPECT_EQ(level->cameraCluster, 0);
    EXPECT_EQ(entity->cameraInside, 1);
    EXPECT_EQ(AsSet(Drawn()), (std::set<int32_t>{0, 2})) << "the west floor is hidden";
    EXPECT_EQ(device.Log().Count("DrawIndexedPrimitive"), 2u);

    Look(kWestEye, kFarEast);
    auto& west = Draw();
    EXPECT_EQ(level->cameraCluster, 1);
    EXPECT_EQ(Drawn().size(), 3u);
    EXPECT_EQ(BspEngine().facesDrawn, 3);
    EXPECT_EQ(BspEngine().trianglesDrawn, 6);
    const std::vector<std::string> draws = west.Log().Texts("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 3u);
    // A triangle list (4) from base vertex 0, lowest vertex 6, six vertices, start index 6, two
    // triangles. Face 1 follows the six vertices and six indices of face 0 in the shared buffer.
    EXPECT_NE(std::find(draws.begin(), draws.end(), "DrawIndexedPrimitive(4,0,6,6,6,2)"),
              draws.end())
        << "the west floor's own vertices and indices, two triangles";
}

// Cluster -1 has no row in the visibility data, so nothing is filtered out. The west floor is then
// listed although leaf 0 doesn't name it. Faces 0 and 2 share texture 0, so only the last place in
// the order is fixed.
TEST_F(BspDrawTest, TexturesAreDrawnInOrderAndAMissingClusterSeesEverything) {
    bsptest::Lumps rooms = bsptest::TwoRooms();
    // Put replaces the whole lump, so the west leaf is repeated unchanged beside the altered east
    // one.
    rooms.Put(4, std::vector<BSPleaf_t>{{-1, 0, {0, -64, 0}, {128, 64, 128}, 0, 2, 0, 0},
                                        {1, 0, {-128, -64, 0}, {0, 64, 128}, 2, 2, 0, 0}});
    Load(rooms, kEastEye, kFarWest);
    Draw();
    EXPECT_EQ(level->cameraCluster, -1);
    const std::vector<int32_t> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn.back(), 1) << "texture 1 after texture 0";
}

TEST_F(BspDrawTest, FacesBehindTheCameraAreLeftOutAndTheMarginDecidesInside) {
    // At x = -100 and looking west, the east floor (x from 0 to 128) lies wholly behind the eye.
    // The ceiling runs from -128 to 128, so part of it is still in front and it stays listed.
    Load(bsptest::TwoRooms(), kWestEye, D3DXVECTOR3(-500, 64, 0));
    Draw();
    EXPECT_EQ(AsSet(Drawn()), (std::set<int32_t>{1, 2})) << "the east floor lies behind";
    EXPECT_GT(BspEngine().nodesVisited, 0);

    // x = 120 is 8 units from the wall at 128, less than the margin of 12, so the camera counts as
    // outside although it is within the room's bounds.
    Look(D3DXVECTOR3(120, 64, 0), kFarWest);
    Draw();
    EXPECT_EQ(entity->cameraInside, 0) << "within 12 units of the wall";
    // x = 400 is far beyond the wall, yet the camera still gets the cluster of the east room and
    // draws that room's two faces instead of nothing.
    Look(D3DXVECTOR3(400, 64, 0), kFarWest);
    Draw();
    EXPECT_EQ(entity->cameraInside, 0);
    EXPECT_EQ(level->cameraCluster, 0) << "moved into the east room";
    EXPECT_EQ(Drawn().size(), 2u);
}

// Materials are shared by the pair of texture and lightmap: faces 0 and 2 have texture 0 with
// lightmap 0 and get one material, face 1 has another texture and gets its own.
TEST_F(BspDrawTest, LoadingSharesMaterialsAndPutsFacesInOneBuffer) {
    Load(bsptest::TwoRooms(), kEastEye, kFarWest);
    const BSPfacedata_t& east = level->faceData[0];
    const BSPfacedata_t& ceiling = level->faceData[2];
    EXPECT_EQ(east.material, ceiling.material) << "same texture and lightmap";
    const QVMaterial* west = level->faceData[1].material;
    EXPECT_NE(east.material, west);
    EXPECT_EQ(east.material->renderMethod, 112);
    EXPECT_EQ(east.material->textures[1], level->lightmapTextures[0]);
    // The face keeps its -1; only its material falls back to the texture of lightmap 0.
    EXPECT_EQ(level->faces[1].lightmap, -1);
    EXPECT_EQ(west->textures[1], level->lightmapTextures[0]) << "lightmap 0 for none";
    EXPECT_EQ(east.buffer, level->firstBuffer);
    // Each quad takes six vertices here, one per index, not the four it was written with: 3 * 6 =
    // 18. The ceiling, as the third face, therefore starts at index 12.
    EXPECT_EQ(level->firstBuffer->vertexCount, 18);
    EXPECT_EQ(ceiling.firstIndex, 12);
    EXPECT_EQ(ceiling.triangles, 2);
    ASSERT_EQ(level->lightmapRecords.size(), 1u);
    EXPECT_EQ(level->lightmapRecords[0].loaded[0], 0x80) << "brightened by the conversion";
}

class BspShaderTest : public BspDrawTest {
protected:
    // The script and its maps have to be on disk before Load, which converts and loads the level
    // in one go. With three texture names the ceiling takes texture 2, so face 0 is anim, face 1
    // sky and face 2 glow.
    void SetUp() override {
        BspDrawTest::SetUp();
        folder.Write("scripts/test.shader",
                     "textures/base/anim\n{\n{\nanimMap 2 textures/base/a.tga "
                     "textures/base/b.tga textures/base/c.tga\n}\n}\n"
                     "textures/base/sky\n{\nsurfaceparm sky\n{\nmap textures/base/a.tga\n}\n}\n"
                     "textures/base/glow\n{\n{\nmap textures/base/a.tga\nblendFunc add\n"
                     "rgbGen wave sin 0.5 0.5 0 1\n}\n}\n");
        folder.Write("textures/base/a.tga", bsptest::Tga(8, 255, 0, 0));
        folder.Write("textures/base/b.tga", bsptest::Tga(8, 0, 255, 0));
        folder.Write("textures/base/c.tga", bsptest::Tga(8, 0, 0, 255));
        Load(bsptest::TwoRooms({"textures/base/anim", "textures/base/sky", "textures/base/glow"}),
             kWestEye, kFarEast);
    }
};

// At a rate of 2 the pass moves on one map every 30 clock units: 60 gives map 2, and 90 is step 3,
// which wraps to map 0 of three.
TEST_F(BspShaderTest, AnAnimatedPassStepsThroughItsMapsWithTheShaderClock) {
    const QVBSP_SHADERPASS& pass = BspEngine().shaders[level->faceData[0].shader].def->passes[0];
    ASSERT_EQ(pass.numMaps, 3);
    for (const auto& [clock, frame] : {std::pair{0.0f, 0}, {30.0f, 1}, {60.0f, 2}, {90.0f, 0}}) {
        BspEngine().shaderClock = clock;
        Draw();
        ASSERT_NE(pass.textures[frame], nullptr);
        // Drawing writes the current map into the material's first texture slot, so the material
        // shows the frame of the last draw.
        EXPECT_EQ(level->faceData[0].material->textures[0], pass.textures[frame]) << clock;
    }
}

// A sky face that is visible but not drawn still sets skyVisible, so the flag can't be used to
// tell whether sky was drawn.
TEST_F(BspShaderTest, SkyFacesAreSkippedAndAddedPassesBlendWithoutDepthWrites) {
    auto& device = Draw();
    EXPECT_EQ(level->skyVisible, 1.0f);
    EXPECT_EQ(device.Log().Count("DrawIndexedPrimitive"), 2u) << "anim and glow, no sky";
    const std::vector<std::string> states = device.Log().Texts("SetRenderState");
    // Finds a state set at any moment of the frame; it says nothing about the order or about which
    // face it was for.
    const auto set = [&](D3DRENDERSTATETYPE state, DWORD value) {
        const std::string text =
            "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
        return std::find(states.begin(), states.end(), text) != states.end();
    };
    EXPECT_TRUE(set(D3DRS_SRCBLEND, D3DBLEND_ONE));
    EXPECT_TRUE(set(D3DRS_DESTBLEND, D3DBLEND_ONE));
    // 0.5 + 0.5 * sin(0) = 0.5, and 0.5 * 255 cut to a whole number is 127, or 0x7F in each byte.
    EXPECT_TRUE(set(D3DRS_TEXTUREFACTOR, 0x7F7F7F7F)) << "the sine wave at 0";
    // The cache holds what the frame left behind: depth writes on and blending off again, so the
    // added pass doesn't leak into later drawing.
    EXPECT_EQ(QV.renderStateCache[D3DRS_ZWRITEENABLE], 1u);
    EXPECT_EQ(QV.renderStateCache[D3DRS_ALPHABLENDENABLE], 0u);

    BspEngine().drawSky = 1;
    EXPECT_EQ(Draw().Log().Count("DrawIndexedPrimitive"), 3u);
}

// The clock adds up the first argument of each call. It lives in the engine, which is why the
// fixture's TearDown sets it back to 0.
TEST_F(BspShaderTest, WorldFramesAdvanceTheShaderClock) {
    QV.gameEngine.DrawWorld(2.5f, false);
    QV.gameEngine.DrawWorld(0.5f, false);
    EXPECT_FLOAT_EQ(BspEngine().shaderClock, 3.0f);
}

TEST(BspShaderWave, EveryWaveShapeGivesItsColourValue) {
    QVBSP_SHADERPASS pass{};
    pass.waveBase = 0.5f;
    pass.waveAmplitude = 0.5f;
    pass.waveFrequency = 1.0f;
    const struct {
        long kind;
        float t;
        long value;
    } cases[] = {{3, 0.0f, 127},  {4, 0.25f, 159}, {5, 0.25f, 223}, {6, 0.25f, 0},
                 {6, 0.75f, 255}, {7, 0.25f, 191}, {9, 0.5f, 127}};
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateShaderWave(c.kind, pass, c.t), c.value) << c.kind << " " << c.t;
    }
    // At its peak the wave now gives 0.5 + 4 = 4.5, far above 1, and must stop at 255.
    pass.waveAmplitude = 4.0f;
    EXPECT_EQ(EvaluateShaderWave(7, pass, 0.5f), 255) << "limited";
}

} // namespace
