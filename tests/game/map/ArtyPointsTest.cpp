// Gun positions on a 4000-unit map of 40 samples, so the grid step is 80
// units and only points below 1600 on both axes lie on the sample grid. The
// quadrant faces +y: its rows run back toward -y, its columns toward +x.
#include "game/map/ArtyPoints.h"
#include "engine/core/CBench.h"
#include "game/map/BattleMap.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

class ArtyPointsTest : public MapFixture {
protected:
    // Ground rising 10 units per 100 along x (level when `level` is set);
    // marsh (-0.5) in cell column 9, map x 900-999.
    void SetUp() override {
        MapFixture::SetUp();
        const bool flat = level;
        MakeTerrain(40, 100, [flat](int32_t row, int32_t) {
            return static_cast<uint16_t>(flat ? 30 : row * 10);
        });
        Picture rows(40, std::string(40, '0'));
        rows[9] = std::string(40, '1');
        LoadMapFromText(MapCsv({Brush("Grass", 0, "1.0"), Brush("Marsh", 1, "-0.5")}), rows,
                        {{'0', 0}, {'1', 1}});
    }
    // A quadrant whose front-left corner is (x, y), `columns` and `rows`
    // steps and a little more across and back.
    static std::vector<ArtyPoint> Gather(int x, int y, int columns, int rows) {
        const FixedVec2 corners[4] = {
            FixedVec2::FromInts(x, y), FixedVec2::FromInts(x + columns * 80 + 10, y),
            FixedVec2::FromInts(x, y - rows * 80 - 10),
            FixedVec2::FromInts(x + columns * 80 + 10, y - rows * 80 - 10)};
        std::vector<ArtyPoint> points(3);
        GatherArtyPts(points, corners, FixedVec2::FromInts(0, 1));
        return points;
    }
    static FixedVec2 Grid(int x, int y, int column, int row) {
        return FixedVec2::FromInts(x + 80 * column, y - 80 * row);
    }
    bool level = false;
};

class LevelArtyPointsTest : public ArtyPointsTest {
protected:
    void SetUp() override {
        level = true;
        ArtyPointsTest::SetUp();
    }
};

TEST_F(LevelArtyPointsTest, FiveRowsKeepEveryPointInGridOrderWithItsZone) {
    const std::vector<ArtyPoint> points = Gather(1000, 1500, 6, 5);
    ASSERT_EQ(points.size(), 30u) << "all at one height, none below the mean";
    const int zones[5][6] = {{2, 2, 2, 2, 2, 2},
                             {2, 2, 1, 1, 1, 2},
                             {1, 1, 0, 0, 0, 1},
                             {1, 1, 0, 0, 0, 1},
                             {1, 1, 0, 0, 0, 1}};
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 6; ++column) {
            const ArtyPoint& p = points[static_cast<size_t>(row * 6 + column)];
            EXPECT_EQ(p.pose.position, Grid(1000, 1500, column, row)) << row << "," << column;
            EXPECT_EQ(p.kind, zones[row][column]) << row << "," << column;
            EXPECT_EQ(p.pose.facing, FixedVec2::FromInts(0, 1));
        }
    }
}

TEST_F(ArtyPointsTest, PointsBelowTheMeanAreCutAndTheRestRunHighestFirst) {
    gbBench = 1;
    gBenchMark.clear();
    // Columns at x 1020, 1100, ..., 1420: heights 102, 110, ..., 142.
    const std::vector<ArtyPoint> points = Gather(1020, 1500, 6, 2);
    gbBench = 0;
    EXPECT_EQ(gBenchMark["GatherArtyPts,--All--"].calls, 1u);
    ASSERT_EQ(points.size(), 6u) << "mean 122: the columns of 126, 134 and 142";
    const int columns[6] = {5, 5, 4, 4, 3, 3};
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(points[k].pose.position, Grid(1020, 1500, columns[k], static_cast<int>(k % 2)))
            << k;
        EXPECT_NEAR(FixedPos::ToDouble(points[k].value), 102 + 8 * columns[k], 0.01) << k;
    }
}

TEST_F(ArtyPointsTest, MarshOffTheSampleGridAndNarrowQuadrantsGiveNoPoints) {
    const std::vector<ArtyPoint> dry = Gather(820, 1500, 3, 3);
    EXPECT_EQ(dry.size(), 3u) << "the columns at 900 and 980 stand in the marsh";
    for (const ArtyPoint& p : dry) {
        EXPECT_EQ(p.pose.position.x, FixedPos::FromInt(820));
    }
    EXPECT_TRUE(Gather(1000, 1500, 0, 5).empty()) << "narrower than a step";
    EXPECT_TRUE(Gather(1000, 1500, 5, 0).empty()) << "shallower than a step";
    EXPECT_TRUE(Gather(1600, 1500, 3, 3).empty()) << "past the sample grid at 1600";
    TerrainWidth = 0;
    EXPECT_TRUE(Gather(1000, 1500, 5, 5).empty()) << "no terrain samples, no step";
}

} // namespace
