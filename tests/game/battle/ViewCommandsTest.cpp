// The battle view's commands: mode switches, pause, zoom and field of view,
// speed, quick selection, the player's command queue and the path of every
// other command to the screens or the current unit.
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "tests/game/battle/ViewFixture.h"
#include "tests/support/LogCount.h"

#include <functional>

namespace {

using namespace unittest;

// Builds commands with Cmd, sends them through Handle to TheUnitList.HandleUserCommand and checks
// what changed. A command the battle view answers itself shows in the mode variables, the options,
// the selection or the unit list's own queue; one it passes on shows in screen.offered, mapped or
// App.commandQueue. Several tests go on from the state their earlier steps left, so the order of
// calls inside a test matters. MpSession, DebugLevel, TreeDisplayMode and held keys are put back
// by the fixture's TearDown.
class ViewCommandsTest : public ViewFixture {};

TEST_F(ViewCommandsTest, SwitchesStepThroughTheirModes) {
    struct Case {
        const char* command;
        int32_t debugLevel;
        int32_t* mode;
        int32_t start;
        std::vector<int32_t> after;
    };
    // With the debug level at 0 the HUD leaves out modes 3 and 0: from 0 it goes 2, 1, 2 and from
    // 3 it goes to 1. Level 1 steps through all four.
    const Case cases[] = {
        {"toggletrees", 0, &TreeDisplayMode, 0, {1, 2, 3, 0}},
        {"togglehud", 1, &TheMap.hudMode, 0, {1, 2, 3, 0}},
        {"togglehud", 0, &TheMap.hudMode, 0, {2, 1, 2}},
        {"togglehud", 0, &TheMap.hudMode, 3, {1, 2}},
        {"camfollow", 0, &App.followUnit, 0, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        DebugLevel = c.debugLevel;
        *c.mode = c.start;
        // The start mode is set once per case, so each expected value is reached from the one
        // before it.
        for (int32_t expected : c.after) {
            EXPECT_TRUE(Handle(Cmd(c.command)));
            EXPECT_EQ(*c.mode, expected) << c.command << " with DbgLvl " << c.debugLevel;
        }
    }
    App.followUnit = 0;
    // The variable tells only whether following is on: followUnit runs 1, 2, 0 while the published
    // numbers are 1, 1, 0.
    std::vector<int32_t> published;
    for (int i = 0; i < 3; ++i) {
        Handle(Cmd("camfollow"));
        published.push_back(store.GetNumber("#followmode"));
    }
    EXPECT_EQ(published, (std::vector<int32_t>{1, 1, 0}));
    Handle(Cmd("toggleflags"));
    EXPECT_TRUE(UnitDisplay.flagsOn);
    Handle(Cmd("toggleflags"));
    EXPECT_FALSE(UnitDisplay.flagsOn);
}

TEST_F(ViewCommandsTest, PauseTwiceRestoresTheWeatherText) {
    store.SetTextByIndex(kVarWeather, "Light Rain");
    Handle(Cmd("pause"));
    EXPECT_TRUE(App.paused);
    // The pause puts another text into the weather variable, so the old one has to be kept
    // somewhere until the second command.
    EXPECT_NE(store.GetTextByIndex(kVarWeather), "Light Rain");
    Handle(Cmd("pause"));
    EXPECT_FALSE(App.paused);
    EXPECT_EQ(store.GetTextByIndex(kVarWeather), "Light Rain");
}

// The pause command is the pause key: a closed pausing window leaves its
// pause standing; any other resume ends it.
TEST_F(ViewCommandsTest, ThePauseCommandsPauseOutlastsClosedWindows) {
    Handle(Cmd("pause"));
    App.EndWindowPause(false);
    EXPECT_TRUE(App.paused);
    Handle(Cmd("pause"));
    App.EndWindowPause(false);
    EXPECT_FALSE(App.paused);

    Handle(Cmd("pause"));
    App.SetPaused(false);
    App.EndWindowPause(false);
    EXPECT_FALSE(App.paused) << "any resume ends the key's pause";
}

TEST_F(ViewCommandsTest, ZoomCyclesAndFieldOfViewStaysWithinAProjection) {
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        Handle(Cmd("zoom"));
        seen.push_back(camera.fieldOfView);
    }
    // 1.0471976 is 60 degrees in radians, so the third zoom returns to a wide view after the two
    // narrow ones.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.1f, 1.0471976f}));
    Handle(Cmd("setfov", 90));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 90 * 0.01745329f);
    // An angle of 0 or less, or of 180 degrees and more, gives no usable perspective, so each of
    // these is ignored and the 90 degrees set above, about 1.5708 radians, stay.
    for (int32_t degrees : {0, -5, 180, 100000}) {
        Handle(Cmd("setfov", degrees));
        EXPECT_FLOAT_EQ(camera.fieldOfView, 90 * 0.01745329f) << degrees;
    }
}

TEST_F(ViewCommandsTest, SpeedRisesToSixDropsToOneAndIsFixedInMultiplayer) {
    // Eight steps are more than the top needs, which shows that the surplus ones stop at 6.
    for (int i = 0; i < 8; ++i)
        Handle(Cmd("speedup"));
    EXPECT_EQ(OptionValue("timewarp"), 6);
    // One step down goes from 6 straight to 1, not to 5.
    Handle(Cmd("speeddown"));
    EXPECT_EQ(OptionValue("timewarp"), 1);
    MpSession = &session;
    Handle(Cmd("speedup"));
    EXPECT_EQ(OptionValue("timewarp"), 1);
}

TEST_F(ViewCommandsTest, QuickSelectStoresWithCtrlAndSelectsFriendsOrSeenEnemies) {
    TheUnitList.SelectUnit(*Named("B2R2"));
    // With Ctrl held, quicksel stores the current unit in the slot. The key has to be released
    // before the later calls, or they would store again instead of recalling.
    Press(VK_LCONTROL);
    Handle(Cmd("quicksel", 3));
    TheUnitList.SelectUnit(*Enemy());
    Handle(Cmd("quicksel", 4));
    plat::TrackKey(VK_LCONTROL, false, true);
    EXPECT_EQ(App.unitHotkeys[3], Named("B2R2")->m_id);

    // Another unit is selected first, so that only the recall can bring B2R2 back.
    TheUnitList.SelectUnit(*Named("B1R1"));
    Handle(Cmd("quicksel", 3));
    EXPECT_EQ(Current(), Named("B2R2"));
    Enemy()->m_seen = false;
    Handle(Cmd("quicksel", 4));
    EXPECT_EQ(Current(), Named("B2R2")) << "an unseen enemy is not selected";
    Enemy()->m_seen = true;
    Handle(Cmd("quicksel", 4));
    EXPECT_EQ(Current(), Enemy());
    // None of these slots was stored in this test, and -1 is no index at all. The command still
    // counts as handled and leaves the selection alone.
    for (int32_t slot : {-1, 10, 7}) {
        EXPECT_TRUE(Handle(Cmd("quicksel", slot)));
        EXPECT_EQ(Current(), Enemy()) << slot;
    }
}

TEST_F(ViewCommandsTest, CommandQueueTakesFormFirstRemovesAnEqualRecordAndFlushes) {
    GameCommand advance = Cmd("advance");
    GameCommand form = Cmd("form", 2);
    GameCommand halt = Cmd("stop");
    // The form order is sent second but ends up at the front; the other two keep their order of
    // arrival.
    for (GameCommand* c : {&advance, &form, &halt}) {
        c->flags |= CommandFlagAddToQueue;
        EXPECT_TRUE(Handle(*c));
    }
    std::vector<std::string> names;
    for (const GameCommand& c : TheUnitList.commQueue)
        names.emplace_back(CommandName(c.code));
    EXPECT_EQ(names, (std::vector<std::string>{"form", "advance", "stop"}));
    // The stored record has lost the add flag. The removal below carries a different flag and must
    // still find it.
    EXPECT_EQ(TheUnitList.commQueue.front().flags, 0u);

    // Same code but argument 3 instead of 2, so nothing matches and all three records stay.
    GameCommand other = Cmd("form", 3);
    other.flags = CommandFlagRemoveFromQueue;
    Handle(other);
    EXPECT_EQ(TheUnitList.commQueue.size(), 3u) << "no equal record";
    form.flags = CommandFlagRemoveFromQueue;
    Handle(form);
    EXPECT_EQ(TheUnitList.commQueue.size(), 2u);
    EXPECT_EQ(CommandName(TheUnitList.commQueue.front().code), "advance");
    Handle(Cmd("flushcommqueue"));
    EXPECT_TRUE(TheUnitList.commQueue.empty());
    EXPECT_TRUE(screen.offered.empty());
}

// Only an order that nothing runs leaves a log line.
TEST_F(ViewCommandsTest, OtherCommandsGoToTheScreensTheMapOrTheCommandedUnit) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        uint32_t flags;
        bool handled;
        size_t offered;
        size_t queued;
        size_t mapped;
        bool logged;
    };
    // A true result does not mean that the order ran: an enemy or a friend outside the player's
    // command gives true and a log line, while a paused order kept for later gives false and none.
    const Case cases[] = {
        {"a point to pick", [] {}, CommandFlagNeedsPoint, true, 0, 0, 1, false},
        {"a commanded unit", [] {}, 0, true, 1, 0, 0, false},
        {"paused", [] { App.paused = true; }, 0, false, 1, 1, 0, false},
        {"paused, the screen takes it",
         [this] {
             App.paused = true;
             screen.takes = true;
         },
         0, false, 1, 0, 0, false},
        {"paused in multiplayer",
         [this] {
             App.paused = true;
             MpSession = &session;
         },
         0, false, 1, 0, 0, true},
        {"no current unit", [] { TheUnitList.currentUnitId = -1; }, 0, false, 1, 0, 0, true},
        {"a friend the player may not command", [] { TheUnitList.SelectUnit(*Named("CORPS")); }, 0,
         true, 1, 0, 0, true},
        {"an enemy", [] { TheUnitList.SelectUnit(*Enemy()); }, 0, true, 1, 0, 0, true},
    };
    const std::string unrun = "Commands: nothing runs advance";
    for (const Case& c : cases) {
        // Some cases change or drop the selection, so it is set anew before each arrange.
        TheUnitList.SelectUnit(*Named("B1R1"));
        c.arrange();
        GameCommand order = Cmd("advance");
        order.flags = c.flags;
        // The log may hold lines from earlier cases, so the check looks at the growth over this
        // one call.
        const int logged = logcount::CountIn(LogText(), unrun);
        EXPECT_EQ(Handle(order), c.handled) << c.what;
        EXPECT_EQ(screen.offered.size(), c.offered) << c.what;
        EXPECT_EQ(App.commandQueue.Records().size(), c.queued) << c.what;
        EXPECT_EQ(mapped.size(), c.mapped) << c.what;
        EXPECT_EQ(logcount::CountIn(LogText(), unrun), logged + (c.logged ? 1 : 0)) << c.what;
        App.paused = false;
        MpSession = nullptr;
        // Assigning a fresh value keeps the object's address, so the pointer given to SetConsumers
        // stays valid.
        screen = ScreenDouble{};
        mapped.clear();
        // The paused case leaves a record waiting; unless the queue is emptied, the next case
        // would count 1 instead of 0.
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
}

TEST_F(ViewCommandsTest, EnemyWidgetCommandsWithASecondTextReachTheScreensOnlyFromMenus) {
    TheUnitList.SelectUnit(*Enemy());
    GameCommand order = Cmd("advance");
    // The second text is what holds this order back: in the table above, the same order without it
    // is offered to the screens even with an enemy selected.
    SetCommandText(order.text2, "B1R1");
    EXPECT_TRUE(Handle(order));
    EXPECT_TRUE(screen.offered.empty());
    screen.inputMode = MenuScreenInputMode;
    Handle(order);
    EXPECT_EQ(screen.offered.size(), 1u);
    EXPECT_TRUE(TheUnitList.HandleUserCommand(order, false)) << "checked by the caller";
    EXPECT_EQ(screen.offered.size(), 2u);
}

TEST_F(ViewCommandsTest, WithoutABattleMapEverythingGoesToTheScreens) {
    // Without cells there is no battle map. The command is passed on although the view knows it,
    // and it counts as handled although the screen double does not take it.
    TheMap.cells.clear();
    EXPECT_TRUE(Handle(Cmd("toggletrees")));
    EXPECT_EQ(TreeDisplayMode, 0);
    EXPECT_EQ(OfferedNames(), (std::vector<std::string>{"toggletrees"}));
}

TEST_F(ViewCommandsTest, TheGuiServicesHandOnToTheBattleView) {
    ActiveGuiServices().HandleUserCommand(Cmd("toggletrees"));
    EXPECT_EQ(TreeDisplayMode, 1);
}

} // namespace
