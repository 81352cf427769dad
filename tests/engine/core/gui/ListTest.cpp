/*
 * Drives a scrolling text list, and the combo box that opens it, with simulated mouse and render
 * frames, then reads their fields. MakeList builds the list and Click presses one point. Input
 * changes topIndex or chosenIndex, and a later Render rebuilds the rows from them, so a test that
 * sets topIndex by hand renders before it clicks a row.
 */
#include "tests/engine/core/gui/GuiFixture.h"

#include <string>

namespace {

using Quorvane::QVGUICombo;
using Quorvane::QVGUIList;

class ListTest : public GuiTest {
protected:
    // A list at (100, 100), 200 wide, with 16x16 buttons; the GUI font at half
    // size makes rows 15 high, 17 apart.
    QVGUIList* MakeList(const std::string& name, int items, long height) {
        // The track is the height less the two 16-pixel buttons: 232 leaves 200 pixels and 128
        // leaves 96.
        QVGUIList* list =
            QV.gui.ListCreate(name, "ListBack.tga", "ListTrack.tga", "ListThumb.tga", "ListUp.tga",
                              "ListUpSelected.tga", "ListDown.tga", "ListDownSelected.tga", 100,
                              100, 200, height, 16, 16, 8, 10, 0);
        list->SetFont("prototype.pft", 0.5f);
        list->SetChosenColor(255, 0, 0);
        for (int i = 0; i < items; ++i) {
            list->AddItem("item " + std::to_string(i));
        }
        return list;
    }

    // The first frame brings the pointer there with the button up, so the second is a fresh press
    // on that spot and the third its release.
    void Click(int x, int y) {
        MouseFrame(x, y, false);
        MouseFrame(x, y, true);
        MouseFrame(x, y, false);
    }
};

TEST_F(ListTest, FewItemsFillTheTrackAndDoNotScroll) {
    QVGUIList* list = MakeList("Files", 5, 8 * 16);
    list->AddItem("twice");
    list->AddItem("twice");
    // One call takes out both entries with this text, bringing the count from 7 back to 5.
    list->RemoveItem("twice");
    EXPECT_EQ(list->items.size(), 5u);
    QV.gui.Render(1.0f);
    ASSERT_EQ(list->rows.size(), 5u);
    ASSERT_NE(list->font, nullptr);
    EXPECT_EQ(list->font, QV.fontEngine.font);
    EXPECT_EQ(list->rowHeight, 15); // the 31-pixel glyphs at half size
    EXPECT_EQ(list->rows[4]->top, 102 + 4 * 17);
    EXPECT_EQ(list->rows[4]->font, list->font);
    EXPECT_EQ(list->rows[4]->text, "item 4");
    EXPECT_EQ(list->rows[4]->name, "line4");
    EXPECT_EQ(list->sliderBackground->height, 8 * 16 - 32);
    EXPECT_EQ(list->sliderThumb->height, list->sliderBackground->height);
    // Five items fit, so there is nothing below to scroll to and the handler must leave topIndex
    // at 0.
    QVGUIList::ScrollDown(list->scrollDownButton, list);
    EXPECT_EQ(list->topIndex, 0);
    EXPECT_EQ(window->FindElement("filesbackground"), list->background);
}

TEST_F(ListTest, TheDownButtonScrollsAndTheRowsAreRebuilt) {
    QVGUIList* list = MakeList("Files", 40, 160);
    Click(290, 250); // the down button's rectangle is 284..300 x 244..260
    EXPECT_EQ(list->topIndex, 1);
    QV.gui.Render(1.0f);
    ASSERT_EQ(list->rows.size(), 10u);
    EXPECT_EQ(list->rows[0]->text, "item 1");
    EXPECT_EQ(list->rows[0]->itemIndex, 1);
    // The name belongs to the line, not the item, so after a rebuild it must lead to the new row
    // element.
    EXPECT_EQ(window->FindElement("line0"), list->rows[0]);
    Click(290, 110); // the up button
    QV.gui.Render(1.0f);
    EXPECT_EQ(list->topIndex, 0);
    EXPECT_EQ(list->rows[0]->text, "item 0");
}

TEST_F(ListTest, DraggingTheThumbToTheMiddleShowsTheMiddleItem) {
    QVGUIList* list = MakeList("Files", 40, 232); // a 200-pixel track at y 116
    MouseFrame(290, 120, false);
    MouseFrame(290, 120, true);
    // The drag covers 100 of the track's 200 pixels: the thumb goes from 116 to 216, and half of
    // 40 items makes topIndex 20.
    MouseFrame(290, 220, true);
    EXPECT_EQ(list->sliderThumb->top, 216);
    EXPECT_EQ(list->topIndex, 20);
    ASSERT_FALSE(list->rows.empty());
    EXPECT_EQ(list->rows[0]->text, "item 20");
    MouseFrame(290, 220, false);
    MouseFrame(290, 220, false);
    EXPECT_EQ(list->topIndex, 20);
    EXPECT_EQ(list->sliderThumb->top, 216);
}

// The list's parts follow the list's place in a window away from the screen's
// corner: rows, buttons and thumb are painted once offset by the window.
TEST_F(ListTest, InAMovedWindowThePartsStayOnTheListAndTheThumbDrags) {
    window->SetPosition(50, 30);
    QVGUIList* list = MakeList("Files", 40, 232); // on the screen at (150, 130)
    QV.gui.Render(1.0f);
    ASSERT_FALSE(list->rows.empty());
    EXPECT_EQ(list->rows[0]->left, 152);
    EXPECT_EQ(list->rows[0]->top, 132);
    EXPECT_EQ(list->scrollUpButton->left, 150 + 200 - 16);
    EXPECT_EQ(list->scrollDownButton->top, 130 + 232 - 16);
    EXPECT_EQ(list->sliderThumb->left, 150 + 200 - 16);
    EXPECT_EQ(list->sliderThumb->top, 130 + 16);
    MouseFrame(340, 150, false);
    MouseFrame(340, 150, true);
    MouseFrame(340, 250, true); // half way down the 200-pixel track
    EXPECT_EQ(list->sliderThumb->top, 246);
    EXPECT_EQ(list->topIndex, 20);
    MouseFrame(340, 250, false);
    // A second frame shows that the window's offset is not added again: the thumb stays at 334
    // instead of moving on by another 50.
    QV.gui.Render(1.0f);
    EXPECT_EQ(list->sliderThumb->top, 246);
    EXPECT_EQ(list->sliderThumb->left, 334);
    EXPECT_EQ(list->rows[0]->text, "item 20");
    EXPECT_EQ(list->rows[0]->left, 152);
}

TEST_F(ListTest, AClickedRowIsDrawnInTheChosenColourFromTheNextFrame) {
    QVGUIList* list = MakeList("Files", 10, 160);
    Click(110, 102 + 2 * 17 + 4);
    EXPECT_EQ(list->chosenIndex, 2);
    QV.gui.Render(1.0f);
    ASSERT_GT(list->rows.size(), 3u);
    // Index 1 is green, which is 0 in the chosen colour (255, 0, 0) and 255 in a row that is not
    // chosen.
    EXPECT_EQ(list->rows[2]->unselectedColor[1], 0.0f);
    EXPECT_EQ(list->rows[3]->unselectedColor[1], 255.0f);
}

TEST_F(ListTest, TheComboOpensItsListAndShowsTheChosenItem) {
    QVGUIList* list = MakeList("Files", 20, 160);
    QVGUICombo* combo =
        QV.gui.ComboCreate("Pick", "FILES", "ListBack.tga", "ListDown.tga", "ListDownSelected.tga",
                           400, 50, 200, 20, 16, 16, 8, 10, 1);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->list, list);
    Click(740, 55); // the expand button: 734..750 x 50..66 beside the stretched background
    // The list starts out visible, so the first click on the button hides it and the second shows
    // it again.
    EXPECT_EQ(list->background->visible, 0);
    Click(740, 55);
    EXPECT_EQ(list->background->visible, 1);
    // With topIndex at 3, row 4 holds item 3 + 4 = 7. The rows must be rebuilt before the click
    // for that to hold.
    list->topIndex = 3;
    QV.gui.Render(1.0f);
    Click(110, 102 + 4 * 17 + 4); // the row of item 7
    EXPECT_EQ(combo->chosenText, "item 7");
    EXPECT_EQ(combo->selectionText->text, "item 7");
    EXPECT_EQ(list->chosenIndex, 7);
    EXPECT_EQ(list->background->visible, 0);
    EXPECT_EQ(combo->bottom - combo->top, 20); // only the width follows the design space
    EXPECT_EQ(combo->right - combo->left, 250);
}

TEST_F(ListTest, AComboOutlivesItsRemovedList) {
    QVGUIList* list = MakeList("Files", 20, 160);
    QVGUICombo* combo =
        QV.gui.ComboCreate("Pick", "FILES", "ListBack.tga", "ListDown.tga", "ListDownSelected.tga",
                           400, 50, 200, 20, 16, 16, 8, 10, 1);
    ASSERT_NE(combo, nullptr);
    window->RemoveElement(list);
    // Removing the list must clear the combo's pointer, because the click below would otherwise
    // follow it to a removed element.
    EXPECT_EQ(combo->list, nullptr);
    Click(740, 55); // the expand button no longer reaches the list
    QV.gui.Render(1.0f);
}

} // namespace
