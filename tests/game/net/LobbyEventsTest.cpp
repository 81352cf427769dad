// The lobby's handling of events, room data and commands with a client whose
// library is not loaded: nothing reaches a library, so these show what the
// handler makes of odd and refused input on its own.
#include "LobbyFixture.h"

#include "game/net/MpNetSession.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"

namespace {

// Tests feed LobbyOnEvent an event code, a status and a text, or run a command, and then read the
// outcome from the recorded screens and the fields of TheLobby. This fixture starts each test with
// an open client and named screens, so a screen name found in the queue tells which variable the
// handler followed. The tests on the plain LobbyFixture start with no client instead. Closing the
// client is left to the base fixture's TearDown.
class LobbyEvents : public LobbyFixture {
protected:
    void SetUp() override {
        // The base part comes first because it creates the recorder that screens points to.
        LobbyFixture::SetUp();
        TheLobby = new LobbyClient();
        screens->variables["$lobbyname"] = "gina";
        screens->variables["$multiscreen"] = "multi-screen";
        screens->variables["$lobbyscreen"] = "lobby-screen";
        screens->variables["$param1"] = "room-screen";
    }
};

TEST_F(LobbyEvents, ListsFillFromEventsAndLoseControlCharacters) {
    // For event 105 the status decides the entry: 0 lists the plain name, 3 adds "(in game)" and 7
    // lists nobody. Event 115 then takes anna out, which leaves bert and dave.
    LobbyOnEvent(105, 0, "anna");
    LobbyOnEvent(105, 3, "bert");
    LobbyOnEvent(105, 7, "carl");
    // The literal is split because a hex escape takes in every hex digit after it: joined up, \x7F
    // and e would be read as the single value 7FE.
    LobbyOnEvent(105, 0,
                 "da\x01v\x7F"
                 "e");
    LobbyOnEvent(115, 0, "anna");
    EXPECT_EQ(screens->Texts("&listlobbyusers"),
              (std::vector<std::string>{"bert(in game)", "dave"}));

    // Four rooms are announced and one stays: the tmpref name and the empty name are never listed,
    // and event 112 removes Fort again.
    LobbyOnEvent(111, 0, "Keep;10.0.0.5;4");
    LobbyOnEvent(111, 0, "tmpref123;10.0.0.6;2");
    LobbyOnEvent(111, 0, ";10.0.0.7;2");
    LobbyOnEvent(111, 0, "Fort;10.0.0.8;2");
    LobbyOnEvent(112, 0, "Fort");
    EXPECT_EQ(screens->Texts("&listlobbyrooms"), std::vector<std::string>{"Keep"});
    EXPECT_EQ(TheLobby->rooms.size(), 1u);

    // The line end is cut from a chat line, and event 122 puts its private mark in front. The same
    // event 103 with status 503 shows a message and adds no line.
    LobbyOnEvent(103, 0, "anna: hi\r\n");
    LobbyOnEvent(122, 0, "bert: psst");
    LobbyOnEvent(103, 503, "lost");
    EXPECT_EQ(screens->Texts("&formatlobbychat"),
              (std::vector<std::string>{"anna: hi", "-PRIVATE-bert: psst"}));
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00014}"});
    // An unknown event and a null text must pass without effect, so the count of messages stays at
    // the one shown above.
    LobbyOnEvent(999, 0, "odd");
    LobbyOnEvent(999, 5, nullptr);
    LobbyOnEvent(113, 0, nullptr);
    EXPECT_EQ(screens->shown.size(), 1u);
    EXPECT_TRUE(screens->Texts("&listroomusers").empty());
}

TEST_F(LobbyEvents, FailedRequestsClearTheRoomFirstAndShowTheirMessage) {
    struct Case {
        int event, status;
        bool keepsRoom;
        const char* message; // empty: none
    };
    // Failures of 106 and 108 clear the room even when the status has no message, as 106/999
    // shows. The exception is 108/1002, which asks for a password and still needs the room's name.
    const Case cases[] = {
        {106, 800, false, "#{IDS_MP_MSG_00025}"},
        {106, 999, false, ""},
        {108, 1000, false, "#{IDS_LBY_GONE}"},
        {108, 1003, false, "#{IDS_LBY_PASS}"},
        {108, 1002, true, ""},
        {109, 1101, true, "#{IDS_MP_MSG_00032}"},
        {107, 505, true, "#{IDS_MP_MSG_00027}"},
        {116, 506, true, "#{IDS_MP_MSG_00010}"},
        {101, 701, true, "#{IDS_MP_MSG_00011}"},
        {104, 603, true, "#{IDS_MP_MSG_00006}"},
    };
    for (const Case& c : cases) {
        // Room and host are set again for each case because the handler may have cleared them in
        // the one before. Only event 106 also takes away the host role.
        TheLobby->room = "Keep";
        TheLobby->host = true;
        screens->shown.clear();
        LobbyOnEvent(c.event, c.status, "");
        EXPECT_EQ(TheLobby->room, c.keepsRoom ? "Keep" : "") << c.event << "/" << c.status;
        EXPECT_EQ(TheLobby->host, c.event != 106) << c.event << "/" << c.status;
        EXPECT_EQ(screens->shown,
                  *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.event << "/" << c.status;
    }
    // This list is not cleared between the cases, so it proves that 108/1002 alone opened a
    // screen.
    EXPECT_EQ(screens->openedDefines, std::vector<std::string>{"PasswordScreen"});

    // Turning the password down leaves the room the library never entered.
    LobbyOnEvent(108, 1002, "");
    EXPECT_TRUE(LobbyRunCommand(111, FreshGameCommand(), ""));
    EXPECT_EQ(TheLobby->room, "");
}

TEST_F(LobbyEvents, RoomsMadeAndLeft) {
    // The event carries no room name; the handler takes it from the room the client has already
    // noted.
    TheLobby->room = "Keep";
    LobbyOnEvent(106, 0, "");
    EXPECT_TRUE(TheLobby->host);
    EXPECT_EQ(screens->Texts("&listroomusers"), std::vector<std::string>{"gina"});
    EXPECT_EQ(screens->queued, std::vector<std::string>{"room-screen"});
    LobbyOnEvent(113, 0, "otto");
    LobbyOnEvent(110, 0, "otto: hi");
    LobbyOnEvent(114, 0, "gina");
    EXPECT_EQ(screens->Texts("&listroomusers"), std::vector<std::string>{"otto"});
    // The entry is added by hand so that leaving can be seen to remove the room from the list too.
    TheLobby->rooms["Keep"] = "Keep;10.0.0.5;4";
    LobbyOnEvent(107, 0, "");
    EXPECT_FALSE(TheLobby->host);
    EXPECT_EQ(TheLobby->room, "");
    EXPECT_TRUE(TheLobby->rooms.empty());
    EXPECT_TRUE(screens->Texts("&listroomusers").empty());
    EXPECT_TRUE(screens->Texts("&formatroomchat").empty());

    // The refresh's own room is never shown and lists nobody.
    TheLobby->room = "tmpref42";
    LobbyOnEvent(106, 0, "");
    LobbyOnEvent(113, 0, "otto");
    EXPECT_TRUE(screens->Texts("&listroomusers").empty());
    // The one queued screen is still that of Keep; the refresh's room added none.
    EXPECT_EQ(screens->queued.size(), 1u);
}

TEST_F(LobbyEvents, LaunchTakesOnlyAUsableHostAddress) {
    // With the count held, the time a member's launch takes can be compared exactly: 1000 ticks
    // for a member, 0 for the host and for a refused address.
    plat::HoldTickCount(5000);
    struct Case {
        const char* description;
        bool host;
        const char* serverIp; // null: refused
    };
    // A usable address is a full dotted address or a host name. Refused are a part above 255, an
    // address of three numbers, a leading hyphen, a space, a slash and a description with no
    // address field.
    const Case cases[] = {
        {"Keep;10.0.0.5;4", false, "10.0.0.5"},
        {"Keep;game-host.example.org;4", false, "game-host.example.org"},
        {"Keep;10.0.0.5;4", true, "10.0.0.5"},
        {"Keep;10.0.0.256;4", false, nullptr},
        {"Keep;10.0.0;4", false, nullptr},
        {"Keep;-bad.host;4", false, nullptr},
        {"Keep;a host;4", false, nullptr},
        {"Keep;host/../x;4", false, nullptr},
        {"Keep", false, nullptr},
    };
    for (const Case& c : cases) {
        screens->variables.erase("$serverip");
        // The 7 is a marker: a member's launch overwrites it with 0, while the host's and a
        // refused one leave it as it is.
        screens->numbers["#biamserv"] = 7;
        screens->queued.clear();
        screens->shown.clear();
        TheLobby->room = "Keep";
        TheLobby->host = c.host;
        TheLobby->rooms["Keep"] = c.description;
        const DWORD before = GetTickCount();
        LobbyOnEvent(116, 0, "");
        // The host also gets "$serverip" from this event, but only a member is sent on to the
        // multiplayer screen by it.
        const bool member = c.serverIp && !c.host;
        EXPECT_EQ(screens->variables["$serverip"], c.serverIp ? c.serverIp : "") << c.description;
        EXPECT_EQ(screens->shown.size(), c.serverIp ? 0u : 1u) << c.description;
        EXPECT_EQ(screens->numbers["#biamserv"], member ? 0 : 7) << c.description;
        EXPECT_EQ(screens->queued,
                  member ? std::vector<std::string>{"multi-screen"} : std::vector<std::string>{})
            << c.description;
        EXPECT_EQ(GetTickCount() - before, member ? 1000u : 0u) << c.description;
    }
    // The cases use EXPECT, so a failing one still reaches this release and the held clock does
    // not leak into later tests.
    plat::ReleaseTickCount();
}

TEST_F(LobbyEvents, RoomDataSetsAWellFormedPortAndLeavesOnAnotherVersion) {
    struct Case {
        const char* data;
        const char* port; // "$gameport" afterwards
        bool leaves;
    };
    // A port must be all digits and lie in range, so 0, 70000 and 65a change nothing, and the
    // keyword must match in case. A SetVers with no value counts as another version, while data
    // with no keyword is ignored.
    const Case cases[] = {
        {"Keep;SetPort;6500", "6500", false},
        {"Keep;SetPort;0", "", false},
        {"Keep;SetPort;70000", "", false},
        {"Keep;SetPort;65a", "", false},
        {"Keep;setport;6500", "", false},
        {"Keep;SetVers;1.0106", "", false},
        {"Keep;SetVers;1.0105", "", true},
        {"Keep;SetVers", "", true},
        {"Keep", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // The port is removed before each case, so an empty string afterwards means that the data
        // set none.
        screens->variables.erase("$gameport");
        screens->shown.clear();
        LobbyOnEvent(127, 0, c.data);
        EXPECT_EQ(screens->variables["$gameport"], c.port) << c.data;
        EXPECT_EQ(screens->shown, c.leaves ? std::vector<std::string>{"#{IDS_MP_MSG_00035}"}
                                           : std::vector<std::string>{})
            << c.data;
    }
}

TEST_F(LobbyEvents, NothingChangesInABattleOrWithoutALobby) {
    App.battleRunning = true;
    LobbyOnEvent(105, 0, "anna");
    // Outside a battle a failing event 100 closes the lobby, so the client still being there shows
    // that the event was ignored.
    LobbyOnEvent(100, 503, "");
    LobbyOnEvent(127, 0, "Keep;SetPort;6500");
    EXPECT_NE(TheLobby, nullptr);
    // The flag is cleared first, so that from here on the missing client alone is what stops the
    // events.
    App.battleRunning = false;
    LobbyShutdown(false);
    LobbyOnEvent(105, 0, "anna");
    LobbyOnEvent(101, 0, "");
    EXPECT_TRUE(screens->items.empty());
    EXPECT_TRUE(screens->shown.empty());
    EXPECT_TRUE(screens->queued.empty());
    EXPECT_EQ(screens->variables["$gameport"], "");
}

TEST_F(LobbyEvents, AFailedConnectionClosesTheLobbyWithoutChangingTheScreen) {
    // The number starts at 1 so that its reset to 0 can be seen.
    screens->numbers["#lobbyloaded"] = 1;
    LobbyOnEvent(100, 12, "");
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00048}"});
    EXPECT_EQ(screens->numbers["#lobbyloaded"], 0);
    EXPECT_TRUE(screens->queued.empty());
}

TEST_F(LobbyEvents, LeavingASessionReturnsToTheLobbyWhileItIsOpen) {
    screens->variables["$mainscreen"] = "main-screen";
    // With a client open, leaving goes to "$lobbyscreen" and not to "$mainscreen".
    // LobbyReturnFromGame then runs that screen at once instead of queueing it.
    MpLeaveSession(true);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"lobby-screen"});
    EXPECT_EQ(screens->numbers["#lobbylogged"], 1);
    EXPECT_TRUE(LobbyReturnFromGame(true));
    EXPECT_EQ(screens->ranNow, std::vector<std::string>{"lobby-screen"});
    screens->queued.clear();
    // Command 105 closes the client, after which the same call to leave a session falls back to
    // the main screen.
    EXPECT_TRUE(LobbyRunCommand(105, FreshGameCommand(), ""));
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"main-screen"});
    screens->queued.clear();
    MpLeaveSession(true);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"main-screen"});
    EXPECT_FALSE(LobbyReturnFromGame(true));
}

// Commands on a closed lobby do nothing but are still the lobby's; the chat
// codes belong to the interpreter.
TEST_F(LobbyFixture, CommandsWithoutALobbyDoNothing) {
    const GameCommand command = FreshGameCommand();
    // The result tells whether the code belongs to the lobby, not whether anything was done.
    for (int32_t code : {110, 111, 112, 113, 187, 193})
        EXPECT_TRUE(LobbyRunCommand(code, command, "Keep")) << code;
    for (int32_t code : {108, 109, 114, 192})
        EXPECT_FALSE(LobbyRunCommand(code, command, "Keep")) << code;
    EXPECT_FALSE(LobbySendLobbyLine("hi"));
    EXPECT_FALSE(LobbySendRoomLine("hi"));
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_TRUE(screens->items.empty());
    // The main screen is named here to show that 105 does not go there when no lobby was open to
    // close.
    screens->variables["$mainscreen"] = "main-screen";
    EXPECT_TRUE(LobbyRunCommand(105, command, ""));
    EXPECT_TRUE(screens->queued.empty());
}

TEST_F(LobbyFixture, AMissingLibraryShowsItsMessageAndLeavesNoClient) {
    TempDir empty;
    LobbySdkFolder = empty.path();
    const GameCommand command = FreshGameCommand();
    // The second attempt shows that a failed load leaves nothing behind: it starts afresh and
    // reports the same message again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(LobbyRunCommand(106, command, ""));
        EXPECT_EQ(TheLobby, nullptr);
    }
    EXPECT_EQ(screens->shown,
              (std::vector<std::string>{"#{IDS_MP_MSG_00001}", "#{IDS_MP_MSG_00001}"}));
}

} // namespace

namespace {

// The library reports the failed connection from inside its own delivery; the
// client it closes there is freed only after the delivery returns.
TEST_F(LobbyFixture, AFailedConnectionWithTheLibraryClosesTheLobby) {
    screens->variables["$lobbyserverhost"] = "localhost:1";
    ASSERT_TRUE(LobbyRunCommand(106, FreshGameCommand(), ""));
    // The command returns with the client still open; the failure arrives later, through the
    // pumped events.
    ASSERT_NE(TheLobby, nullptr);
    EXPECT_TRUE(TheLobby->sdk.Loaded());
    // The limit on rounds keeps the test from hanging if the failure is never reported.
    for (int round = 0; round < 100000 && TheLobby; ++round)
        LobbyPumpEvents();
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00048}"});
    EXPECT_TRUE(screens->queued.empty());
}

} // namespace
