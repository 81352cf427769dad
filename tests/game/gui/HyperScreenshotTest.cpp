// A page on the OpenGL device (SDL's offscreen driver): dark words on the
// white page, a bold word darker than the same word plain, a red word red
// and an underlined word with a dark line along its bottom row.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/GuiShot.h"
#include "tests/game/gui/HyperFixture.h"

#include <cstdlib>

namespace {

bool Near(uint32_t pixel, uint32_t colour, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// How many pixels of the rectangle lie within `tolerance` of the colour.
int Count(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& at, uint32_t colour,
          int tolerance = 60) {
    int count = 0;
    for (int y = at.top; y < at.bottom(); ++y) {
        for (int x = at.left; x < at.right(); ++x) {
            count += Near(shot[static_cast<size_t>(y * kShotWidth + x)], colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

using HyperScreenshotTest = OnGlDevice<HyperTest>;

} // namespace

TEST_F(HyperScreenshotTest, BoldRedAndUnderlinedWordsShowTheirStyle) {
    MakeBox(400, 200);
    RegisterGuiDrawing();
    Show("<p>Word <b>Word</b> <color value='#ff0000'>Red</color> <u>under</u></p>");
    ASSERT_EQ(Words(), (std::vector<std::string>{"Word|Word|Red|under"}));
    const std::vector<uint32_t> shot = GuiShot(dir.path());
    const MyGUI::IntCoord plain = Word(0, 0)->getAbsoluteCoord();
    const MyGUI::IntCoord bold = Word(0, 1)->getAbsoluteCoord();
    const MyGUI::IntCoord red = Word(0, 2)->getAbsoluteCoord();
    const MyGUI::IntCoord under = Word(0, 3)->getAbsoluteCoord();
    // The page is white where no word stands.
    EXPECT_GE(Count(shot, {under.right() + 10, under.top, 20, under.height}, 0xFFFFFF, 8),
              20 * under.height - 4);
    const int plainDark = Count(shot, plain, 0x1A1A1A);
    const int boldDark = Count(shot, bold, 0x1A1A1A);
    EXPECT_GT(plainDark, 20);
    EXPECT_GT(boldDark, plainDark * 5 / 4) << plainDark;
    EXPECT_GT(Count(shot, red, 0xFF0000), 15);
    EXPECT_EQ(Count(shot, plain, 0xFF0000), 0);
    // The underline fills the word's bottom row; a plain word's stays white.
    const MyGUI::IntCoord lineRow(under.left, under.bottom() - 1, under.width, 1);
    EXPECT_GE(Count(shot, lineRow, 0x000000), under.width - 2);
    EXPECT_LT(Count(shot, {plain.left, plain.bottom() - 1, plain.width, 1}, 0x000000, 80), 3);
}
