// Check-list cells on the OpenGL device (SDL's offscreen driver): a ticked
// row's check box shows the ticked mark above the cell's images, a plain
// row's does not.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/CheckListFixture.h"
#include "tests/game/gui/GuiShot.h"

#include <cstdlib>

namespace {

// How many pixels of the 12x12 middle of the 16x16 mark at (left, top) lie
// within 24 of the colour in every channel.
int Near(const std::vector<uint32_t>& shot, int left, int top, uint32_t colour) {
    int count = 0;
    for (int y = top + 2; y < top + 14; ++y) {
        for (int x = left + 2; x < left + 14; ++x) {
            const uint32_t pixel = shot[static_cast<size_t>(y * kShotWidth + x)];
            bool near = true;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((pixel >> shift) & 0xFF);
                const int b = static_cast<int>((colour >> shift) & 0xFF);
                near = near && std::abs(a - b) <= 24;
            }
            count += near ? 1 : 0;
        }
    }
    return count;
}

using CheckListScreenshotTest = OnGlDevice<CheckListTest>;

} // namespace

TEST_F(CheckListScreenshotTest, TickedCellsShowTheTickedMark) {
    OpenList({"plain", "ticked"});
    RegisterGuiDrawing();
    Click(Cell(1).CheckBox());
    ASSERT_EQ(Read().second, (Ticks{0, 1}));
    const std::vector<uint32_t> shot = GuiShot(dir.path());
    // The ticked mark is a red and yellow checker, the plain one has neither.
    for (size_t i = 0; i < 2; ++i) {
        const MyGUI::IntCoord at = Cell(i).CheckBox()->getAbsoluteCoord();
        const int left = at.left + 2;
        const int top = at.top + (at.height - 16) / 2;
        const int red = Near(shot, left, top, 0xC82828);
        const int yellow = Near(shot, left, top, 0xF0DC3C);
        if (i == 1) {
            EXPECT_GE(red, 30) << "ticked";
            EXPECT_GE(yellow, 30) << "ticked";
        } else {
            EXPECT_LT(red + yellow, 10) << "plain";
        }
    }
}
