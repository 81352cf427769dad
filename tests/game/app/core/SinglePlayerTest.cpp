// What the application answers while no multiplayer session exists: messages
// are shown in single player only, only a session's host ends a scenario for
// all, and outside a battle the screen interpreter ends the program on "exit"
// and what it declines, which nothing else runs, is logged.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/VariableStore.h"
#include "tests/game/app/core/AppFixture.h"

TEST_F(AppTest, MessagesShowInSinglePlayerOnlyAndOnlyTheHostEndsForAll) {
    VariableStore store;
    App.variables = &store;
    ShowMessageSinglePlayer("#{IDS_NOWHERE} alone");
    ShowMessageSinglePlayer(nullptr);
    std::string shown;
    EXPECT_EQ(store.GetText("$msgtxt", shown), "#{IDS_NOWHERE} alone") << "kept untranslated";
    EXPECT_NE(LogText().find("alone"), std::string::npos);
    EXPECT_FALSE(MpCanEndForAll());

    MultiplayerSession session;
    MpSession = &session;
    ShowMessageSinglePlayer("in a session");
    EXPECT_EQ(store.GetText("$msgtxt", shown), "#{IDS_NOWHERE} alone");
    EXPECT_FALSE(MpCanEndForAll()) << "no local player";
    MultiplayerPlayer player;
    session.localPlayer = &player;
    EXPECT_FALSE(MpCanEndForAll()) << "a client";
    player.host = true;
    EXPECT_TRUE(MpCanEndForAll());
    MpSession = nullptr;
    App.variables = nullptr;
}

TEST_F(AppTest, OutsideABattleExitEndsTheMainLoopAndOtherCommandsAreLogged) {
    InstallGuiServices(nullptr);
    VariableStore store;
    App.variables = &store;
    const auto give = [](const char* text) {
        GameCommand command = FreshGameCommand();
        ASSERT_TRUE(ParseCommand(command, text, -1, -1));
        ActiveGuiServices().HandleUserCommand(command);
    };
    give("pause");
    EXPECT_FALSE(App.quitRequested);
    EXPECT_NE(LogText().find("Commands: nothing runs pause"), std::string::npos);
    give("exit");
    EXPECT_TRUE(App.quitRequested);
    App.quitRequested = false;
    give("deactivate");
    EXPECT_TRUE(App.quitRequested);
    App.variables = nullptr;
}
