// A bound list box on the OpenGL device (SDL's offscreen driver): the row
// that the bound ID variable names is drawn with the list line's selected
// colour, the others are not, and a pick moves the mark.
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/game/gui/BindingFixture.h"
#include "tests/game/gui/GuiShot.h"

#include <MyGUI_ListBox.h>

#include <cstdlib>

namespace {

// The list line's selected state: the skin picture's dark blue.
constexpr uint32_t kSelected = 0x28345A;

using ListScreenshotTest = OnGlDevice<BindingTest>;

// How many pixels of the row's right half (clear of its text) lie within 8
// of the colour in every channel, out of how many.
std::pair<int, int> NearInRow(const std::vector<uint32_t>& shot, const MyGUI::IntCoord& row,
                              uint32_t colour) {
    int near = 0;
    int all = 0;
    for (int y = row.top + 2; y < row.bottom() - 2; ++y) {
        for (int x = row.left + row.width / 2; x < row.right() - 2; ++x) {
            const uint32_t pixel = shot[static_cast<size_t>(y * kShotWidth + x)];
            bool same = true;
            for (int shift : {0, 8, 16}) {
                same = same && std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                        static_cast<int>((colour >> shift) & 0xFF)) <= 8;
            }
            near += same ? 1 : 0;
            ++all;
        }
    }
    return {near, all};
}

} // namespace

TEST_F(ListScreenshotTest, TheBoundRowIsDrawnSelected) {
    UiList& rows = variables.StartList("&rows", "Rows");
    for (const char* text : {"a", "b", "c", "d"}) {
        rows.items.emplace_back().text = text;
    }
    variables.SetText("$pickID", "2");
    SLayout& layout = Open(PanelXml({},
                                    WidgetXml("ListBox", "ListBox", "0 0 200 120", "List",
                                              {{"QKVList", "rows"}, {"OnList", "$pick"}}),
                                    "100 100 200 120"));
    RegisterGuiDrawing();
    auto* list = Find("List")->castType<MyGUI::ListBox>();
    ASSERT_EQ(list->getIndexSelected(), 2u);
    for (const size_t selected : {size_t{2}, size_t{0}}) {
        const std::vector<uint32_t> shot = GuiShot(dir.path());
        for (size_t i = 0; i < 4; ++i) {
            const MyGUI::IntCoord row = list->getWidgetByIndex(i)->getAbsoluteCoord();
            const auto [near, all] = NearInRow(shot, row, kSelected);
            if (i == selected) {
                EXPECT_EQ(near, all) << "row " << i << " of " << selected;
            } else {
                EXPECT_EQ(near, 0) << "row " << i << " of " << selected;
            }
        }
        layout.SetValue("&rows", "0");
    }
}
