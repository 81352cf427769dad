// Scroll buttons and thumbs over a list: the held-button repeat, the wheel
// through the button of its direction, the thumb's position and drag, and
// the tracks that cannot move anything.
#include "tests/game/screens/ScreenWidgetsFixture.h"

#include "game/screens/widgets/ScrLists.h"
#include "game/screens/widgets/ScrScroll.h"

namespace {

// Builds a list with its scroll widgets and drives them by direct calls, setting hot and value by
// hand where the running game would do it through the pointer.
class ScrollWidgetsTest : public ScreenWidgetsTest {
protected:
    // A list of `count` items with an up button (step -1) at y 10 and a
    // down button (step 1) at y `lowerTop`, both 10 high, and a thumb 10
    // high between them.
    ScrScreen& Make(int32_t count, int32_t lowerTop = 100, bool thumb = true) {
        // The row order fixes the widget indexes that the tests use: the background is 0, the list
        // 1, the up button 2, the down button 3 and the thumb 4. A new row belongs at the end.
        std::vector<Row> rows = {
            {"LIST", "", "", "", "0", 10, 10, 100, 100, "", "", "&items:$item"},
            {"SCROLL", "up.dds", "", "", "-1", 120, 10, 10, 10, "", "", "&items"},
            {"SCROLL", "down.dds", "", "", "1", 120, lowerTop, 10, 10, "", "", "&items"}};
        if (thumb)
            rows.push_back({"THUMB", "thumb.dds", "", "", "0", 0, 0, 10, 10, "", "", "&items"});
        // The items are in the store before Open updates the widgets, so the first update already
        // finds the full list.
        UiList& list = store.StartList("&items", "");
        for (int32_t i = 0; i < count; ++i)
            list.items.push_back({1, "item" + std::to_string(i), "", "", ""});
        // The background sits at 0, 0, so the positions in the rows are also the screen positions
        // used for clicks.
        ScrScreen& screen = Build(Background(0, 0, 0), rows);
        Open(screen);
        return screen;
    }
    static CScrList& List(ScrScreen& screen) { return static_cast<CScrList&>(*screen.widgets[1]); }
    // Valid only for a screen made with its thumb; otherwise there is no widget 4.
    static CScrThumb& Thumb(ScrScreen& screen) {
        return static_cast<CScrThumb&>(*screen.widgets[4]);
    }
    // Offers the wheel step to the widgets in row order and stops at the first that takes it, so
    // one step cannot scroll twice.
    static bool Wheel(ScrScreen& screen, bool up) {
        for (const auto& widget : screen.widgets) {
            if (widget->ScrollLinked(up, {0, 0}))
                return true;
        }
        return false;
    }
};

TEST_F(ScrollWidgetsTest, AHeldButtonRepeatsAfter75TicksThenEvery15AndTheReleaseAddsOne) {
    ScrScreen& screen = Make(20);
    CScrObj& down = *screen.widgets[3];
    down.hot = true;
    screen.MouseDown(125, 105);
    struct Step {
        int32_t elapsed, top;
    };
    int32_t elapsed = 0;
    // Tops are expected to change at 75, 90 and 105 ticks. The entries at 70 and 85 show that
    // nothing moves in between.
    for (const Step step : {Step{70, 0}, Step{75, 1}, Step{85, 1}, Step{90, 2}, Step{105, 3}}) {
        for (; elapsed < step.elapsed; elapsed += 5) {
            // Both calls belong to one frame of 5 ticks. If the second also added time, the first
            // repeat would come at about half the expected 75.
            EXPECT_TRUE(down.IsOn(5));
            EXPECT_TRUE(down.IsOn(5)) << "asked twice per frame";
        }
        EXPECT_EQ(List(screen).value, step.top) << "after " << elapsed << " ticks";
    }
    std::string changed;
    // The release counts as a click of its own: three repeats brought the top index to 3, and this
    // makes it 4.
    EXPECT_EQ(down.Click(125, 105, false, changed), kClickTaken);
    EXPECT_EQ(List(screen).value, 4);

    // The button is still hot for these 500 ticks, so the missing press alone must stop the
    // repeat.
    screen.pressed = false;
    for (int i = 0; i < 100; ++i)
        down.IsOn(5);
    EXPECT_EQ(List(screen).value, 4) << "no repeat without a press";
    down.hot = false;
    EXPECT_FALSE(down.IsOn(5));
}

// From 5, one step down gives 6 and two steps up give 4. The list must be hot, although it is the
// buttons that do the scrolling.
TEST_F(ScrollWidgetsTest, TheWheelScrollsOnlyTheHotListThroughTheButtonOfItsDirection) {
    ScrScreen& screen = Make(20, 100, false);
    CScrList& list = List(screen);
    list.value = 5;
    EXPECT_FALSE(Wheel(screen, false)) << "the list is not under the pointer";
    list.hot = true;
    EXPECT_TRUE(Wheel(screen, false));
    EXPECT_EQ(list.value, 6);
    EXPECT_TRUE(Wheel(screen, true));
    EXPECT_TRUE(Wheel(screen, true));
    EXPECT_EQ(list.value, 4);
    EXPECT_FALSE(screen.widgets[3]->ScrollLinked(true, {0, 0})) << "the down button ignores up";
}

TEST_F(ScrollWidgetsTest, TheThumbSitsAtTheTopIndexShareAndDragsTheList) {
    ScrScreen& screen = Make(5);
    CScrThumb& thumb = Thumb(screen);
    // The up button covers y 10 to 20, so the track starts one below it at 21. The last top is the
    // lower button's 100 less the thumb's height of 10 and one more, 89.
    EXPECT_EQ(thumb.trackStart, 21);
    EXPECT_EQ(thumb.lastTop, 89);
    EXPECT_EQ(thumb.rect.left, 120);
    struct Case {
        int32_t top, thumbTop;
    };
    // The 68 pixels from 21 to 89 are shared by the 4 steps between 5 items, 17 each: index 2
    // gives 21 + 2 * 17 = 55. IsOn moves the thumb to fit the list, even with no ticks passed.
    for (const Case c : {Case{0, 21}, Case{1, 38}, Case{2, 55}, Case{4, 89}}) {
        List(screen).value = c.top;
        EXPECT_TRUE(thumb.IsOn(0));
        EXPECT_EQ(thumb.rect.top, c.thumbTop) << "top index " << c.top;
        EXPECT_EQ(thumb.rect.bottom, c.thumbTop + 10);
    }
    EXPECT_EQ(thumb.MouseMove(0, 50), 0) << "no drag before a press on the thumb";
    thumb.hot = true;
    // The loop above left the thumb at 89 to 99, so a press at y 90 lands on it.
    screen.MouseDown(125, 90);
    ASSERT_TRUE(thumb.dragging);
    struct Drag {
        int32_t y, top;
    };
    // The way back from y to index is (y - 21) / 17, so 72 gives 3. Positions beyond the track are
    // held at its ends: 0 gives the first index and 400 the last.
    for (const Drag d : {Drag{55, 2}, Drag{0, 0}, Drag{72, 3}, Drag{400, 4}, Drag{38, 1}}) {
        EXPECT_EQ(thumb.MouseMove(125, d.y), 1);
        EXPECT_EQ(List(screen).value, d.top) << "dragged to " << d.y;
    }
    EXPECT_EQ(thumb.EndHover(125, 38), 1) << "the release ends the drag";
    EXPECT_EQ(thumb.EndHover(125, 38), 0);
}

TEST_F(ScrollWidgetsTest, ThumbsThatCannotMoveStayAtTheTrackStart) {
    // One item leaves no steps to share the track between. With the lower button at 30 or 21 the
    // last top would be 19 or 10, above the start at 21, so there is no room to move.
    for (const auto& [count, lowerTop] : {std::pair{1, 100}, std::pair{9, 30}, std::pair{9, 21}}) {
        ScrScreen& screen = Make(count, lowerTop);
        CScrThumb& thumb = Thumb(screen);
        List(screen).value = count - 1;
        EXPECT_TRUE(thumb.IsOn(0));
        EXPECT_EQ(thumb.rect.top, 21) << count << " items, lower button at " << lowerTop;
        thumb.hot = true;
        screen.MouseDown(125, 25);
        // The press lands on the thumb and the pointer goes far down, yet the list must keep its
        // last index.
        thumb.MouseMove(125, 90);
        EXPECT_EQ(List(screen).value, count - 1) << "a drag moves nothing";
    }
}

TEST_F(ScrollWidgetsTest, AThumbWithoutTwoButtonsOrAListIsNotDrawnAndTakesNoInput) {
    // One button and no list: the thumb lacks both ends of its track and a list to follow, and the
    // button has nothing to scroll.
    std::vector<Row> rows = {{"SCROLL", "up.dds", "", "", "-1", 120, 10, 10, 10, "", "", "&items"},
                             {"THUMB", "thumb.dds", "", "", "0", 0, 0, 10, 10, "", "", "&items"}};
    ScrScreen& screen = Build(Background(0, 0, 0), rows);
    Open(screen);
    auto& thumb = static_cast<CScrThumb&>(*screen.widgets[2]);
    EXPECT_FALSE(thumb.IsOn(0));
    thumb.hot = true;
    // The point lies inside the rectangle the thumb's row gives it, so the refusal does not come
    // from a missed press.
    screen.MouseDown(5, 5);
    EXPECT_FALSE(thumb.dragging);
    std::string changed;
    EXPECT_EQ(screen.widgets[1]->Click(125, 15, false, changed), kClickTaken)
        << "a button without a widget of its name scrolls nothing";
}

} // namespace
