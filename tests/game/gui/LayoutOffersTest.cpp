// What a layout window hands its wrappers: values until one takes it,
// variable changes breadth first with every exec condition at every step,
// per-frame updates, the Escape key's Cancel button and the ownership filter.
#include "game/map/BattleMap.h"
#include "game/screens/ScreenManager.h"
#include "platform/win32/VirtualKeys.h"
#include "tests/game/gui/BindingFixture.h"

using Texts = std::vector<std::string>;

TEST_F(BindingTest, SetValueStopsAtTheFirstWrapperThatAnswers) {
    // The recorders are asked in the order they were added. "a" has no answer, "b" answers with a
    // name, and so "c" is not asked. The name returned then spreads as a variable change, which
    // does reach all three.
    SLayout& layout = Open(PanelXml({}));
    Record(layout, "a");
    Record(layout, "b").selectAnswer = "#picked";
    Record(layout, "c");
    TheScreens.SetWidgetValue("&list", "7"); // no custom screen: handed to the layouts
    EXPECT_EQ(log, (Texts{"a select &list=7", "b select &list=7", "a:#picked", "b:#picked",
                          "c:#picked"}));
}

TEST_F(BindingTest, ChangesSpreadBreadthFirstWithTheExtraNameFirst) {
    SLayout& layout = Open(PanelXml({}));
    // Each recorder maps a name it is told of to a further name, which joins the end of the queue.
    Record(layout, "a").dependents = {{"x", "x2"}};
    Record(layout, "b").dependents = {{"y", "y2"}};

    layout.OnVarChanged("", "y");
    EXPECT_TRUE(log.empty()) << "an empty name processes nothing, not even the extra";

    layout.OnVarChanged("x", "y");
    // The queue starts as y, x. Handling y appends y2 and handling x appends x2, so both starting
    // names are finished before anything that follows from them. Going depth first would put y2
    // before x.
    EXPECT_EQ(log, (Texts{"a:y", "b:y", "a:x", "b:x", "a:y2", "b:y2", "a:x2", "b:x2"}));
}

TEST_F(BindingTest, ExecConditionsAreEvaluatedAtEveryStep) {
    variables.SetNumber("#on", 0);
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("Button", "Button", "0 0 10 10", "B", {{"QKVExecCond", "#on == 1"}})));
    ASSERT_FALSE(Find("B")->getEnabled());
    // The condition is false at bind time and true from here on. The change reported next names a
    // variable that the condition does not use.
    variables.SetNumber("#on", 1);
    layout.OnVarChanged("unrelated", {});
    EXPECT_TRUE(Find("B")->getEnabled()) << "whatever the name";
}

TEST_F(BindingTest, ACycleOfDependentNamesStopsAndIsLogged) {
    SLayout& layout = Open(PanelXml({}));
    // x leads to y and y back to x, so without a limit the queue would never run empty.
    Record(layout, "a").dependents = {{"x", "y"}, {"y", "x"}};
    layout.OnVarChanged("x", {});
    // With one recorder and no extra name each entry is one step, so the spreading gives up after
    // 64 of them. The log gives the name it started from.
    EXPECT_EQ(log.size(), 64u);
    EXPECT_NE(LogText().find("Test.layout: the change of 'x' keeps coming back"),
              std::string::npos);
}

TEST_F(BindingTest, FrameUpdateTouchesPerFrameWrappersOnly) {
    variables.SetNumber("#show", 1);
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("Button", "Button", "0 0 10 10", "Drawn", {{"QKVDrawCond", "#show == 1"}}) +
                WidgetXml("Button", "Button", "0 10 10 10", "Owned", {{"QKVBarVal", "Me"}})));
    ASSERT_EQ(layout.wrappers.size(), 2u);
    // Both buttons now have a reason to be hidden: the draw condition turns false, and an
    // allegiance of 2 fails the "Me" filter. Only the first is looked at every frame; the second
    // waits for a full refresh.
    variables.SetNumber("#show", 0);
    services.allegiance = 2;
    App.layoutRegistry->FrameUpdate();
    EXPECT_FALSE(Find("Drawn")->getVisible());
    EXPECT_TRUE(Find("Owned")->getVisible()) << "no per-frame flag without a condition";
    App.layoutRegistry->RefreshVisibility();
    EXPECT_FALSE(Find("Owned")->getVisible());
}

TEST_F(BindingTest, OwnershipFilterFollowsTheCurrentUnitsAllegiance) {
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("Button", "Button", "0 0 10 10", "Me", {{"QKVBarVal", "Me"}}) +
                WidgetXml("Button", "Button", "0 10 10 10", "Friend", {{"QKVBarVal", "Friend"}}) +
                WidgetXml("Button", "Button", "0 20 10 10", "Any", {})));
    struct Case {
        int32_t allegiance;
        bool me, friendly;
    };
    // "Me" shows for an allegiance of 1 only, "Friend" for 1 and 2, and with 3 both are hidden.
    for (const Case c : {Case{1, true, true}, Case{2, false, true}, Case{3, false, false}}) {
        services.allegiance = c.allegiance;
        // Hidden by hand before the update, so that an update which showed unfiltered widgets
        // would be noticed.
        Find("Any")->setVisible(false);
        layout.UpdateAll();
        EXPECT_EQ(Find("Me")->getVisible(), c.me) << c.allegiance;
        EXPECT_EQ(Find("Friend")->getVisible(), c.friendly) << c.allegiance;
        EXPECT_FALSE(Find("Any")->getVisible()) << "without a filter visibility is left alone";
    }
}

TEST_F(BindingTest, EscapeRunsOnlyTheFirstCancelButtonsClick) {
    Open(PanelXml({}, WidgetXml("Button", "Button", "0 0 10 10", "First",
                                {{"QKVSpecial", "Cancel"}, {"OnClick", "pause"}}) +
                          WidgetXml("Button", "Button", "0 10 10 10", "Second",
                                    {{"QKVSpecial", "Cancel"}, {"OnClick", "deactivate"}})));
    // The screen manager's key handling hands Escape to the top layout while
    // no custom screen is open.
    const auto keys = [] { TheScreens.HandleKeys(TheMap.keyState.data(), 0.0f, {0, 0}); };
    // Run once without the key, so that the command seen later can only come from Escape.
    keys();
    EXPECT_TRUE(services.commands.empty()) << "no Escape this frame";
    TheMap.keyState[VK_ESCAPE] = 0x4;
    keys();
    // The map is global and outlives this test, so the key must not stay down for the ones that
    // follow.
    TheMap.keyState[VK_ESCAPE] = 0;
    // Both buttons are marked as Cancel; "deactivate" is missing because the search ends at the
    // first.
    EXPECT_EQ(services.commands, (Texts{"pause"}));
}
