// The ground height query, the height image and the heightmap file.
#include "TerrainFixture.h"
#include "engine/core/image/QVImage.h"
#include "tests/engine/core/FatalErrors.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using namespace terraintest;

// 4 x 4 points, 10 units apart, world height = raw value: rows climb by 1000,
// columns by 100, and point (1, 1) is raised by 50 so that the two triangles
// of the first cell differ.
uint16_t Sample(int32_t row, int32_t column) {
    return static_cast<uint16_t>(1000 * row + 100 * column + (row == 1 && column == 1 ? 50 : 0));
}

class HeightTest : public ::testing::Test {
protected:
    void SetUp() override { LoadGrid(terrain, folder, 4, 4, Sample); }
    TempDir folder;
    QVTerrain terrain;
};

TEST_F(HeightTest, HeightsFollowTheTrianglesOfEachCell) {
    struct Case {
        const char* what;
        float x, z, expected;
    };
    // x runs along rows and z along columns, and coordinates are rounded to whole units first: x
    // 2.5 becomes 2 and gives 200, not 250. For (7, 2) the lower triangle adds 0.7 * 1000 for the
    // row and 0.2 * 150 for the column, 730; for (2, 7) the upper one gives 0.7 * 100 + 0.2 * 1050
    // = 280.
    const Case cases[] = {
        {"grid point", 10, 20, 1200},
        {"last grid point", 30, 30, 3300},
        {"diagonal midpoint is the mean", 5, 5, (0 + 1150) / 2.0f},
        {"lower triangle (fz < fx)", 7, 2, 0 + 2 * (1150 - 1000) / 10.0f + 7 * 1000 / 10.0f},
        {"upper triangle (fz > fx)", 2, 7, 0 + 2 * (1150 - 100) / 10.0f + 7 * 100 / 10.0f},
        {"ties round to even: 2.5 -> 2", 2.5f, 0, 200},
        {"ties round to even: 3.5 -> 4", 3.5f, 0, 400},
        {"x selects the row", 20, 0, 2000},
        {"x = worldSizeX is row 0", 40, 10, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terrain.GetHeight(c.x, c.z), c.expected) << c.what;
    }
    // The world repeats every 40 units, so -1 and -81 both land on 39.
    EXPECT_EQ(terrain.GetHeight(-1, 13), terrain.GetHeight(39, 13));
    EXPECT_EQ(terrain.GetHeight(13, -1), terrain.GetHeight(13, 39));
    EXPECT_EQ(terrain.GetHeight(-81, 13), terrain.GetHeight(39, 13));
}

TEST_F(HeightTest, NonFiniteAndHugeCoordinatesReturn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and infinity read as coordinate 0. For 1e30 just a finite result is asked, while 4000010
    // is still exact in a float and wraps by 100000 periods to 10.
    EXPECT_EQ(terrain.GetHeight(nan, 10), terrain.GetHeight(0, 10));
    EXPECT_EQ(terrain.GetHeight(10, -inf), terrain.GetHeight(10, 0));
    EXPECT_TRUE(std::isfinite(terrain.GetHeight(1e30f, -1e30f)));
    EXPECT_EQ(terrain.GetHeight(4e6f + 10.0f, 0), terrain.GetHeight(10, 0));
}

TEST_F(HeightTest, EditsAndReadsWrapTheirCoordinates) {
    // Grid indices wrap by 4 in both directions: (-1, 5) is row 3, column 1, and (4, -1) is row 0,
    // column 3.
    EXPECT_EQ(terrain.GetHeightmap(-1, 5), Sample(3, 1));
    terrain.PutHeightmap(4, -1, 7);
    EXPECT_EQ(terrain.GetHeightmap(0, 3), 7);
    terrain.SetNormal(-1, 4, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(terrain.GetNormal(3, 0), D3DXVECTOR3(0, 1, 0));
}

TEST(HeightImageTest, APixelOf255IsHeight65280) {
    TempDir folder;
    FatalErrors fatal;
    // Only the 255 may count: 255 * 256 = 65280, with nothing added by the 1 and 2 in the pixel's
    // other channels.
    const uint8_t pixels[2 * 2 * 4] = {255, 1, 2, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const std::string image = folder.path() + "/height.tga";
    ASSERT_EQ(QVImage::SaveTGA(image.c_str(), false, pixels, 2, 2), 1);
    QVTerrain terrain;
    // Cell size 1 lets grid indices serve as world coordinates, and height scale 3 turns 65280
    // into 65280 * 3 / 256 = 765.
    terrain.Initialize(2, 0, 1, 3);
    terrain.LoadTerrain(image);
    ASSERT_EQ(terrain.gridWidth, 2);
    long row = 0;
    long column = 0;
    // Finds the raised point wherever the image's row order puts it. If there is none, both
    // counters end at 2, which wraps to (0, 0), reads 0 and fails the check below.
    for (; row < 2; ++row) {
        for (column = 0; column < 2 && terrain.GetHeightmap(row, column) == 0; ++column) {
        }
        if (column < 2) {
            break;
        }
    }
    EXPECT_EQ(terrain.GetHeightmap(row, column), 65280);
    EXPECT_EQ(terrain.GetHeight(static_cast<float>(row), static_cast<float>(column)), 765.0f);
    EXPECT_TRUE(fatal.errors().empty());

    terrain.LoadTerrain(folder.path() + "/missing.tga");
    ASSERT_EQ(fatal.errors().size(), 1u);
    EXPECT_EQ(fatal.errors()[0].rfind("Cannot open heightfield TGA", 0), 0u);
    EXPECT_EQ(terrain.GetHeightmap(row, column), 65280);
}

TEST(HeightmapFileTest, SavedHeightsLoadBackAndBadFilesChangeNothing) {
    TempDir folder;
    QVTerrain saved;
    LoadGrid(saved, folder, 4, 4, Sample);
    const std::string path = folder.path() + "/saved.hmp";
    saved.SaveHeightmap(path);
    EXPECT_EQ(std::filesystem::file_size(path), 8u + 4 * 4 * 2);

    QVTerrain loaded;
    loaded.Initialize(4, 0, 10, 256);
    ASSERT_TRUE(loaded.LoadHeightmap(path));
    EXPECT_EQ(loaded.heights, saved.heights);
    EXPECT_EQ(loaded.worldSizeX, 40.0f);

    const std::vector<uint16_t> three = {1, 2, 3};
    // Multiplied in 32 bits, the huge counts would wrap to 1 and three heights would seem enough,
    // so the size check needs a wider product.
    const std::pair<const char*, std::string> bad[] = {
        {"short header", std::string(6, '\0')},
        {"zero width", HeightmapBytes(0, 3, three)},
        {"negative height", HeightmapBytes(3, -1, three)},
        {"fewer heights than counted", HeightmapBytes(2, 2, three)},
        {"huge counts", HeightmapBytes(0x7FFFFFFF, 0x7FFFFFFF, three)},
    };
    for (const auto& [what, bytes] : bad) {
        folder.Write("bad.hmp", bytes);
        EXPECT_FALSE(loaded.LoadHeightmap(folder.path() + "/bad.hmp")) << what;
        EXPECT_EQ(loaded.heights, saved.heights) << what;
        EXPECT_EQ(loaded.gridWidth, 4) << what;
    }
    EXPECT_FALSE(loaded.LoadHeightmap(folder.path() + "/missing.hmp"));
}

TEST(HeightmapFileTest, LoadTerrainWithoutANameKeepsTheHeightsAndBuildsNormals) {
    TempDir folder;
    QVTerrain terrain;
    // Height climbs with the row alone, so the normal leans towards lower x and has no z part.
    // Point (1, 1) has rows 0 and 2 as neighbours, clear of the seam where row 3 wraps to row 0.
    LoadGrid(terrain, folder, 4, 4, [](int32_t row, int32_t) { return uint16_t(row * 4096); });
    EXPECT_EQ(terrain.GetHeightmap(2, 1), 8192);
    const D3DXVECTOR3 slope = terrain.GetNormal(1, 1);
    EXPECT_LT(slope.x, 0.0f);
    EXPECT_GT(slope.y, 0.0f);
    EXPECT_EQ(slope.z, 0.0f);
}

} // namespace
