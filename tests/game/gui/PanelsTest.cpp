// The layout panels: a stack panel's measure and places, a wrap panel's
// lines with their alignment and the float beside the first lines, and a
// scroll view panel laying its content out at the client's width.
#include "game/gui/ScrollViewPanel.h"
#include "game/gui/StackPanel.h"
#include "game/gui/WrapPanel.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Gui.h>

namespace {

// Checks the layout arithmetic of the panels by exact pixel positions. The tests build bare
// widgets without a layout file, give a panel children of fixed size and run MyGUI's two passes:
// measure, which yields the desired size for a given width, then arrange, which places the
// children. The scroll view test goes through updateContent instead and compares a page that fits
// with one that does not.
class PanelsTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        StartGui();
    }
    // The widgets are created at the root on the "Back" layer, so a panel's own coordinates have
    // no parent that could stretch or move them.
    template <typename T> T* Make(const MyGUI::IntCoord& coord = {0, 0, 100, 100}) {
        return MyGUI::Gui::getInstance().createWidget<T>("VuxClient", coord, MyGUI::Align::Default,
                                                         "Back");
    }
    static MyGUI::Widget* Child(MyGUI::Widget* parent, int width, int height) {
        return parent->createWidget<MyGUI::Widget>(
            "VuxClient", MyGUI::IntCoord(0, 0, width, height), MyGUI::Align::Default);
    }
    // Measures the panel in `width` of room, then arranges it at its measured height.
    static MyGUI::IntSize Lay(MyGUI::Widget* panel, int width) {
        // The measure must come first, because getDesiredSize only returns what the last measure
        // stored. The height of 10000 is far more than these children need, so only the width
        // limits the result.
        MyGUI::Panel::updateMeasure(panel, MyGUI::IntSize(width, 10000));
        const MyGUI::IntSize size = MyGUI::Panel::getDesiredSize(panel);
        MyGUI::Panel::updateArrange(panel, MyGUI::IntCoord(0, 0, width, size.height));
        return size;
    }
    static MyGUI::IntPoint At(MyGUI::Widget* widget) { return widget->getPosition(); }
};

} // namespace

// The desired width is that of the widest child, 60, and the height is 10 + 5 + 20 + 5 + 30 = 70.
// Arranging at 120 then stretches each child to the full width but keeps its height; the third
// starts at 15 + 20 + 5 = 40.
TEST_F(PanelsTest, AStackPanelStacksAtFullWidthWithItsSpacer) {
    auto* stack = Make<MyGUI::StackPanel>();
    stack->setSpacer(MyGUI::IntSize(0, 5));
    MyGUI::Widget* rows[] = {Child(stack, 40, 10), Child(stack, 60, 20), Child(stack, 50, 30)};
    EXPECT_EQ(Lay(stack, 120), MyGUI::IntSize(60, 70));
    EXPECT_EQ(rows[0]->getCoord(), MyGUI::IntCoord(0, 0, 120, 10));
    EXPECT_EQ(rows[1]->getCoord(), MyGUI::IntCoord(0, 15, 120, 20));
    EXPECT_EQ(rows[2]->getCoord(), MyGUI::IntCoord(0, 40, 120, 30));
}

// Three children take 3 * 30 + 2 * 4 = 98 of the 100 pixels, and a fourth would need 132, so it
// starts a second line at 10 + 2 = 12. The 2 spare pixels show the alignment: the first child
// stands at 0, 1 or 2.
TEST_F(PanelsTest, AWrapPanelBreaksLinesAndAlignsWithinThem) {
    const struct {
        int align;
        int firstX;
    } cases[] = {{10, 0}, {8, 1}, {12, 2}};
    for (const auto& c : cases) {
        auto* wrap = Make<MyGUI::WrapPanel>();
        wrap->setSpacer(MyGUI::IntSize(4, 2));
        wrap->setContentAlign(MyGUI::Align(static_cast<MyGUI::Align::Enum>(c.align)));
        std::vector<MyGUI::Widget*> words;
        for (int i = 0; i < 4; ++i) {
            words.push_back(Child(wrap, 30, 10));
        }
        EXPECT_EQ(Lay(wrap, 100), MyGUI::IntSize(98, 22)) << c.align;
        EXPECT_EQ(At(words[0]), MyGUI::IntPoint(c.firstX, 0)) << c.align;
        // The third child is two steps of 30 + 4 further on, whatever the alignment.
        EXPECT_EQ(At(words[2]), MyGUI::IntPoint(c.firstX + 68, 0)) << c.align;
        EXPECT_EQ(At(words[3]).top, 12) << c.align;
        MyGUI::Gui::getInstance().destroyWidget(wrap);
    }
    auto* bottom = Make<MyGUI::WrapPanel>();
    bottom->setContentAlign(MyGUI::Align(static_cast<MyGUI::Align::Enum>(18)));
    Child(bottom, 30, 20);
    MyGUI::Widget* low = Child(bottom, 30, 10);
    Lay(bottom, 100);
    EXPECT_EQ(At(low).top, 10);
}

// At 150 the first child exceeds the 100 of room, yet it takes the first line at the top, with no
// empty line before it. It also widens the desired size to 150, and the next child follows at 10 +
// 2 = 12.
TEST_F(PanelsTest, AChildWiderThanTheRoomStandsAloneWithoutEmptyLines) {
    auto* wrap = Make<MyGUI::WrapPanel>();
    wrap->setSpacer(MyGUI::IntSize(4, 2));
    MyGUI::Widget* wide = Child(wrap, 150, 10);
    MyGUI::Widget* next = Child(wrap, 30, 10);
    EXPECT_EQ(Lay(wrap, 100), MyGUI::IntSize(150, 22));
    EXPECT_EQ(At(wide), MyGUI::IntPoint(0, 0));
    EXPECT_EQ(At(next), MyGUI::IntPoint(0, 12));
}

// In float mode the first child is the float. Beside it lines begin at 50 + 4 = 54 and hold six
// words; their tops are 0, 14, 28 and 42. As 42 is still less than 40 + 4 = 44, the fourth line is
// kept clear too, and the line at 56 is the first at the left edge. Forty words are enough to get
// there.
TEST_F(PanelsTest, LinesBesideAFloatStartAfterItUntilTheyPassIt) {
    auto* wrap = Make<MyGUI::WrapPanel>();
    wrap->setFloatMode(true);
    wrap->setSpacer(MyGUI::IntSize(4, 4));
    MyGUI::Widget* picture = Child(wrap, 50, 40);
    std::vector<MyGUI::Widget*> words;
    for (int i = 0; i < 40; ++i) {
        words.push_back(Child(wrap, 20, 10));
    }
    Lay(wrap, 200);
    EXPECT_EQ(picture->getCoord(), MyGUI::IntCoord(0, 0, 50, 40));
    for (MyGUI::Widget* word : words) {
        const MyGUI::IntPoint at = At(word);
        if (at.left < 54) {
            EXPECT_GE(at.top, 44) << "only lines below the float reach the left edge";
        }
    }
    EXPECT_EQ(At(words[0]), MyGUI::IntPoint(54, 0));
    const auto below = std::find_if(words.begin(), words.end(),
                                    [](MyGUI::Widget* w) { return w->getTop() >= 44; });
    // This has to be an ASSERT, since the next line dereferences the iterator and would read past
    // the vector if no word had passed the float.
    ASSERT_NE(below, words.end());
    EXPECT_EQ(At(*below).left, 0);
}

// The float sits at the right, at 100 - 50 = 50, which leaves 100 - 50 - 4 = 46 beside it, too
// little for 80. The child therefore drops to the float's bottom at 40. With a line spacer of 0 no
// gap is added, so the total height is 40 + 10 = 50.
TEST_F(PanelsTest, AFloatWithoutLineSpacerSendsATooWideChildBelowIt) {
    auto* wrap = Make<MyGUI::WrapPanel>();
    wrap->setFloatMode(true);
    wrap->setFloatAlign(MyGUI::Align::Right | MyGUI::Align::Top);
    wrap->setSpacer(MyGUI::IntSize(4, 0));
    MyGUI::Widget* picture = Child(wrap, 50, 40);
    MyGUI::Widget* wide = Child(wrap, 80, 10);
    EXPECT_EQ(Lay(wrap, 100), MyGUI::IntSize(80, 50));
    EXPECT_EQ(At(picture), MyGUI::IntPoint(50, 0));
    EXPECT_EQ(At(wide), MyGUI::IntPoint(0, 40));
}

TEST_F(PanelsTest, AShortPageIsLaidOutAtTheWholeClientWidth) {
    auto* view = MyGUI::Gui::getInstance().createWidget<MyGUI::ScrollViewPanel>(
        "ScrollView", MyGUI::IntCoord(0, 0, 200, 200), MyGUI::Align::Default, "Back");
    auto* stack = view->createWidget<MyGUI::StackPanel>("VuxClient", MyGUI::IntCoord(0, 0, 10, 10),
                                                        MyGUI::Align::Default);
    Child(stack, 40, 20);
    Child(stack, 40, 20);
    // Adding children does not lay the page out by itself here; updateContent is called after each
    // batch before sizes are read.
    view->updateContent();
    EXPECT_EQ(stack->getHeight(), 40);
    EXPECT_EQ(stack->getWidth(), view->getViewCoord().width) << "no room kept for a scroll bar";
    for (int i = 0; i < 20; ++i) {
        Child(stack, 40, 20);
    }
    view->updateContent();
    // 22 children of 20 make 440, more than the view's 200, so the vertical bar is needed and the
    // page becomes narrower than the view.
    EXPECT_EQ(stack->getHeight(), 440);
    EXPECT_LT(stack->getWidth(), 190) << "a long page leaves room for the bar";
}
