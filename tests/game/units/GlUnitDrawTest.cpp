// Units drawn on the OpenGL device through the sprite effect and read back by
// pixels.
#include "tests/game/units/DrawnUnitsFixture.h"

namespace {

using namespace unittest;

class GlUnitDrawTest : public DrawnUnitsFixture {
protected:
    GlUnitDrawTest() : DrawnUnitsFixture("gl") {}
};

// Seen from 600 units away the commander's three figures cover columns 14 to
// 19, the regiment's line 20 to 33 and the enemy's line would cover 39 to 51;
// the figures stand on rows 28 to 30 and the flags fly on rows 23 to 27.
TEST_F(GlUnitDrawTest, FiguresWhereTheyStandTheFlagAboveTheLeadAndNoUnseenEnemy) {
    constexpr int32_t kFigureRow = 29;
    constexpr int32_t kFlagRow = 25;
    std::vector<uint32_t> pixels = Drawn();
    const std::string picture = Picture(pixels);
    EXPECT_EQ(At(pixels, 16, kFigureRow), kBlue) << picture;
    EXPECT_EQ(At(pixels, 22, kFigureRow), kRed) << "the lead\n" << picture;
    EXPECT_EQ(At(pixels, 32, kFigureRow), kRed) << "the end of the line\n" << picture;
    EXPECT_EQ(At(pixels, 23, kFlagRow), kGreen) << "the flag above the lead\n" << picture;
    EXPECT_EQ(At(pixels, 23, kFlagRow - 6), kGround) << "nothing above the flag\n" << picture;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 36; x < kSize; ++x)
            ASSERT_EQ(At(pixels, x, y), kGround) << x << "," << y << "\n" << picture;

    Unit(4)->m_seen = true;
    pixels = Drawn();
    EXPECT_EQ(At(pixels, 49, kFigureRow), kRed) << "once seen\n" << Picture(pixels);
}

// The tick draws every present unit; a removed commander and a hidden enemy
// are not drawn. Units 0 and 3 wear no loaded sprites here and stay hidden.
TEST_F(GlUnitDrawTest, ATickFrameDrawsThePresentUnitsButNoRemovedOrHiddenOne) {
    constexpr int32_t kFigureRow = 29;
    Unit(0)->m_hidden = true;
    Unit(3)->m_hidden = true;
    Unit(4)->m_seen = true;
    std::vector<uint32_t> pixels = TickDrawn();
    EXPECT_EQ(At(pixels, 16, kFigureRow), kBlue) << Picture(pixels);
    EXPECT_EQ(At(pixels, 22, kFigureRow), kRed) << Picture(pixels);
    EXPECT_EQ(At(pixels, 49, kFigureRow), kRed) << Picture(pixels);

    Unit(1)->m_outOfPlay = true;
    Unit(4)->m_hidden = true;
    pixels = TickDrawn();
    EXPECT_EQ(At(pixels, 22, kFigureRow), kRed) << Picture(pixels);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x : {16, 49})
            ASSERT_EQ(At(pixels, x, y), kGround) << x << "," << y << "\n" << Picture(pixels);
    }
}

} // namespace

namespace {

// The units drawn once; clicks then go where the player saw the flags.
TEST_F(GlUnitDrawTest, AClickOnADrawnFlagSelectsItsUnitAndOneOnTheGroundNothing) {
    constexpr int32_t kGroundRow = 50;
    TheUnitList.SelectUnit(*Unit(1));
    const std::vector<uint32_t> pixels = Drawn();
    ASSERT_EQ(At(pixels, 23, 25), kGreen) << Picture(pixels);
    EXPECT_FALSE(TheUnitList.PickUnitAtScreen(23, kGroundRow));
    EXPECT_EQ(TheUnitList.CurrentUnit(), Unit(1));
    EXPECT_TRUE(TheUnitList.PickUnitAtScreen(23, 25));
    EXPECT_EQ(TheUnitList.CurrentUnit(), Unit(2));
    EXPECT_FALSE(TheUnitList.PickUnitAtScreen(45, 25)) << "the unseen enemy's flag is not there";
}

} // namespace
