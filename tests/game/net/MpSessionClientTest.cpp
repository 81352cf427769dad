/*
 * Runs this process mainly as a multiplayer client and checks what it makes of the records that a
 * hand-written host sends. JoinedClientTest finishes the handshake first, so its tests begin with
 * a two-player session, send records, and then look at TheMpSession and the recorded screens.
 * Records are received while Pump runs, so an expectation about one needs a Pump or Settle before
 * it. The other tests cover connections that fail, the test mode driven by screen variables, and
 * the player lookups, for which the process opens a hosting session instead.
 */
#include "MpSessionFixture.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/net/MpPlayerList.h"
#include "game/units/UnitServices.h"

#include <utility>

namespace {

using MpClientTest = MpSessionFixture;

// Takes the key before the percentage, the reverse of MpPlayer's constructor, so that a caller may
// leave the percentage at 100.
MpPlayer Entry(const std::string& name, const OobKey& key, int32_t percentage = 100) {
    return MpPlayer(name, percentage, key);
}

// HostForClient brings the session as far as its join request; SetUp then answers with a server
// record and pumps until the session counts itself as joined. From there on the host is player 0
// and this process is player 1.
class JoinedClientTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        host = &HostForClient("Cleo");
        const NetPacket request = host->Take(eActJoin)[0];
        // Byte 0 of a packet is the record id, so the serialized body starts one byte in.
        BitStream in(request.data.data() + 1, request.data.size() - 1);
        MpPlayer join;
        ASSERT_TRUE(MpSerializePlayer(in, join, true));
        EXPECT_EQ(join.name, "Cleo");
        EXPECT_EQ(join.version, MpVersionText);
        ServerInit("Hana", SystemAddress{0x0100007F, 4321});
        ASSERT_TRUE(Pump([&] { return TheMpSession->joined; }));
    }

    // The record describes two peers at once: name and percentage are the host's, but the address
    // is the client's own as the host sees it, and the client takes it over as local.address. The
    // 120 differs from the default 100, so a test can tell that the value really came from the
    // record.
    void ServerInit(const std::string& name, const SystemAddress& yourAddress) {
        MpPlayer record = Entry(name, OobKey(), 120);
        record.address = yourAddress;
        BitStream body;
        MpSerializePlayer(body, record, false);
        host->Send(eActServInit, body);
    }

    void SendList(std::vector<MpPlayer> players) {
        // The first field repeats the record id inside the body. A list whose inner id differs is
        // dropped, as one of the malformed cases below shows.
        MpPlayerListRecord record{eActPlyrList, 1, "Demo", std::move(players)};
        BitStream body;
        MpSerializePlayerList(record, false, body);
        host->Send(eActPlyrList, body);
    }

    void SendVariable(const std::string& name, const std::string& value) {
        MpCourierRecord record{eActVar, 0, 0, 0, 0, 0, 0, name, value};
        BitStream body;
        MpSerializeCourier(false, body, record);
        host->Send(eActVar, body, 0);
    }

    // Sends a chat line and waits for it: everything sent before is handled.
    void Settle(const std::string& marker) {
        BitStream body;
        body.WriteText(marker, marker.size() + 1);
        host->Send(eActChat, body, 3);
        // Logged looks through the whole chat list, so each marker must be new within its test; a
        // repeated one would end the wait before the new line arrives.
        ASSERT_TRUE(Pump([&] { return screens->Logged(marker); }));
    }

    // Points into the fixture's owned list, which keeps the peer alive even after a test clears
    // peers.
    ScriptedPeer* host = nullptr;
};

TEST_F(JoinedClientTest, TheServerRecordIsTakenOnce) {
    const MpNetSession& session = *TheMpSession;
    ASSERT_EQ(session.players.size(), 2u);
    EXPECT_EQ(session.players[0].name, "Hana");
    EXPECT_EQ(session.players[0].percentage, 120);
    EXPECT_EQ(session.players[1].name, "Cleo");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((session.local.address), (SystemAddress{0x0100007F, 4321}));
    EXPECT_TRUE(screens->Logged("<SYSTEM> Server is Hana"));

    // A second server record with another name and address must neither rename player 0 nor add a
    // player. Settle is needed because a record that is ignored leaves nothing else to wait for.
    ServerInit("Impostor", SystemAddress{0x0200007F, 1});
    Settle("after the second");
    EXPECT_EQ(session.players[0].name, "Hana");
    EXPECT_EQ(session.players.size(), 2u);
}

TEST_F(JoinedClientTest, TheHostsListReplacesOursAndNotesOutsideItChangeNothing) {
    const SystemAddress mine = TheMpSession->local.address;
    MpPlayer own = Entry("Cleo", OobKey());
    own.address = mine;
    // The role name is swapped only while the list is received, because handling the list is what
    // fills "introstr" from it. It is put back right after the Pump, since it is a global that
    // outlives the test.
    const std::string role = std::exchange(NetRoleName, "NetClnt");
    SendList({Entry("Hana", OobKey()), Entry("Ann", OobKey()), own});
    ASSERT_TRUE(Pump([&] { return TheMpSession->players.size() == 3; }));
    NetRoleName = role;
    // The client was player 1 after the handshake. The new list puts its own entry third, so its
    // index has to move to 2.
    EXPECT_EQ(TheMpSession->local.playerIndex, 2u);
    EXPECT_TRUE(screens->Logged("<MULTI> Player List Received."));
    EXPECT_EQ(screens->values["introstr"], "NetClnt") << "the officers from the exchange folder";

    const OobKey brigade{{1, 1, 1, 1, 0, 0}, 0};
    // With three players the valid indices are 0 to 2. The note for 1 takes effect, 3 is one past
    // the end, and -1 must not be used as an index either.
    host->Send(eActOffChange, NoteBody({eActOffChange, 1, brigade, "", 0, 0, 0}));
    host->Send(eActOffChange, NoteBody({eActOffChange, 3, brigade, "", 0, 0, 0}));
    host->Send(eActOffChange, NoteBody({eActOffChange, -1, brigade, "", 0, 0, 0}));
    // The same range check for the other notes that carry a player index: dropping player 9 must
    // remove nobody, and player 7's loaded map must be passed over.
    host->Send(eActDropped, NoteBody({eActDropped, 9, OobKey(), "", 0, 0, 0}), 0);
    host->Send(eActMapLoaded, NoteBody({eActMapLoaded, 7, OobKey(), "", 1, 2, 0}), 0);
    Settle("notes handled");
    EXPECT_TRUE(OobKey::Equals(TheMpSession->players[1].key, brigade));
    EXPECT_TRUE(OobKey::IsEmpty(TheMpSession->players[2].key));
    EXPECT_EQ(TheMpSession->players.size(), 3u);

    // Raw packets, each starting with its record id. The list cases repeat that id as the second
    // byte, except the one that tests the inner id. The error case has two bytes where its
    // four-byte counter belongs.
    const std::vector<std::vector<uint8_t>> bad = {
        {eActPlyrList, eActPlyrList, 0, 0},                               // cut short
        {eActPlyrList, 99, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},           // wrong inner id
        {eActPlyrList, eActPlyrList, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}, // no host entry
        {eActError, 0, 0},
        {eActStartGame, eActStartGame, 0, 0, 0, 7},
    };
    for (const auto& bytes : bad)
        host->SendRaw(bytes);
    Settle("bad ones handled");
    EXPECT_EQ(TheMpSession->players.size(), 3u);
    // Also proves that the cut-short error record was dropped, since a complete one would be shown
    // as a message.
    EXPECT_TRUE(screens->shown.empty());
}

// Covers both the name and the value of a variable. Names that steer the screens, the connection
// or the player are refused, as is one starting with "#"; a value may not contain a line break and
// may hold at most 1024 characters, so 1024 passes and 1025 does not.
TEST_F(JoinedClientTest, TheHostSetsOnlyPlainDisplayVariables) {
    const struct {
        const char* name;
        std::string value;
        bool set;
    } cases[] = {
        {"$scenname", "Ridge at dawn", true},
        {"$mainscreen", "quit", false},
        {"$multiscreen", "quit", false},
        {"$param1", "x", false},
        {"$LobbyPassword", "x", false},
        {"$serverip", "10.0.0.1", false},
        {"$gameport", "1", false},
        {"$plyrname", "x", false},
        {"#count", "1", false},
        {"$note", "two\nlines", false},
        {"$long", std::string(1025, 'a'), false},
        {"$fits", std::string(1024, 'a'), true},
    };
    for (const auto& c : cases)
        SendVariable(c.name, c.value);
    Settle("variables handled");
    // Presence in the map is compared with the expected flag, so a refused variable must be absent
    // altogether, not just empty.
    for (const auto& c : cases)
        EXPECT_EQ(screens->variables.count(c.name) == 1, c.set) << c.name;
}

TEST_F(JoinedClientTest, AnErrorLineIsShownAndTheHostsLossEndsTheSession) {
    BitStream body;
    // An error record has a four-byte counter in front of its text, unlike a chat line, which
    // starts with the text.
    body.Write(uint32_t{4});
    body.WriteText("<Hana> Kicking Cleo.", 100);
    host->Send(eActError, body);
    ASSERT_TRUE(Pump([&] { return !screens->shown.empty(); }));
    EXPECT_EQ(screens->shown[0], "<Hana> Kicking Cleo.");

    host->peer.Shutdown(0);
    // The peer has been shut down, so it is taken out of the list that Pump and TearDown walk.
    peers.clear();
    ASSERT_TRUE(Pump([&] { return !screens->queued.empty(); }));
    // Losing the host does not end the session on the spot: the client queues the command that
    // leads to the leaving.
    EXPECT_EQ(screens->queued[0], "multifree");
    EXPECT_TRUE(screens->Logged("<MULTI> host has ended the game."));
}

// The host leaves at once when the random checks disagree; the client names
// the same player and turn from the frames it holds.
TEST_F(JoinedClientTest, AHostLostOverARandomCheckMismatchIsNamedWithItsTurn) {
    TheMpSession->inBattle = true;
    TheMpSession->lockstep.Begin({OobKey{{1, 1, 0, 0, 0, 0}, 0}, OobKey{{2, 1, 0, 0, 0, 0}, 0}},
                                 {true, true}, 1);
    // The client passes 5 here, while the host's frame below carries a random check of 6; that
    // difference is what the client has to find once the host is gone.
    TheMpSession->lockstep.SendFrame(5, 30);
    MpFrame hostFrame, empty;
    hostFrame.frameNumber = MpFrameLead;
    hostFrame.randomCheck = 6;
    BitStream body;
    MpSerializeFrame(false, body, hostFrame);
    // Starts at 1 because the host's frame already fills the first place: an update body holds
    // MpHistoryFrames frames, and the rest are padded with empty ones.
    for (size_t i = 1; i < MpHistoryFrames; ++i)
        MpSerializeFrame(false, body, empty);
    host->Send(eActUpdate, body, 4);
    // The frames must be handled before the host shuts down, since the client can compare only
    // what it already holds.
    Settle("frames in");

    host->peer.Shutdown(0);
    peers.clear();
    ASSERT_TRUE(Pump([&] { return !screens->queued.empty(); }));
    EXPECT_EQ(screens->added, (std::vector<std::string>{"Out of Rand Sync 3: Cleo"}));
    EXPECT_EQ(screens->queued[0], "multifree");
}

// MpSetOfficer takes the map-key form of an officer. A text it does not accept returns false and
// shows a message; a usable one returns true and sends a request to the host, carrying the key and
// the client's own index, 1.
TEST_F(JoinedClientTest, AnOfficerRequestGoesToTheHost) {
    const OobKey corps{{2, 1, 0, 0, 0, 0}, 0};
    EXPECT_FALSE(MpSetOfficer("\x03\x02"));
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00043}"});
    EXPECT_TRUE(MpSetOfficer(OobKey::ToMapKey(corps)));
    ASSERT_TRUE(Pump([&] { return host->Has(eActSetOff); }));
    const MpPlayerNote note = ReadNote(host->Take(eActSetOff)[0]);
    EXPECT_TRUE(OobKey::Equals(note.key, corps));
    EXPECT_EQ(note.playerIndex, 1);
}

// Opening and connecting are separate steps: MpOpenSessionWith returns true as soon as the session
// exists, and the refused password turns up later as a logged line, with the session not joined.
TEST_F(MpClientTest, AWrongPasswordOrNoHostLeavesTheSessionOpenSayingSo) {
    ScriptedPeer host;
    // Lives on the stack, so it must leave peers before the test returns; TearDown would otherwise
    // reach a destroyed object.
    peers.push_back(&host);
    host.peer.SetIncomingPassword("another");
    host.peer.SetMaximumIncomingConnections(1);
    ASSERT_TRUE(host.peer.Startup(1, 0, "127.0.0.1"));
    MpSessionSetup setup;
    setup.host = false;
    setup.name = "Cleo";
    setup.serverAddress = "127.0.0.1";
    // Started with port 0, the host gets a free port from the system, so the number can be read
    // only after Startup.
    setup.port = host.peer.Port();
    setup.password = TestPassword;
    setup.bindAddress = "127.0.0.1";
    ASSERT_TRUE(MpOpenSessionWith(setup));
    ASSERT_TRUE(Pump([&] { return screens->Logged("ID_INVALID_PASSWORD"); }));
    EXPECT_FALSE(TheMpSession->joined);
    EXPECT_FALSE(host.Has(NetNewIncomingConnection));
    host.peer.Shutdown(0);
    peers.clear();
}

TEST_F(MpClientTest, ADirectConnectionToNobodyFailsWithTheSessionOpen) {
    // Starting a peer and shutting it down again yields a port number that was free a moment ago
    // and has no listener now.
    NetPeer vacated;
    ASSERT_TRUE(vacated.Startup(1, 0, "127.0.0.1"));
    const uint16_t port = vacated.Port();
    vacated.Shutdown(0);
    MpSessionSetup setup;
    setup.host = false;
    setup.name = "Cleo";
    setup.serverAddress = "127.0.0.1";
    setup.port = port;
    setup.password = TestPassword;
    setup.bindAddress = "127.0.0.1";
    ASSERT_TRUE(MpOpenSessionWith(setup));
    // Shortens the wait so that the failure is reported within the limited number of rounds that
    // Pump makes.
    TheMpSession->peer.SetTimeoutTime(200);
    ASSERT_TRUE(Pump([&] { return screens->Logged("<MULTI> Could not connect to Server."); }));
    EXPECT_NE(TheMpSession, nullptr);

    // A text that is no address is noticed while opening, so the line is there without a Pump. The
    // call still returns true and replaces the earlier session.
    setup.serverAddress = "not an address";
    ASSERT_TRUE(MpOpenSessionWith(setup));
    EXPECT_TRUE(screens->Logged("Connection Error."));
}

// The test mode ("-TESTMP" with the host's address).
class TestModeTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        TestMpServer = "127.0.0.1";
        TestMpName = "TESTMP42";
    }
    void TearDown() override {
        // These globals outlive the test; left set, they would put the following tests into test
        // mode as well.
        TestMpServer.clear();
        TestMpName.clear();
        MpSessionFixture::TearDown();
    }
};

// The test mode overrides the screens: the name becomes TESTMP42 instead of Cleo, and the handicap
// of 60 is ignored in favour of 100. Network trouble is simulated only for the client, so the
// hosting setup must show zeros.
TEST_F(TestModeTest, AClientJoinsAsTheTestPlayerOverAPoorNetworkAndItsLeavingEndsTheProgram) {
    screens->variables = {{"$plyrname", "Cleo"},
                          {"$plyrhandicap", "60"},
                          {"$serverip", "127.0.0.1"},
                          {"$mainscreen", "main menu"}};
    // Selects the role that MpSetupFromScreens reads: 1 gives a hosting setup, and the 0 set
    // further down a joining one.
    screens->numbers["#biamserv"] = 1;
    const MpSessionSetup hosting = MpSetupFromScreens();
    EXPECT_EQ(hosting.name, "TESTMP42");
    EXPECT_EQ(hosting.percentage, 100);
    EXPECT_EQ(hosting.simulatedLoss, 0);
    EXPECT_EQ(hosting.simulatedMinPingMs + hosting.simulatedPingVarianceMs, 0);

    ScriptedPeer host;
    peers.push_back(&host);
    // This session is opened by a command from screen variables, not with TestPassword, so the
    // host has to expect the password the game itself uses.
    host.peer.SetIncomingPassword(MpConnectionPassword());
    host.peer.SetMaximumIncomingConnections(1);
    ASSERT_TRUE(host.peer.Startup(1, 0, "127.0.0.1"));
    screens->variables["$gameport"] = std::to_string(host.peer.Port());
    screens->numbers["#biamserv"] = 0;
    const MpSessionSetup joining = MpSetupFromScreens();
    EXPECT_EQ(joining.simulatedLoss, 0.02);
    EXPECT_EQ(joining.simulatedMinPingMs, 5);
    EXPECT_EQ(joining.simulatedPingVarianceMs, 100);

    GameCommand command = FreshGameCommand();
    command.code = 114; // twice: replacing a session does not end the program
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_TRUE(screens->queued.empty());
    ASSERT_TRUE(Pump([&] { return host.Has(eActJoin); }));
    const NetPacket request = host.Take(eActJoin)[0];
    BitStream in(request.data.data() + 1, request.data.size() - 1);
    MpPlayer join;
    ASSERT_TRUE(MpSerializePlayer(in, join, true));
    EXPECT_EQ(join.name, "TESTMP42");
    EXPECT_EQ(join.percentage, 100);

    // Outside test mode "$mainscreen" names where to go; here leaving must queue "exit" instead of
    // "main menu".
    command.code = 116; // "multifree" back to the main screen
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(TheMpSession, nullptr);
    EXPECT_EQ(screens->queued, std::vector<std::string>{"exit"});
    host.peer.Shutdown(0);
    peers.clear();
}

// The lookups that units make, through the unit services while a session exists.
TEST_F(MpClientTest, UnitsAskThePlayerListWhoCommandsThem) {
    OpenHost();
    const OobKey army{{1, 0, 0, 0, 0, 0}, 0}, corps{{1, 1, 0, 0, 0, 0}, 0},
        brigade{{1, 1, 1, 1, 0, 0}, 0};
    const OobKey regiment{{1, 1, 1, 1, 2, 0}, 0}, otherDivision{{1, 1, 2, 0, 0, 0}, 0};
    auto& players = TheMpSession->players;
    // Player 0 is the local one, so everything under this corps is his unless a player with a
    // closer key takes it.
    players[0].key = corps;
    players[0].percentage = 90;
    players.push_back(Entry("Ann", brigade, 150));
    players.push_back(Entry("", army, 60)); // left the game
    // The closest commander above a unit decides. The regiment 1,1,1,1,2 lies under both the corps
    // and Ann's brigade and gets her 150; the division 1,1,2 lies only under the corps and gets
    // 90; the army's holder has no name, so the default 100 applies.
    EXPECT_EQ(MpGetPlayerPercent(regiment), 150);
    EXPECT_EQ(MpGetPlayerPercent(otherDivision), 90);
    EXPECT_EQ(MpGetPlayerPercent(army), 100);
    EXPECT_TRUE(MpFindPlayerByKey(brigade));
    EXPECT_FALSE(MpFindPlayerByKey(army));
    EXPECT_FALSE(MpIsLocalCommand(regiment));
    EXPECT_FALSE(MpIsLocalCommand(brigade));
    EXPECT_TRUE(MpIsLocalCommand(otherDivision));

    // The nameless army entry does not count, so the local corps is the highest rank on its side.
    EXPECT_TRUE(MpCheckHighestRank(*TheMpSession));
    EXPECT_EQ(screens->numbers["#highestrank"], 1);
    players.push_back(Entry("Bea", army));
    EXPECT_FALSE(MpCheckHighestRank(*TheMpSession));
    // Level 0 of a key is the side. Once Bea's army belongs to side 2 it no longer outranks the
    // local corps on side 1.
    players.back().key.levels[0] = 2;
    EXPECT_TRUE(MpCheckHighestRank(*TheMpSession));

    MpSetPlayerVariables();
    EXPECT_EQ(screens->numbers["#player1side"], 1);
    EXPECT_EQ(screens->variables["$player2name"], " (Ann)");
    // The nameless entry at index 2 is skipped without leaving a gap: Bea, at index 3, is
    // published as player 3, and player 4 reads 0.
    EXPECT_EQ(screens->numbers["#player3side"], 2);
    EXPECT_EQ(screens->numbers["#player4side"], 0);

    MpLeaveSession(false);
    EXPECT_EQ(MpGetPlayerPercent(regiment), 100);
}

} // namespace
