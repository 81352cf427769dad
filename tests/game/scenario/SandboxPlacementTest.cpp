// Where the armies of a sandbox battle stand and which way they face.
#include "game/scenario/SandboxPlacement.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/text/FormatString.h"
#include "tests/game/scenario/SandboxFixture.h"

#include <cmath>
#include <set>

namespace {

// Map units along one cell's side; eight cells make a map of 16384 units.
constexpr int32_t kCell = 2048;

class SandboxPlacementTest : public SandboxTest {
protected:
    // The sizes are set by hand because these tests call the placement functions directly.
    // mapSize, gridCells and cellSize have to agree: 8 x 2048 = 16384.
    void SetUp() override {
        SandboxTest::SetUp();
        setup.mapSize = 8 * kCell;
        setup.gridCells = 8;
        setup.cellSize = kCell;
        setup.unitsPerYard = 2;
    }
    // Turns cell counts into map units. The second component, y, holds the map's z.
    static FixedVec2 Cells(double x, double z) {
        return {FixedPos::FromDouble(x * kCell), FixedPos::FromDouble(z * kCell)};
    }
};

TEST_F(SandboxPlacementTest, AttackIndexesOfTheWorkedExample) {
    setup.store.rows.assign(80, "row");
    // All three points round to the grid point (3, 6): 3.4 goes down to 3, 5.6 up to 6, 2.6 up to
    // 3 and 6.3 down to 6. The function writes the rounded point back, hence the copy.
    for (const FixedVec2& near : {Cells(3, 6), Cells(3.4, 5.6), Cells(2.6, 6.3)}) {
        FixedVec2 objective = near;
        int32_t indexes[2] = {};
        AttackPlacement(setup, 1, objective, indexes);
        // The two sides count with different row widths: the attacker's index is 7 + 2 x 8 = 23,
        // the defender's 3 + 6 x 7 = 45.
        EXPECT_EQ(indexes[0], 23) << "attacker: x 3 -> 7, z 6 -> 2, a row width of 8";
        EXPECT_EQ(indexes[1], 45) << "defender: 3 + 6 x 7";
        EXPECT_EQ(objective.x, Cells(3, 6).x);
        EXPECT_EQ(objective.y, Cells(3, 6).y);
    }
    // Grid lines are held to 1..7.
    FixedVec2 corner = Cells(0.2, 9);
    int32_t indexes[2] = {};
    AttackPlacement(setup, 2, corner, indexes);
    // With type 2 the first index belongs to the defending side, so it follows the defender's
    // formula. The corner (0.2, 9) is held to (1, 7), which gives 1 + 7 x 7 = 50.
    EXPECT_EQ(indexes[0], 1 + 7 * 7);
    EXPECT_EQ(corner.x, Cells(1, 7).x);
}

TEST_F(SandboxPlacementTest, FacingTables) {
    constexpr float d = 0.7071f;
    // For types 1 and 2 the index runs over rows of seven, so 0, 6, 42 and 48 are the corners, and
    // each faces diagonally inward. Type 4 has eight directions, so index 9 yields no facing, and
    // type 0 yields none either.
    const struct {
        int32_t index, type;
        float x, z;
    } cases[] = {{0, 1, d, d},  {6, 2, -d, d},  {42, 1, d, -d}, {48, 2, -d, -d},
                 {10, 1, 0, 1}, {16, 1, 1, 0},  {18, 2, -1, 0}, {40, 1, 0, -1},
                 {6, 3, 1, 0},  {11, 3, -1, 0}, {4, 3, 0, -1},  {5, 3, 0, 1},
                 {3, 4, -d, d}, {6, 4, 1, 0},   {9, 4, 0, 0},   {5, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlacementFacingX(c.index, c.type), c.x) << c.index << " type " << c.type;
        EXPECT_EQ(PlacementFacingZ(c.index, c.type), c.z) << c.index << " type " << c.type;
    }
    // The facings are floats, and 0.7071 isn't exact as one. This is the value that appears once
    // it is widened to double, as happens when a row's text is formatted.
    EXPECT_EQ(static_cast<double>(d), 0.707099974155426);
}

TEST_F(SandboxPlacementTest, TheSpiralSkipsPointsOffTheMapAndEndsWhenAllAreTaken) {
    FixedVec2 point;
    int32_t skip = 0;
    // The skip is both input and output: it says where on the spiral to begin and comes back as
    // the step that was used. Step 0 is the start itself, steps 1 to 8 form ring 1 and step 9
    // opens ring 2.
    NextGridPlacement(0, point, setup, skip, true);
    EXPECT_EQ(skip, 1) << "grid point 0 lies on the map's edge";
    EXPECT_EQ(point.x, Cells(1, 1).x);
    skip = 2;
    NextGridPlacement(0, point, setup, skip, true);
    EXPECT_EQ(skip, 9) << "the rest of ring 1 is off the map";
    EXPECT_EQ(point.y, Cells(2, 2).y);
    // More brigades than usable points: the last point stays.
    std::set<std::pair<int64_t, int64_t>> seen;
    skip = 0;
    for (int brigade = 0; brigade < 80; ++brigade) {
        NextGridPlacement(24, point, setup, skip, true);
        seen.insert({point.x.raw, point.y.raw});
        ++skip;
    }
    EXPECT_EQ(seen.size(), 49u);
    const FixedVec2 last = point;
    skip = 1000000;
    NextGridPlacement(24, point, setup, skip, true);
    EXPECT_EQ(skip, 1000000);
    EXPECT_EQ(point.x, last.x);
}

TEST_F(SandboxPlacementTest, LinePointsMoveAwayFromTheLineAndAlternateAlongIt) {
    FixedVec2 point;
    std::vector<FixedVec2> points;
    for (int32_t skip = 0; skip < 3; ++skip) {
        // The skip is passed by reference, so a copy keeps the loop counter out of the function's
        // reach. The points go from the middle at 4 cells to 5 and then to 3.
        int32_t at = skip;
        NextLinePlacement(0, point, setup, at);
        EXPECT_EQ(at, skip);
        points.push_back(point);
    }
    EXPECT_EQ(points[0].x, Cells(4, 0).x);
    EXPECT_EQ(points[0].y, Cells(0, 6).y) << "one cell beyond the line at 5 cells";
    EXPECT_EQ(points[1].x, Cells(5, 0).x);
    EXPECT_EQ(points[2].x, Cells(3, 0).x);
    int32_t done = 36;
    NextLinePlacement(0, point, setup, done);
    EXPECT_EQ(done, 36);
}

TEST_F(SandboxPlacementTest, RowsTakeFacingAndPositionCommandsAheadBrigadesStepOn) {
    App.sandBox = 4;
    setup.size = 3;
    // The four nines are fields 15 to 18, which receive facing x, facing z, position x and
    // position z. The differing texts around them show that the other fields stay as they were.
    setup.store.rows = {"1,0,0,0,0,0,0,A,a1,a2,BRIG,ap,aw,40,9,9,9,9,af",
                        "1,1,1,1,0,0,0,B,b1,b2,BRIG,bp,bw,40,9,9,9,9,bf",
                        "1,1,1,1,1,0,0,R,r1,r2,LINE,rp,rw,40,9,9,9,9,rf",
                        "2,1,1,1,0,0,0,E,e1,e2,BRIG,ep,ew,40,9,9,9,9,ef"};
    PlaceSandboxArmies(App, setup, 0, FixedVec2{});
    // This repeats the generator's two draws. The second army lands 3 to 5 of the eight directions
    // further round: with first = 6 and a remainder of 2, 6 + 3 + 2 = 11 wraps to 3.
    const int32_t first = Table(0) % 8;
    int32_t second = first + 3 + Table(1) % 3;
    second -= second >= 8 ? 8 : 0;
    // Builds the expected text of the four fields: the grid point, moved along the facing by yards
    // x 2 units per yard, with that shift cut to six decimals. At 50 yards and a facing part of
    // 0.7071 the shift is about 70.71 units.
    const auto place = [&](int32_t index, double yards, int32_t skip) {
        FixedVec2 at;
        NextGridPlacement(index, at, setup, skip, false);
        const float dx = PlacementFacingX(index, 4);
        const float dz = PlacementFacingZ(index, 4);
        std::string text;
        return FormatString(text, "%3.4f,%3.4f,%3.4f,%3.4f,", static_cast<double>(dx),
                            static_cast<double>(dz),
                            FixedPos::ToDouble(at.x) + std::trunc(yards * 2 * dx * 1e6) / 1e6,
                            FixedPos::ToDouble(at.y) + std::trunc(yards * 2 * dz * 1e6) / 1e6);
    };
    EXPECT_EQ(setup.store.rows[0],
              "1,0,0,0,0,0,0,A,a1,a2,BRIG,ap,aw,40," + place(first, 50, 0) + "af");
    EXPECT_EQ(setup.store.rows[1],
              "1,1,1,1,0,0,0,B,b1,b2,BRIG,bp,bw,40," + place(first, 0, 0) + "bf");
    // The regiment after the brigade takes the next spiral step, while the enemy brigade below
    // starts again at step 0 around its own index.
    EXPECT_EQ(setup.store.rows[2],
              "1,1,1,1,1,0,0,R,r1,r2,LINE,rp,rw,40," + place(first, 0, 1) + "rf");
    EXPECT_EQ(setup.store.rows[3],
              "2,1,1,1,0,0,0,E,e1,e2,BRIG,ep,ew,40," + place(second, 0, 0) + "ef");
}

} // namespace
