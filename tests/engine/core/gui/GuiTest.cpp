/*
 * Drives the GUI with scripted mouse frames and checks layout, hovering, clicking, dragging,
 * lookup by name and the hub's record of the newest elements. Each MouseFrame moves the mouse,
 * reads the devices and renders once, so one call is one step of input followed by painting. Hit
 * tests use rectangles computed while painting, which is why the mouse tests begin with a frame
 * that has the button up. Most expectations rest on the 800x600 viewport and the 640x480 design
 * space, a factor of 1.25 on both axes.
 */
#include "tests/engine/core/gui/GuiFixture.h"

#include <string>

namespace {

using Quorvane::QVGUIBox;
using Quorvane::QVGUIElement;

// What a click callback saw, filled in by Record. It is passed as a plain pointer, so it must
// outlive every frame that can dispatch a click.
struct Clicks {
    QVGUIElement* element = nullptr;
    int count = 0;
    int paintsSeen = 0;
};

void Record(QVGUIElement* element, void* data) {
    auto* clicks = static_cast<Clicks*>(data);
    clicks->element = element;
    ++clicks->count;
    // The cast is unchecked: Record may be registered only on elements made by AddBox.
    clicks->paintsSeen = static_cast<CountingBox*>(element)->paints;
}

TEST_F(GuiTest, RectanglesFollowAnchorsAndTheDesignSpace) {
    struct Case {
        int viewportWidth, scale, anchor, x, width, parentX, left, right;
    };
    // With scaling, x 320 and width 64 double in a 1280-pixel viewport to 640 and 128, so the box
    // ends at 768; the parent's offset is added afterwards, unscaled. Anchor 0 uses x, 1 is the
    // left edge and ignores the 77, 2 centres with (800 - 100) / 2 = 350, and 3 is the right edge,
    // 800 - 100 = 700.
    const Case cases[] = {
        {1280, 1, 0, 320, 64, 0, 640, 768}, {1280, 1, 0, 320, 64, 10, 650, 778},
        {800, 0, 2, 0, 100, 0, 350, 450},   {800, 0, 3, 0, 100, 0, 700, 800},
        {800, 0, 2, 0, 100, 50, 400, 500},  {800, 0, 1, 77, 100, 0, 0, 100},
        {800, 0, 0, 77, 100, 5, 82, 182},
    };
    for (const Case& c : cases) {
        // Open takes the last pixel and not the size, hence the - 1 and 479. A height of 480 makes
        // the vertical factor 1, so top and bottom are the same in all cases.
        viewport.Open(0, 0, c.viewportWidth - 1, 479);
        QVGUIBox box("b", c.x, 240, c.width, 48, 0, 0);
        box.scaleX = box.scaleY = c.scale;
        box.SetHorizontalAnchor(c.anchor);
        box.ComputeRectangle(c.parentX, 0);
        EXPECT_EQ(box.left, c.left) << c.viewportWidth << " " << c.anchor;
        EXPECT_EQ(box.right, c.right) << c.viewportWidth << " " << c.anchor;
        EXPECT_EQ(box.top, 240);
        EXPECT_EQ(box.bottom, 288);
        box.SetVerticalAnchor(3);
        box.ComputeRectangle(0, 7);
        // Vertical anchor 3 sets the box on the bottom edge, with y ignored and the parent's 7
        // added.
        EXPECT_EQ(box.top, 7 + 480 - 48);
    }
}

TEST_F(GuiTest, HoverSelectsAndAReleaseDispatchesTheTopElementAfterPainting) {
    Clicks clicks;
    CountingBox* under = AddBox("under", 100, 100, 50, 50);
    CountingBox* over = AddBox("over", 120, 120, 50, 50);
    for (CountingBox* box : {under, over}) {
        box->SetSelectable(1);
        box->SetOnClickNative(Record, &clicks);
    }
    window->SetPosition(10, 0);
    MouseFrame(140, 130, false); // rectangles are computed by this first painting
    MouseFrame(140, 130, false);
    // With the window at x 10, the boxes span 110 to 160 and 130 to 180, so the point (140, 130)
    // is in both. Hovering selects both, but the click goes only to the one added last.
    EXPECT_EQ(under->selected, 1);
    EXPECT_EQ(over->selected, 1);
    MouseFrame(140, 130, true);
    EXPECT_EQ(clicks.count, 0);
    MouseFrame(140, 130, false);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.element, over);
    // The release is the fourth frame, and its painting is already counted when the callback runs.
    EXPECT_EQ(clicks.paintsSeen, 4);
    MouseFrame(300, 300, false);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(over->selected, 0);
}

TEST_F(GuiTest, NothingIsPaintedOrClickedWhileTheConsoleIsOpen) {
    Clicks clicks;
    CountingBox* box = AddBox("box", 0, 0, 50, 50);
    box->SetSelectable(1);
    box->SetOnClickNative(Record, &clicks);
    MouseFrame(10, 10, false);
    // Both the press and the release fall in frames with the console open, so neither may paint
    // the box or reach its callback.
    QV.console.isOpen = 1;
    MouseFrame(10, 10, true);
    MouseFrame(10, 10, false);
    EXPECT_EQ(box->paints, 1);
    EXPECT_EQ(clicks.count, 0);
}

TEST_F(GuiTest, DraggingStaysInsideTheRegion) {
    CountingBox* bar = AddBox("bar", 100, 100, 60, 20);
    bar->SetDragable(1);
    bar->SetDragRegion(0, 0, 300, 200);
    MouseFrame(50, 50, false);
    MouseFrame(50, 50, true);   // pressed outside: no drag yet
    MouseFrame(110, 105, true); // moved over it with the button down: the drag starts
    MouseFrame(210, 105, true);
    // The bar was caught 10 pixels from its left edge and 5 from its top, so the mouse at (210,
    // 105) puts it at (200, 100).
    EXPECT_EQ(bar->x, 200);
    EXPECT_EQ(bar->y, 100);
    EXPECT_EQ(bar->moved, 1);
    MouseFrame(700, 500, true);
    // The region limits the bar's top left corner, not its far edges: x may reach 300 although the
    // bar is 60 wide.
    EXPECT_EQ(bar->x, 300);
    EXPECT_EQ(bar->y, 200);
    MouseFrame(700, 500, false);
    EXPECT_EQ(mouse->dragElement, nullptr);
    MouseFrame(100, 100, false);
    EXPECT_EQ(bar->x, 300);
}

TEST_F(GuiTest, AScaledDragConvertsOnlyTheScaledAxisToDesignUnits) {
    CountingBox* knob = AddBox("knob", 0, 0, 40, 40);
    knob->scaleX = 1;
    knob->SetDragable(1);
    knob->SetDragRegion(0, 0, 640, 600);
    MouseFrame(5, 5, false);
    MouseFrame(5, 5, true);
    MouseFrame(405, 305, true);
    EXPECT_EQ(knob->x, 320); // 400 pixels of 800 is 320 of 640
    EXPECT_EQ(knob->y, 300);
}

TEST_F(GuiTest, ElementsAndWindowsAreFoundByLowerCaseNameLastFirst) {
    QVGUIElement* first = AddBox("ok", 0, 0, 1, 1);
    EXPECT_EQ(window->FindElement("OK"), first);
    QVGUIElement* second = AddBox("Ok", 0, 0, 1, 1);
    EXPECT_EQ(window->FindElement("oK"), second);
    EXPECT_EQ(QV.gui.WindowExists("MAIN"), 1);
    // RemoveWindow leaves the window in place, so the pointer stays valid for the rest of the
    // test.
    QV.gui.desktop.RemoveWindow(window); // windows leave only with the desktop
    EXPECT_EQ(QV.gui.desktop.FindWindowA("main"), window);
    // A failed lookup also leaves no current window, so the factory call below has nowhere to put
    // its box and returns null.
    EXPECT_EQ(QV.gui.SetCurrentWindow("other"), nullptr);
    EXPECT_EQ(QV.gui.BoxCreate("lost", 0, 0, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(QV.gui.lastElement, nullptr);
    EXPECT_EQ(QV.gui.SetCurrentWindow("Main"), window);
    Quorvane::QVGUIBox* made = QV.gui.BoxCreate("made", 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(QV.gui.lastBox, made);
    EXPECT_EQ(QV.gui.lastElement, made);
    window->RemoveElement(made);
    // The record is cleared and does not fall back to an older box, although two are still in the
    // window.
    EXPECT_EQ(QV.gui.lastBox, nullptr);
    window->RemoveElement(second);
    EXPECT_EQ(window->FindElement("ok"), first);
}

TEST_F(GuiTest, TextsKeepTheirFirstSizeAndBitmapsLoadFromTheGuiFolder) {
    Quorvane::QVGUIText* text = QV.gui.TextCreate("Title", "Hello", "PROTOTYPE.pft", 10, 10, 2.0f);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->window, window);
    ASSERT_NE(text->font, nullptr);
    EXPECT_EQ(text->font, QV.fontEngine.font);
    EXPECT_EQ(QV.fontEngine.spacing, 1);
    // Each letter's width with the spacing, at the text's scale, truncated;
    // the height is that of G: 31 pixels, twice.
    long width = 0;
    for (const char c : std::string("Hello")) {
        // Truncating letter by letter can give less than truncating the sum, so this loop has to
        // round the same way as the text does.
        width += static_cast<long>(static_cast<float>(QV.fontEngine.GetLetterWidth(c)) * 2.0f);
    }
    EXPECT_GT(width, 100);
    EXPECT_EQ(text->width, width);
    EXPECT_EQ(text->height, 62);
    // A second text finds the font among the engine's fonts.
    EXPECT_EQ(QV.gui.TextCreate("Other", "x", "prototype.PFT", 0, 0, 1.0f)->font, text->font);
    QV.gui.TextChange("TITLE", "A much longer text");
    EXPECT_EQ(text->text, "A much longer text");
    // The width stays that of "Hello", so a longer text does not widen the rectangle.
    EXPECT_EQ(text->width, width);
    Quorvane::QVGUIBitmap* bitmap =
        QV.gui.BitmapCreate("Back", "ConsoleBack.tga", 0, 0, 640, 480, 8, 1, 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->texture, nullptr);
    EXPECT_NE(mouse->cursor->texture, nullptr);
    QV.gui.Render(1.0f);
    EXPECT_EQ(bitmap->right, 800);
    EXPECT_EQ(bitmap->bottom, 600);
}

} // namespace

namespace {

TEST_F(GuiTest, ATitledWindowFollowsItsDraggedBarWithinTheViewport) {
    window->SetTitleBar("Options", 0, 0, 0);
    ASSERT_NE(window->titleBarBitmap, nullptr);
    EXPECT_NE(window->titleBarBitmap->texture, nullptr);
    EXPECT_EQ(window->FindElement("close"), window->closeButton);
    MouseFrame(50, 10, false);
    MouseFrame(50, 10, true);
    MouseFrame(150, 10, true);
    MouseFrame(150, 10, false);
    // One more frame lets the window take over the position of its dragged bar.
    QV.gui.Render(1.0f);
    EXPECT_EQ(window->x, 100);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->closeButton->left, 100 + 320 - 29);
    window->SetPosition(5, 5); // the bar decides the position
    QV.gui.Render(1.0f);
    EXPECT_EQ(window->x, 100);
    MouseFrame(150, 10, false);
    MouseFrame(150, 10, true);
    MouseFrame(799, 599, true);
    MouseFrame(799, 599, false);
    QV.gui.Render(1.0f);
    // The mouse ends in the far corner, but the bar must stay wholly visible: 800 - 320 = 480
    // across and 600 - 32 = 568 down. Only the bar's 32 pixels count in height, so the rest of the
    // window may hang below the viewport.
    EXPECT_EQ(window->x, 800 - 320);
    EXPECT_EQ(window->y, 600 - 32);
}

TEST_F(GuiTest, TitleBarPartsOfAPlacedWindowAreOffsetOnce) {
    window->SetPosition(100, 40);
    window->SetTitleBar("Options", 0, 0, 0);
    QV.gui.Render(1.0f);
    EXPECT_EQ(window->x, 100);
    EXPECT_EQ(window->y, 40);
    // Adding the window's position twice would give 491 here instead of 391.
    EXPECT_EQ(window->closeButton->left, 100 + 320 - 29);
    EXPECT_EQ(window->closeButton->top, 40 + 3);
    EXPECT_EQ(window->backBitmap->top, 40 + 32);
}

} // namespace

TEST_F(GuiTest, EveryConstructorRecordsTheNewestElementOfItsKind) {
    EXPECT_EQ(QV.gui.lastBitmap, mouse->cursor.get()); // the host's cursor is a bitmap too
    Quorvane::QVGUIList* list =
        QV.gui.ListCreate("Names", "ListBack.tga", "ListTrack.tga", "ListThumb.tga", "ListUp.tga",
                          "ListUpSelected.tga", "ListDown.tga", "ListDownSelected.tga", 0, 0, 200,
                          100, 16, 16, 8, 10, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QV.gui.lastList, list);
    EXPECT_EQ(QV.gui.lastElement, list);
    // The list builds its parts from bitmaps too, so the newest bitmap is its last part, while the
    // newest element is the list itself.
    EXPECT_EQ(QV.gui.lastBitmap, list->scrollDownButton);            // made inside the list
    auto* loose = new Quorvane::QVGUIBox("loose", 0, 0, 1, 1, 0, 0); // made outside any factory
    EXPECT_EQ(QV.gui.lastBox, loose);
    EXPECT_EQ(QV.gui.lastElement, loose);
    delete loose;
    EXPECT_EQ(QV.gui.lastBox, nullptr);
    EXPECT_EQ(QV.gui.lastElement, nullptr);
    // The hub's pointer is cleared first, since the next assignment deletes the mouse it refers
    // to.
    QV.gui.mouse = nullptr;
    // The new mouse is built before the old one is deleted, so deleting the old cursor must not
    // clear a record that already names the new one.
    mouse = std::make_unique<Quorvane::QVGUIMouse>(); // its cursor is the newest bitmap
    EXPECT_EQ(QV.gui.lastBitmap, mouse->cursor.get());
    mouse.reset(); // the mouse deletes its cursor, which is in no window
    EXPECT_EQ(QV.gui.lastBitmap, nullptr);
}
