// The lobby's game side against the built library and a chat server of its
// own on loopback; the other player is a second client of the library's code.
#include "LobbyFixture.h"
#include "LobbyPeer.h"
#include "LobbyPump.h"
#include "ProsodyServer.h"
#include "vux_lobby.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// One chat server serves the whole suite, while each test gets its own recorder and its own second
// player. Tests act through game commands on one side and the peer's service on the other, then
// pump both until the expected result shows up. Because the server is shared, each test uses
// player names of its own. Results that a command produces by itself are checked without pumping.
class LobbyServerGame : public LobbyFixture {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ProsodyServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        LobbyFixture::SetUp();
        // A skip in SetUp keeps the test body from running, so without a server the tests are
        // skipped, not failed.
        if (!server->Failure().empty())
            GTEST_SKIP() << server->Failure();
        auto& v = screens->variables;
        v["$lobbyserverhost"] = server->Host();
        v["$lobbyscreen"] = "lobby-screen";
        v["$multiscreen"] = "multi-screen";
        v["$mainscreen"] = "main-screen";
        v["$param1"] = "room-screen";
    }

    // Lets the game's library and the other client deliver until the
    // condition holds, for at most ten seconds.
    bool Pump(const std::function<bool()>& done) { return PumpLobby(other, done); }

    bool Listed(const std::string& list, const std::string& text) {
        const std::vector<std::string> texts = screens->Texts(list);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // This searches everything queued since the last clear, so tests clear the queue before a step
    // whose screen they want to see.
    bool Queued(const std::string& text) const {
        return std::find(screens->queued.begin(), screens->queued.end(), text) !=
               screens->queued.end();
    }

    bool OtherGets(int event, int status, const std::string& text = "") {
        return Pump([&] { return other.Has(event, status, text); });
    }

    // The other player: an account of its own, logged on.
    bool OtherLogsOn(const std::string& name) {
        return MakeAccountAndLogOn(other, server->Host(), name);
    }

    // The game makes its account (the first name taken already) and logs on.
    void GameLogsOn(const std::string& taken, const std::string& name) {
        auto& v = screens->variables;
        v["$lobbyname"] = taken;
        v["$lobbypass"] = kPassword;
        v["$lobbypasscheck"] = kPassword;
        // The first attempt creates the client and is refused because the name is taken. The
        // client stays open, and the second attempt uses it with the free name.
        ASSERT_TRUE(LobbyRunCommand(107, FreshGameCommand(), ""));
        ASSERT_NE(TheLobby, nullptr);
        // Any message ends this wait, which works because the recorder starts the test with none.
        ASSERT_TRUE(Pump([&] { return !screens->shown.empty(); }));
        EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00003}"});
        EXPECT_EQ(screens->numbers["#lobbyloaded"], 1);
        v["$lobbyname"] = name;
        ASSERT_TRUE(LobbyRunCommand(107, FreshGameCommand(), ""));
        ASSERT_TRUE(Pump([&] { return screens->numbers["#lobbylogged"] == 1; }));
        // The earlier refusal is still in the list, so only the last message is compared.
        EXPECT_EQ(screens->shown.back(), "#{IDS_MP_MSG_00002}");
        EXPECT_EQ(screens->queued, std::vector<std::string>{"lobby-screen"});
        screens->queued.clear();
    }

    static std::unique_ptr<ProsodyServer> server;
    LobbyPeer other;
};

std::unique_ptr<ProsodyServer> LobbyServerGame::server;

TEST_F(LobbyServerGame, LogonChatPasswordRoomLaunchAndLeave) {
    TempDir logs;
    // The log is opened before the logon, so that the steps that handle the password are covered
    // by the check at the end.
    OpenGameLog(logs.path() + "/game.log");
    ASSERT_TRUE(OtherLogsOn("otto"));
    GameLogsOn("otto", "gina");
    EXPECT_TRUE(Pump([&] { return Listed("&listlobbyusers", "otto"); }));

    EXPECT_TRUE(LobbySendLobbyLine("hello"));
    EXPECT_TRUE(OtherGets(kLobbyChatLine, 0, "gina: hello"));
    other.service.SendLobbyLine("hi gina");
    EXPECT_TRUE(Pump([&] { return Listed("&formatlobbychat", "otto: hi gina"); }));

    // The refresh's own room is made and destroyed again, never listed.
    other.service.CreateRoom("Keep", 4, "pw");
    // Keep must exist before the game refreshes, or the refresh would have no room to list.
    ASSERT_TRUE(OtherGets(kLobbyRoomMade, 0));
    EXPECT_TRUE(LobbyRunCommand(193, FreshGameCommand(), ""));
    // The temporary room is already noted when the command returns; the wait below ends once Keep
    // is listed and that room is gone again.
    EXPECT_TRUE(LobbyIsTempRoom(TheLobby->room));
    ASSERT_TRUE(Pump([&] { return Listed("&listlobbyrooms", "Keep") && TheLobby->room.empty(); }));
    EXPECT_EQ(screens->Texts("&listlobbyrooms"), std::vector<std::string>{"Keep"});
    EXPECT_EQ(TheLobby->rooms["Keep"], "Keep;127.0.0.1;4");

    // Keep has a password, so entering without one opens the password screen and keeps the room's
    // name for the second try.
    EXPECT_TRUE(LobbyRunCommand(110, FreshGameCommand(), "Keep"));
    ASSERT_TRUE(Pump([&] { return !screens->openedDefines.empty(); }));
    EXPECT_EQ(TheLobby->room, "Keep");
    EXPECT_EQ(screens->variables["$lobbyroomname"], "Keep");
    screens->variables["$lobbyroompass"] = "pw";
    GameCommand enter = FreshGameCommand();
    SetCommandText(enter.text, "room-screen-after");
    EXPECT_TRUE(LobbyRunCommand(187, enter, ""));
    // The command's own text is queued at once, before the server has confirmed the entry, which
    // the next line waits for.
    EXPECT_TRUE(Queued("room-screen-after"));
    ASSERT_TRUE(OtherGets(kLobbyRoomUserJoined, 0, "gina"));

    EXPECT_TRUE(LobbySendRoomLine("ready"));
    EXPECT_TRUE(OtherGets(kLobbyRoomLine, 0, "gina: ready"));
    other.service.SendRoomLine("go");
    // The misspelt keyword is sent first on purpose: if it were accepted, the wait below could end
    // with 7000 in place of 6500.
    other.service.SendRoomData("Keep", "setport;7000");
    other.service.SendRoomData("Keep", "SetPort;6500");
    EXPECT_TRUE(Pump([&] { return Listed("&formatroomchat", "otto: go"); }));
    EXPECT_TRUE(Pump([&] { return !screens->variables["$gameport"].empty(); }));
    EXPECT_EQ(screens->variables["$gameport"], "6500");

    // The owner's launch starts the member; the member's own is not a launch.
    plat::HoldTickCount(1000);
    other.service.LaunchGame();
    // Pump measures its ten seconds on the steady clock, so the held tick count does not stop its
    // time limit.
    EXPECT_TRUE(Pump([&] { return Queued("multi-screen"); }));
    plat::ReleaseTickCount();
    EXPECT_EQ(screens->variables["$serverip"], "127.0.0.1");
    EXPECT_EQ(screens->numbers["#biamserv"], 0);
    screens->queued.clear();
    // The command is accepted as the lobby's but has no effect for a member: no screen is queued
    // and "#biamserv" does not become 2, as it does for a room's owner.
    EXPECT_TRUE(LobbyRunCommand(113, FreshGameCommand(), ""));
    EXPECT_TRUE(screens->queued.empty());
    EXPECT_EQ(screens->numbers["#biamserv"], 0);

    // Another version leaves the room.
    other.service.SendRoomData("Keep", "SetVers;0.9");
    // The room is left without any command from the player, and the peer sees gina go.
    EXPECT_TRUE(Pump([&] { return TheLobby->room.empty(); }));
    EXPECT_EQ(screens->shown.back(), "#{IDS_MP_MSG_00035}");
    EXPECT_TRUE(OtherGets(kLobbyRoomUserLeft, 0, "gina"));

    EXPECT_TRUE(LobbyRunCommand(105, FreshGameCommand(), ""));
    EXPECT_EQ(TheLobby, nullptr);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"main-screen"});
    // Pumping goes on although the game's client is closed, since the peer still has to receive
    // the departure.
    EXPECT_TRUE(OtherGets(kLobbyUserLeft, 0, "gina"));

    std::ifstream in(logs.path() + "/game.log");
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    // The password was used for two logon attempts, and no copy of it may appear in the log.
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

TEST_F(LobbyServerGame, TheRoomOwnerLaunchesAndComesBack) {
    ASSERT_TRUE(OtherLogsOn("olga"));
    GameLogsOn("olga", "hans");
    auto& v = screens->variables;
    v["$lobbyroomname"] = "Hill";
    v["$lobbyroomsize"] = "3";
    // An empty password makes an open room, so the peer can enter below with an empty one.
    v["$lobbyroompass"] = "";
    EXPECT_TRUE(LobbyRunCommand(112, FreshGameCommand(), ""));
    ASSERT_TRUE(Pump([&] { return Queued("room-screen"); }));
    EXPECT_TRUE(TheLobby->host);
    EXPECT_EQ(screens->Texts("&listroomusers"), std::vector<std::string>{"hans"});
    // A second request while already in a room is accepted but leaves the player in Hill.
    EXPECT_TRUE(LobbyRunCommand(112, FreshGameCommand(), ""));
    EXPECT_EQ(TheLobby->room, "Hill");

    // The peer learns of the room by its own refresh; the size 3 set above comes back as the last
    // field of the description.
    other.service.RefreshRooms();
    ASSERT_TRUE(OtherGets(kLobbyRoomListed, 0, "Hill;127.0.0.1;3"));
    other.service.EnterRoom("Hill", "");
    ASSERT_TRUE(OtherGets(kLobbyRoomEntered, 0));
    EXPECT_TRUE(Pump([&] { return Listed("&listroomusers", "olga"); }));

    screens->queued.clear();
    // The owner's side is set at once, with "#biamserv" at 2 and the screen queued; only the
    // peer's notice needs pumping.
    EXPECT_TRUE(LobbyRunCommand(113, FreshGameCommand(), ""));
    EXPECT_EQ(screens->numbers["#biamserv"], 2);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"multi-screen"});
    EXPECT_TRUE(OtherGets(kLobbyLaunched, 0));

    // The client stayed open during the launch, so the return finds the lobby still logged on.
    EXPECT_TRUE(LobbyReturnFromGame(true));
    EXPECT_EQ(screens->ranNow, std::vector<std::string>{"lobby-screen"});
    EXPECT_EQ(screens->numbers["#lobbylogged"], 1);

    EXPECT_TRUE(LobbyRunCommand(111, FreshGameCommand(), ""));
    // The room and the host role are given up when the library reports the leaving, hence the wait
    // before host is checked.
    EXPECT_TRUE(Pump([&] { return TheLobby->room.empty(); }));
    EXPECT_FALSE(TheLobby->host);
}

} // namespace
