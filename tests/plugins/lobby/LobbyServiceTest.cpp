/*
 * Runs LobbyService against a real Prosody server on the loopback address, with one LobbyPeer for
 * each user. Tests call the service and then wait for the event that reports the outcome, on the
 * acting peer or on the other one. The fixture's tests share one server, and with it the accounts
 * made so far, so each test brings its own user names. The TLS test starts a separate server with
 * a self-signed certificate.
 */
#include "LobbyPeer.h"
#include "ProsodyServer.h"
#include "vux_lobby.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LobbyServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ProsodyServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a machine where Prosody cannot
        // start reports skips, not failures.
        if (!server->Failure().empty())
            GTEST_SKIP() << server->Failure();
    }

    // Connects, makes the account and logs on.
    static bool LogOn(LobbyPeer& peer, const std::string& name) {
        return MakeAccountAndLogOn(peer, server->Host(), name);
    }

    static std::unique_ptr<ProsodyServer> server;
};

std::unique_ptr<ProsodyServer> LobbyServer::server;

TEST_F(LobbyServer, AccountsLogonLobbyUsersAndChat) {
    LobbyPeer anna, bert;
    ASSERT_TRUE(LogOn(anna, "anna"));
    // Bert goes through the steps of LogOn one at a time, to meet a refusal before each success.
    // He connects only once: the connection has to stay usable after a taken name, differing
    // passwords and a wrong logon.
    bert.service.Connect(server->Host());
    ASSERT_TRUE(AwaitEvent(bert, kLobbyConnected, 0));
    bert.service.CreateAccount("anna", "other", "other");
    EXPECT_TRUE(AwaitEvent(bert, kLobbyAccountMade, kLobbyNameTaken));
    bert.service.CreateAccount("bert", "one", "two");
    EXPECT_TRUE(AwaitEvent(bert, kLobbyAccountMade, kLobbyPasswordsDiffer));
    bert.service.CreateAccount("bert", "bert-pw", "bert-pw");
    ASSERT_TRUE(AwaitEvent(bert, kLobbyAccountMade, 0));
    bert.service.Logon("bert", "wrong", "VuxKT");
    EXPECT_TRUE(AwaitEvent(bert, kLobbyLoggedOn, kLobbyWrongLogon));
    bert.service.Logon("bert", "bert-pw", "VuxKT");
    ASSERT_TRUE(AwaitEvent(bert, kLobbyLoggedOn, 0));

    // Works in both directions: anna sees bert arrive, and bert is told of anna, who was there
    // before him.
    EXPECT_TRUE(AwaitEvent(anna, kLobbyUserHere, 0, "bert"));
    EXPECT_TRUE(AwaitEvent(bert, kLobbyUserHere, 0, "anna"));
    // The \x01 is stripped on the way and the sender's name put in front, giving "anna: hello
    // all".
    EXPECT_TRUE(anna.service.SendLobbyLine("hello\x01 all"));
    EXPECT_TRUE(AwaitEvent(bert, kLobbyChatLine, 0, "anna: hello all"));
    bert.service.Logoff();
    EXPECT_TRUE(AwaitEvent(anna, kLobbyUserLeft, 0, "bert"));
    // After a logoff the refusal is the return value itself; there is no event to wait for.
    EXPECT_FALSE(bert.service.SendLobbyLine("gone"));
}

TEST_F(LobbyServer, PasswordRoomListedEnteredAndLaunchedByItsOwner) {
    LobbyPeer hana, gus;
    ASSERT_TRUE(LogOn(hana, "hana"));
    ASSERT_TRUE(LogOn(gus, "gus"));
    hana.service.CreateRoom("Fort Henry", 4, "pw");
    ASSERT_TRUE(AwaitEvent(hana, kLobbyRoomMade, 0));
    gus.service.RefreshRooms();
    // The listing carries name, address and the size given to CreateRoom, separated by semicolons.
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomListed, 0, "Fort Henry;127.0.0.1;4"));

    // An empty password and a wrong one are reported with different statuses, so a caller can tell
    // when to ask for one.
    gus.service.EnterRoom("Fort Henry", "");
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomEntered, kLobbyNeedsPassword));
    gus.service.EnterRoom("Fort Henry", "bad");
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomEntered, kLobbyWrongPassword));
    gus.service.EnterRoom("Fort Henry", "pw");
    ASSERT_TRUE(AwaitEvent(gus, kLobbyRoomEntered, 0));
    EXPECT_TRUE(AwaitEvent(hana, kLobbyRoomUserJoined, 0, "gus"));

    EXPECT_TRUE(gus.service.SendRoomLine("ready"));
    EXPECT_TRUE(AwaitEvent(hana, kLobbyRoomLine, 0, "gus: ready"));
    EXPECT_FALSE(gus.service.LaunchGame()) << "only the room's owner launches";
    EXPECT_TRUE(hana.service.LaunchGame());
    EXPECT_TRUE(AwaitEvent(gus, kLobbyLaunched, 0));
    // Launching also changes how hana appears in the lobby: the same user event arrives again with
    // an in-game status.
    EXPECT_TRUE(AwaitEvent(gus, kLobbyUserHere, kLobbyUserInGame, "hana"));

    EXPECT_TRUE(gus.service.LeaveRoom());
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomLeft, 0));
    EXPECT_TRUE(AwaitEvent(hana, kLobbyRoomUserLeft, 0, "gus"));
    // Without this, the wait after the second EnterRoom would find the first entry's event and
    // return before gus is back in the room.
    gus.events.clear();
    gus.service.EnterRoom("Fort Henry", "pw");
    ASSERT_TRUE(AwaitEvent(gus, kLobbyRoomEntered, 0));
    EXPECT_TRUE(hana.service.DestroyRoom());
    EXPECT_TRUE(AwaitEvent(hana, kLobbyRoomClosed, 0));
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomClosed, 0));
    gus.service.RefreshRooms();
    // Gus had this room listed by his earlier refresh; the new one reports its disappearance by
    // name.
    EXPECT_TRUE(AwaitEvent(gus, kLobbyRoomGone, 0, "Fort Henry"));
}

TEST_F(LobbyServer, RefusedRooms) {
    LobbyPeer olga, pia;
    ASSERT_TRUE(LogOn(olga, "olga"));
    ASSERT_TRUE(LogOn(pia, "pia"));
    // The owner occupies a place, so a room of size 1 is full from the start.
    olga.service.CreateRoom("Tiny", 1, "");
    ASSERT_TRUE(AwaitEvent(olga, kLobbyRoomMade, 0));
    pia.service.EnterRoom("Tiny", "");
    EXPECT_TRUE(AwaitEvent(pia, kLobbyRoomEntered, kLobbyRoomFull));
    // Pia's entry was refused, so she is in no room and gets the answer about the taken name, not
    // the one olga gets below.
    pia.service.CreateRoom("Tiny", 4, "");
    EXPECT_TRUE(AwaitEvent(pia, kLobbyRoomMade, kLobbyRoomExists));
    pia.service.EnterRoom("Nowhere", "");
    EXPECT_TRUE(AwaitEvent(pia, kLobbyRoomEntered, kLobbyNoSuchRoom));
    // A semicolon separates the fields of event texts, so a name containing one would shift the
    // fields after it.
    pia.service.CreateRoom("a;b", 4, "");
    EXPECT_TRUE(AwaitEvent(pia, kLobbyRoomMade, kLobbyRoomBadName));
    olga.service.CreateRoom("Second", 2, "");
    EXPECT_TRUE(AwaitEvent(olga, kLobbyRoomMade, kLobbyAlreadyInRoom));
}

TEST(LobbyTls, AServerWhoseCertificateNobodyVouchesForIsRefused) {
    ProsodyServer server(true);
    if (!server.Failure().empty())
        GTEST_SKIP() << server.Failure();
    LobbyPeer peer;
    peer.service.Connect(server.Host());
    EXPECT_TRUE(AwaitEvent(peer, kLobbyConnected, kLobbyNotConnected));
    // Looks only at what has been delivered by the time the refusal arrives: no success may have
    // come before it.
    EXPECT_FALSE(peer.Has(kLobbyConnected, 0, ""));
}

} // namespace
