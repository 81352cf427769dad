// Ground height under walkable objects, the brush and blocking object of a
// position, picking the ground under a screen point and the high-ground
// search.
#include "game/map/GroundHeight.h"
#include "engine/core/QVEngine.h"
#include "engine/core/QVViewport.h"
#include "engine/scene/QVCamera.h"
#include "game/map/PickGround.h"
#include "tests/support/MapFixture.h"

#include <cmath>

namespace {

using namespace maptest;

// 16 samples 64 units apart (a 1024-unit map) rising 10 units per sample
// along x; an 8 x 8 grid of 128-unit cells.
class GroundTest : public MapFixture {
protected:
    // All tests ask about one sloping map, after adding objects, changing cells or taking the
    // terrain or grid away. Heights come from the terrain, from a cell or from an object listed in
    // the cell, and the expected numbers are chosen so that they tell which source answered. The
    // terrain is made before the text is loaded, and the 8 x 8 picture puts its only road in cell
    // (2, 4) and marsh along x = 7.
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(16, 64, [](int32_t row, int32_t) { return static_cast<uint16_t>(row * 10); });
        LoadMapFromText(
            MapCsv({Brush("Grass", 0, "1.0"), Brush("Road", 1, "1.5"), Brush("Marsh", 2, "-0.5")}),
            {"00000000", "00000000", "00001000", "00000000", "00000000", "00000000", "00000000",
             "22222222"},
            {{'0', 0}, {'1', 1}, {'2', 2}});
    }
    // Registers an object at the cells of the given positions.
    int AddObject(int32_t flags, int32_t height, std::vector<FixedVec2> poly,
                  std::initializer_list<FixedVec2> at) {
        auto object = std::make_unique<CollisionObj>();
        // Cells refer to an object by this number, so it must equal the place the object is about
        // to take in the list.
        object->index = static_cast<int32_t>(TheMap.collisionObjs.size());
        object->flags = flags;
        object->height = FixedPos::FromInt(height);
        object->poly = std::move(poly);
        // Only the cells of these positions learn of the object; its polygon is not looked at. A
        // query in another cell will not meet it, even inside the polygon, and two positions in
        // one cell list it twice.
        for (const FixedVec2 p : at) {
            CellXY cell;
            TheMap.cellObjects[CellKey(PosToCell(cell, p))].push_back(
                static_cast<uint16_t>(object->index));
        }
        TheMap.collisionObjs.push_back(std::move(object));
        return static_cast<int>(TheMap.collisionObjs.size()) - 1;
    }
    static std::vector<FixedVec2> Square(int x0, int y0, int x1, int y1) {
        return {FixedVec2::FromInts(x0, y0), FixedVec2::FromInts(x1, y0),
                FixedVec2::FromInts(x1, y1), FixedVec2::FromInts(x0, y1)};
    }
    static FixedPos Height(FixedVec2 p) {
        FixedPos h;
        return GroundHeightAt(TheMap, h, p);
    }
};

TEST_F(GroundTest, WalkableObjectsRaiseTheGroundInsideTheMapOnly) {
    const FixedVec2 deck = FixedVec2::FromInts(64, 40);
    // x = 64 is exactly sample 1, so the bare terrain gives 10.
    EXPECT_EQ(Height(deck), FixedPos::FromInt(10));
    AddObject(kObjWalkablePolygon, 50, Square(0, 0, 120, 120), {deck, FixedVec2::FromInts(0, 40)});
    EXPECT_EQ(Height(deck), FixedPos::FromInt(50));
    EXPECT_EQ(Height(FixedVec2::FromInts(0, 40)), FixedPos{}) << "x = 0 is outside the map";
    // The first point is the circle's centre. (64, 55) lies 15 units from it, out of reach, and so
    // falls back to the 60 of the polygon added next.
    AddObject(kObjWalkableCircle, 80, {deck, FixedVec2::FromInts(100, 0)}, {deck});
    AddObject(kObjWalkablePolygon, 60, Square(0, 0, 120, 120), {deck});
    EXPECT_EQ(Height(deck), FixedPos::FromInt(80)) << "the highest counting object wins";
    EXPECT_EQ(Height(FixedVec2::FromInts(64, 55)), FixedPos::FromInt(60))
        << "beyond the circle's radius of 10";
    AddObject(kObjBlocking, 500, Square(0, 0, 120, 120), {deck});
    EXPECT_EQ(Height(FixedVec2::FromInts(64, 55)), FixedPos::FromInt(60))
        << "a blocking building does not raise the ground";
    FixedPos xy;
    GroundHeightAtXY(deck.x, deck.y, xy, TheMap);
    EXPECT_EQ(xy, FixedPos::FromInt(80));
}

TEST_F(GroundTest, LineOfSightStartsFromTheCellHeight) {
    // (300, 400) lies in cell (2, 3), as 300 / 128 is 2.3 and 400 / 128 is 3.1. The terrain rises
    // no higher than 150, so 40000 can come only from the cell.
    TheMap.cells[static_cast<size_t>(2 * 8 + 3)].height = 40000;
    FixedPos h;
    EXPECT_EQ(LosGroundHeightAt(TheMap, h, FixedVec2::FromInts(300, 400)),
              FixedPos::FromInt(40000));
    EXPECT_EQ(h, FixedPos::FromInt(40000));
    // The cell still holds 40000, yet without a terrain both queries answer 0.
    TheMap.terrain = nullptr;
    EXPECT_EQ(LosGroundHeightAt(TheMap, h, FixedVec2::FromInts(300, 400)), FixedPos{});
    EXPECT_EQ(Height(FixedVec2::FromInts(300, 400)), FixedPos{});
}

TEST_F(GroundTest, BrushesAndBlockingObjectsOfAPosition) {
    const FixedVec2 onRoad = FixedVec2::FromInts(300, 520);
    EXPECT_EQ(TerrainAt(onRoad, TheMap).id, 1);
    EXPECT_EQ(TerrainAtCell({7, 3}).id, 2);
    EXPECT_EQ(TerrainAtCell({9, 3}).flags, 0) << "off the grid: the empty brush";
    // Position (5, 5) falls in cell 0, and the loaded table has no brush 99.
    TheMap.cells[0].brush = 99;
    EXPECT_EQ(TerrainAt(FixedVec2::FromInts(5, 5), TheMap).flags, 0) << "no record: empty brush";
    AddObject(kObjWalkablePolygon, 10, Square(256, 384, 400, 640), {onRoad});
    AddObject(kObjBlocking, 10, Square(256, 384, 400, 640), {onRoad});
    ASSERT_NE(FindCellObject(onRoad), nullptr);
    // Entry 0 of the list is taken before the test adds anything, so the walkable object is 1 and
    // is passed over.
    EXPECT_EQ(FindCellObject(onRoad)->index, 2) << "the first blocking object";
    EXPECT_FALSE(IsInsideMapObject(onRoad)) << "roads are never inside";
    const FixedVec2 inside = FixedVec2::FromInts(200, 520);
    const FixedVec2 outside = FixedVec2::FromInts(200, 700);
    // The object is registered in the cells of both points, (1, 4) and (1, 5), but its polygon
    // ends at y = 640. The point at y = 700 thus shows that being listed in a cell is not enough.
    AddObject(kObjBlocking, 10, Square(128, 384, 256, 640), {inside, outside});
    EXPECT_TRUE(IsInsideMapObject(inside));
    EXPECT_FALSE(IsInsideMapObject(outside)) << "outside its polygon";
    EXPECT_EQ(FindCellObject(FixedVec2::FromInts(900, 900)), nullptr);
}

TEST_F(GroundTest, WithoutAGridCellQueriesAnswerTheTerrain) {
    // The cells and the width go together: a width left standing would describe cells that no
    // longer exist.
    TheMap.cells.clear();
    GridWidth = 0;
    const FixedVec2 p = FixedVec2::FromInts(300, 400);
    FixedPos h;
    EXPECT_EQ(LosGroundHeightAt(TheMap, h, p), Height(p));
    // 300 / 64 is 4.6875 samples, at 10 units each 46.875, so the height is interpolated between
    // samples 4 and 5.
    EXPECT_EQ(Height(p), FixedPos::FromDouble(46.875)) << "the terrain height at x = 300";
    EXPECT_EQ(TerrainAt(p, TheMap).flags, 0);
    EXPECT_EQ(TerrainAt(p, TheMap).id, 0);
    EXPECT_EQ(TerrainAtCell({1, 1}).speedMod, FixedPos{});
    EXPECT_FALSE(IsInsideMapObject(p));
}

TEST_F(GroundTest, CellAddressingWrapsIntoTheGrid) {
    CellXY cell;
    EXPECT_EQ(PosToCell(cell, FixedVec2::FromInts(300, 1023)).x, 2);
    EXPECT_EQ(cell.y, 7);
    // 3202 / 128 gives cell 25, and 25 wraps on 8 cells to 1. -130 / 128 truncates to -1, which
    // must become 7 and not stay a negative index.
    PosToCell(cell, FixedVec2::FromInts(1024 * 3 + 130, -130));
    EXPECT_EQ(cell.x, 1);
    EXPECT_EQ(cell.y, 7) << "-1 wraps to the last cell";
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow. Which
    // cell comes out does not matter here, only that it can index the grid.
    PosToCell(cell, FixedVec2{FixedMax, FixedPos::FromRaw(INT64_MIN)});
    EXPECT_TRUE(cell.x >= 0 && cell.x < 8 && cell.y >= 0 && cell.y < 8);
    FixedVec2 p;
    CellToPos(p, {2, 3});
    EXPECT_EQ(p, FixedVec2::FromInts(256, 384));
    CellCentre(p, {2, 3});
    EXPECT_EQ(p, FixedVec2::FromInts(320, 448));
    // A width of 0 has to be answered before any remainder by it is taken.
    GridWidth = 0;
    EXPECT_EQ(PosToCell(cell, FixedVec2::FromInts(300, 300)).x, 0);
}

TEST_F(GroundTest, HighGroundNearASample) {
    // Samples lie 16 world units apart here: base = position / 16.
    FixedVec2 at = FixedVec2::FromInts(16 * 5, 16 * 5);
    ASSERT_TRUE(FindHighGroundNear(at, 1));
    // Reach 1 around sample (5, 5) covers samples 4 to 6 both ways. The three at x = 6 share the
    // height 60, and y = 4 is met first.
    EXPECT_EQ(at, FixedVec2::FromInts(16 * 6, 16 * 4)) << "highest x; ties keep the first y";
    at = FixedVec2::FromInts(16 * 5, 16 * 5);
    ASSERT_TRUE(FindHighGroundNear(at, 0));
    EXPECT_EQ(at, FixedVec2::FromInts(16 * 5, 16 * 5));
    // All nine samples lie between 64 and 96 units, inside cell 0, so one marsh cell with its -0.5
    // rules out every candidate.
    TheMap.cells[0].brush = 2;
    at = FixedVec2::FromInts(16 * 5, 16 * 5);
    EXPECT_FALSE(FindHighGroundNear(at, 1)) << "brushes below -0.1 are left out";
    EXPECT_EQ(at, FixedVec2::FromInts(16 * 5, 16 * 5));
    TheMap.cells[0].brush = 0;
    FixedVec2 edge = FixedVec2::FromInts(0, 50);
    EXPECT_FALSE(FindHighGroundNear(edge, 0)) << "sample 0 lies outside";
    TheMap.terrain = nullptr;
    EXPECT_FALSE(FindHighGroundNear(at, 2)) << "all heights 0";
    TerrainWidth = 0;
    EXPECT_FALSE(FindHighGroundNear(at, 2));
}

// Picking reads the viewport, camera and matrices from the shared QV, so the fixture puts its own
// there and takes them out again. The port is centred on (320, 240), which makes that pixel the
// camera's line of sight and lets the tests work out the ray by hand.
class PickTest : public GroundTest {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        port.centreX = 320;
        port.centreY = 240;
        port.halfWidth = 320;
        port.halfHeight = 240;
        camera.SetPosition(D3DXVECTOR3(512, 400, 100));
        QV.activeViewport = &port;
        QV.activeCamera = &camera;
        // Both matrices outlive the test, so TearDown needs these copies to put them back.
        savedView = QV.worldMatrix[Quorvane::kViewMatrix];
        savedScale = QV.worldMatrix[Quorvane::kProjectionScale];
    }
    void TearDown() override {
        // The port and camera are members of the fixture, so the pointers must be cleared before
        // it is destroyed.
        QV.activeViewport = nullptr;
        QV.activeCamera = nullptr;
        QV.worldMatrix[Quorvane::kViewMatrix] = savedView;
        QV.worldMatrix[Quorvane::kProjectionScale] = savedScale;
        GroundTest::TearDown();
    }
    // The camera at (512, 400, 100) looking toward `target`.
    void Look(D3DXVECTOR3 target) {
        const D3DXVECTOR3 eye(512, 400, 100);
        const D3DXVECTOR3 up(0, 1, 0);
        // The eye has to be the point given to the camera in SetUp, or the view matrix and the
        // camera position would describe different rays.
        D3DXMatrixLookAtLH(&QV.worldMatrix[Quorvane::kViewMatrix], &eye, &target, &up);
        D3DXMATRIX scale;
        D3DXMatrixIdentity(&scale);
        QV.worldMatrix[Quorvane::kProjectionScale] = scale;
    }
    Quorvane::QVViewport port;
    Quorvane::QVCamera camera;
    D3DXMATRIX savedView;
    D3DXMATRIX savedScale;
};

TEST_F(PickTest, FindsTheGroundJustBehindTheCrossing) {
    // The target is 400 down and 400 along z, a 45-degree ray. From height 400 to the ground at 80
    // it drops 320 and so meets it at z = 420.
    Look(D3DXVECTOR3(512, 0, 500));
    D3DXVECTOR3 out(-1, -1, -1);
    ASSERT_TRUE(PickGround(320, 240, 100.0f, out));
    // The centre ray runs from (512, 400, 100) toward (512, 0, 500); the
    // ground rises 10 units per 64 along x, so at x = 512 it stands at 80.
    const float length = 1536.0f * std::sqrt(2.0f);
    const float crossingDepth = 320.0f; // 400 - 80 units down, as far along z
    EXPECT_NEAR(out.y, 80.0f, 0.01f);
    EXPECT_NEAR(out.x, 512.0f, 0.01f);
    EXPECT_GE(out.z, 100.0f + crossingDepth - 0.01f);
    // The hit may lie 0.0001 * length behind the crossing. At 45 degrees 1 / sqrt(2) of that goes
    // into z, which is 0.0001 * 1536 = 0.1536 units.
    EXPECT_LE(out.z, 100.0f + crossingDepth + 0.0001f * length / std::sqrt(2.0f) + 0.01f);
}

TEST_F(PickTest, MissesWhenTheRayStaysAboveTheGround) {
    // The target lies above the eye, so the ray climbs from 400 while the ground stays at or below
    // 150.
    Look(D3DXVECTOR3(512, 500, 500));
    D3DXVECTOR3 out(-1, -1, -1);
    EXPECT_FALSE(PickGround(320, 240, 100.0f, out));
    EXPECT_EQ(out.x, -1.0f) << "out unchanged";
    TheMap.terrain = nullptr;
    // This miss differs from the one above: the call still returns false, but it writes the point
    // at the start distance into out.
    EXPECT_FALSE(PickGround(320, 240, 100.0f, out));
    EXPECT_NEAR(out.x, 512.0f, 0.01f);
    // 100 units from the camera along (0, 100, 400) normalised.
    EXPECT_NEAR(out.y, 400.0f + 100.0f / std::sqrt(17.0f), 0.01f);
    // The direction (0, 100, 400) has length 100 * sqrt(17), so 100 units along it add about 24.25
    // to y and 97.01 to z.
    EXPECT_NEAR(out.z, 100.0f + 400.0f / std::sqrt(17.0f), 0.01f);
}

} // namespace
