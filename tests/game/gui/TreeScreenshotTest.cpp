// Tree rows on the OpenGL device (SDL's offscreen driver): each row's image
// shows its group's picture, indented by the row's depth.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/GuiShot.h"
#include "tests/game/gui/TreeFixture.h"

#include <cstdlib>

namespace {

// How many pixels of the 12x12 middle of the 16x16 image at (left, top) lie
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

using TreeScreenshotTest = OnGlDevice<TreeTest>;

} // namespace

TEST_F(TreeScreenshotTest, RowsShowTheirGroupImagesIndentedByDepth) {
    MakeTree(200, 110);
    MyGUI::TreeNode* army = Node("army");
    army->setExpanded(true);
    new MyGUI::TreeNode("foot", "Inf", army);
    new MyGUI::TreeNode("horse", "Cav", army);
    new MyGUI::TreeNode("guns", "Art", army);
    Frame(); // the rows are made at the frame's start
    const std::vector<uint32_t> shot = GuiShot(dir.path());
    // The tree's client starts at (100, 100); rows are 20 high, indented 16
    // per level, their image 16 in from the row's left, 2 down.
    // The cavalry picture is a red and yellow checker: half its pixels red.
    const struct {
        int depth;
        uint32_t colour;
        int least;
        const char* group;
    } rows[] = {
        {0, 0x5A4628, 130, "Folder"},
        {1, 0x28345A, 130, "Inf"},
        {1, 0xC82828, 60, "Cav"},
        {1, 0x46588C, 130, "Art"},
    };
    for (int i = 0; i < 4; ++i) {
        const int left = 100 + 16 * rows[i].depth + 16;
        const int top = 100 + 20 * i + 2;
        EXPECT_GE(Near(shot, left, top, rows[i].colour), rows[i].least) << rows[i].group;
        if (rows[i].depth > 0) {
            EXPECT_LT(Near(shot, left - 16, top, rows[i].colour), 20)
                << rows[i].group << " is not drawn where a top-level image would be";
        }
    }
}
