// The ground grayscale: row order, padding, top-down images and every
// refused file.
#include "game/map/GroundGrayscale.h"
#include "tests/support/MapFixture.h"

namespace {

using namespace maptest;

// The tests start from a flat 800-unit terrain and brush records for ids 0 to 4, and each then
// hands over image bytes or a file name. The reader turns the pixels into brush ids in the cell
// grid, and Cell reads them back. A result therefore shows in three places: the return value, the
// grid and the log.
class GrayscaleTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(8, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        for (int id : {0, 1, 2, 3, 4}) {
            // The table needs its full size before an id can index it; from the second pass on the
            // resize changes nothing.
            TheMap.brushes.resize(kBrushCount);
            TheMap.brushes[static_cast<size_t>(id)] = std::make_unique<MapBrush>();
        }
    }
    uint8_t Cell(int x, int y) const {
        // The y cells of one x lie together, so on a 5-wide grid cell (3, 2) is entry 3 * 5 + 2 =
        // 17.
        return TheMap.cells[static_cast<size_t>(x * GridWidth + y)].brush;
    }
};

TEST_F(GrayscaleTest, ImageRowsBecomeMapXAndPaddingIsSkipped) {
    // Five pixels a row fill only part of the 8 bytes a BMP row takes, since rows are padded to
    // four bytes. A width of 4 would have no padding to skip.
    const Picture rows = {"01234", "10000", "20000", "30000", "41111"};
    const Legend digits = {{'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}};
    for (const bool topDown : {false, true}) {
        const auto width = static_cast<int32_t>(rows.size());
        ASSERT_TRUE(
            ReadGrayscaleImage(vuxgray::GrayscaleBmp(width, width, Pixels(rows, digits), topDown)));
        EXPECT_EQ(GridWidth, 5);
        // The map is 8 samples of 100 units, so five cells share 800 units: 160 each.
        EXPECT_EQ(GridCellSize, FixedPos::FromInt(160));
        EXPECT_EQ(GridHalfCell, FixedPos::FromInt(80));
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                EXPECT_EQ(Cell(x, y),
                          digits.at(rows[static_cast<size_t>(x)][static_cast<size_t>(y)]))
                    << x << "," << y << (topDown ? " top-down" : " bottom-up");
            }
        }
    }
    EXPECT_EQ(CountInLog("Bad Color"), 0);
}

TEST_F(GrayscaleTest, FirstFileRowIsTheLastMapRow) {
    std::vector<uint8_t> pixels(16, 0);
    pixels[12] = 3; // the image's bottom row, first in the file
    ASSERT_TRUE(ReadGrayscaleImage(vuxgray::GrayscaleBmp(4, 4, pixels)));
    EXPECT_EQ(Cell(3, 0), 3);
    EXPECT_EQ(Cell(0, 0), 0);
}

TEST_F(GrayscaleTest, RefusedFilesAreLoggedWithTheirReason) {
    const std::string good = vuxgray::GrayscaleBmp(4, 4, std::vector<uint8_t>(16, 0));
    std::string sixteenBit = good;
    // Byte 28 is the low byte of the bit count, 14 bytes into the info header that follows the
    // 14-byte file header.
    sixteenBit[28] = 16;
    std::string smallHeader = good;
    smallHeader[14] = 12;
    std::string wide = good;
    // The width is stored low byte first from byte 18 on: 0 + 0x20 * 256 = 8192.
    wide[18] = 0;
    wide[19] = 0x20; // 8192
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"16-bit", sixteenBit, "should be an 8 bit grayscale"},
        {"header size 12", smallHeader, "wrong type of bitmap"},
        {"truncated pixels", good.substr(0, good.size() - 3), "wrong type of bitmap"},
        {"shorter than its headers", good.substr(0, 30), "wrong type of bitmap"},
        {"wider than 4096", wide, "wrong type of bitmap"},
        {"512 x 256", vuxgray::GrayscaleBmp(512, 256, std::vector<uint8_t>(512 * 256, 0)),
         "must be square"},
    };
    for (const Case& c : cases) {
        // Four of the cases expect the same line and the log keeps growing, so each case checks
        // for one more entry than before rather than for a fixed count.
        const int before = CountInLog(c.line);
        EXPECT_FALSE(ReadGrayscaleImage(c.bytes)) << c.what;
        EXPECT_EQ(CountInLog(c.line), before + 1) << c.what;
    }
    EXPECT_TRUE(TheMap.cells.empty()) << "a refused file leaves the grid as it was";
}

TEST_F(GrayscaleTest, UnknownIdsAreLoggedAndKept) {
    std::vector<uint8_t> pixels(4, 0);
    // Entry 1 of a 2 x 2 image is the second pixel of the top row, hence x = 0, y = 1. No brush
    // record is made for 77, yet the read still succeeds.
    pixels[1] = 77;
    ASSERT_TRUE(ReadGrayscaleImage(vuxgray::GrayscaleBmp(2, 2, pixels)));
    EXPECT_EQ(Cell(0, 1), 77) << "the image's top row is x = 0";
    EXPECT_EQ(CountInLog("Bad Color in Grayscale 0,1 Color: 77."), 1);
}

TEST_F(GrayscaleTest, NoFileLeavesNoGrid) {
    TheMap.grayscaleFile = "missing.bmp";
    LoadGroundGrayscale();
    EXPECT_EQ(CountInLog("ERROR - No grayscale for map."), 1);
    EXPECT_TRUE(TheMap.cells.empty());
}

} // namespace
