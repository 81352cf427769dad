/*
 * Runs this process as the host and lets scripted clients join, chat, claim officers, send courier
 * messages and leave. A test usually calls OpenHost, adds clients with JoinHost, sends a record
 * from one and pumps until another has received the result. The host is player 0 and clients
 * follow in the order they joined, so the first is 1 and the second 2. The last tests need few or
 * no clients: they cover kicking, a port in use, the screen commands, and the services that the
 * saved game and the units call.
 */
#include "MpSessionFixture.h"

#include "game/net/MpPlayerList.h"
#include "game/scenario/save/SavedGame.h"
#include "game/units/UnitServices.h"

namespace {

using MpHostTest = MpSessionFixture;

MpPlayerListRecord ReadList(const NetPacket& packet) {
    BitStream in(packet.data.data() + 1, packet.data.size() - 1);
    MpPlayerListRecord record;
    EXPECT_TRUE(MpSerializePlayerList(record, true, in));
    return record;
}

// The limit is one more than the length, so the text goes out whole.
BitStream TextBody(const std::string& text) {
    BitStream body;
    body.WriteText(text, text.size() + 1);
    return body;
}

TEST_F(MpHostTest, ClientsJoinAndEveryoneGetsTheList) {
    OpenHost();
    EXPECT_TRUE(screens->Logged("Networking initialized."));
    ScriptedPeer& ann = JoinHost("Ann");
    ScriptedPeer& ben = JoinHost("Ben");
    ASSERT_EQ(TheMpSession->players.size(), 3u);
    // The guid ties the third entry to Ben's connection, which shows that players are listed in
    // joining order.
    EXPECT_EQ(TheMpSession->players[2].guid, ben.peer.MyGuid());
    EXPECT_TRUE(screens->Logged("<SYSTEM> Ben joined the game."));

    const NetPacket init = ann.Take(eActServInit)[0];
    BitStream in(init.data.data() + 1, init.data.size() - 1);
    MpPlayer hostRecord;
    ASSERT_TRUE(MpSerializePlayer(in, hostRecord, true));
    EXPECT_EQ(hostRecord.name, "Hana");
    EXPECT_EQ(hostRecord.address, TheMpSession->players[1].address); // Ann as the host sees her

    // Lists are sent again as players join, so Ann's first one may still lack Ben. Only the latest
    // is checked, and Pump repeats until it holds all three.
    ASSERT_TRUE(Pump([&] { return ReadList(ann.Take(eActPlyrList).back()).players.size() == 3; }));
    EXPECT_EQ(ann.Take(eActPlyrList).back().data[1], eActPlyrList);
    const auto& rows = screens->items["&listplyrs"];
    ASSERT_EQ(rows.size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a prefix test; what
    // follows the backslash is left open.
    EXPECT_EQ(rows[0].second.rfind("Hana(100)<host>\\", 0), 0u);
    EXPECT_EQ(rows[2].first, "2");
}

// The host passes chat on to the other clients and not back to its sender. Team chat is relayed to
// Ben and Cid as well, although neither has a side; the side decides whether the host shows the
// line itself.
TEST_F(MpHostTest, ChatReachesEachOtherClientOnceAndTeamChatOnlyItsSide) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    ScriptedPeer& ben = JoinHost("Ben");
    ScriptedPeer& cid = JoinHost("Cid");
    ann.Send(eActChat, TextBody("Ann: hello"), 3);
    ASSERT_TRUE(Pump([&] { return ben.Has(eActChat) && cid.Has(eActChat); }));
    // Level 0 is the host's own side, which is compared when the team line arrives.
    App.playerKey.levels[0] = 2;
    ann.Send(eActTeamChat2, TextBody("Ann: side two"), 3);
    App.playerKey.levels[0] = 2;
    // The host has to handle the first team line before its side changes below, and a relayed copy
    // at both clients proves that it has.
    ASSERT_TRUE(Pump([&] { return ben.Has(eActTeamChat2) && cid.Has(eActTeamChat2); }));
    App.playerKey.levels[0] = 1;
    ann.Send(eActTeamChat2, TextBody("Ann: not for side one"), 3);
    ASSERT_TRUE(Pump([&] { return ben.Take(eActTeamChat2).size() == 2; }));

    EXPECT_EQ(ben.Take(eActChat).size(), 1u);
    EXPECT_EQ(cid.Take(eActChat).size(), 1u);
    EXPECT_EQ(ReadText(ben.Take(eActChat)[0], false), "Ann: hello");
    EXPECT_FALSE(ann.Has(eActChat));
    EXPECT_FALSE(ann.Has(eActTeamChat2));
    EXPECT_TRUE(screens->Logged("Ann: hello"));
    // The comparison covers the whole list, so the line received while the host was on side 1 must
    // not appear.
    EXPECT_EQ(screens->added, std::vector<std::string>{"Ann: side two"});
}

TEST_F(MpHostTest, OfficersAreGivenOnceAndTheSenderIsWhoAsks) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    ScriptedPeer& ben = JoinHost("Ben");
    const OobKey corps{{1, 2, 0, 0, 0, 0}, 0};
    // The officers on offer, in the order in which the host looks for a free one.
    screens->officers = {OobKey::ToMapKey(corps), OobKey::ToMapKey(OobKey{{1, 3, 0, 0, 0, 0}, 0})};

    // Ann claims the corps while naming Ben's index: the host goes by her connection.
    ann.Send(eActSetOff, NoteBody({eActSetOff, 2, corps, "", 0, 0, 0}));
    ASSERT_TRUE(Pump([&] { return ben.Has(eActOffChange); }));
    MpPlayerNote change = ReadNote(ben.Take(eActOffChange)[0]);
    // Ann wrote index 2 into her request, yet the change names 1, the index of her connection.
    EXPECT_EQ(change.playerIndex, 1);
    EXPECT_TRUE(OobKey::Equals(TheMpSession->players[1].key, corps));

    // Ben asks for the same officer and is told it is taken.
    ben.Send(eActSetOff, NoteBody({eActSetOff, 2, corps, "", 0, 0, 0}));
    ASSERT_TRUE(Pump([&] { return ben.Has(eActError); }));
    EXPECT_EQ(ReadText(ben.Take(eActError)[0], true), "<Hana> The officer is already recruited.");
    EXPECT_FALSE(ann.Has(eActError));

    // Ann again for her own officer: nothing is sent. Ben with no side gets the first free one.
    ann.Send(eActSetOff, NoteBody({eActSetOff, 1, corps, "", 0, 0, 0}));
    // An empty key asks for any officer. The first on offer, 1,2, is Ann's, so Ben gets 1,3, which
    // is why level 1 is expected to be 3.
    ben.Send(eActSetOff, NoteBody({eActSetOff, 2, OobKey(), "", 0, 0, 0}));
    // Each peer's connection delivers on its own: wait for both.
    ASSERT_TRUE(Pump([&] {
        return ann.Take(eActOffChange).size() == 2 && ben.Take(eActOffChange).size() == 2;
    }));
    change = ReadNote(ann.Take(eActOffChange)[1]);
    EXPECT_EQ(change.playerIndex, 2);
    EXPECT_EQ(change.key.levels[1], 3);
}

// The only officer belongs to the host, so nothing is free for a request without a side. The
// answer is still an officer change, with an empty key, and not an error.
TEST_F(MpHostTest, ANoSideRequestWithEveryOfficerTakenKeepsNone) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    const OobKey army{{2, 0, 0, 0, 0, 0}, 0};
    screens->officers = {OobKey::ToMapKey(army)};
    TheMpSession->players[0].key = army;
    ann.Send(eActSetOff, NoteBody({eActSetOff, 1, OobKey(), "", 0, 0, 0}));
    ASSERT_TRUE(Pump([&] { return ann.Has(eActOffChange); }));
    EXPECT_TRUE(OobKey::IsEmpty(ReadNote(ann.Take(eActOffChange)[0]).key));
}

TEST_F(MpHostTest, APlayerWhoLeavesIsDroppedFromEveryList) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    ScriptedPeer& ben = JoinHost("Ben");
    // Drops the lists from the joining phase, so that what is found below arrived later.
    ann.inbox.clear();
    ben.peer.Shutdown(0);
    // Ben has shut down and must not be serviced again; owned still keeps the object, so the
    // reference stays valid.
    peers.erase(std::find(peers.begin(), peers.end(), &ben));
    // The resend that Ben's join left pending may still bring a list of three
    // first: the list after the drop is the one that counts.
    ASSERT_TRUE(Pump([&] {
        // The order of the tests matters: back() may be called only once a list is known to be
        // there.
        return ann.Has(eActDropped) && ann.Has(eActPlyrList) &&
               ReadList(ann.Take(eActPlyrList).back()).players.size() == 2;
    }));
    EXPECT_TRUE(screens->Logged("<SYSTEM> Ben left the field."));
    EXPECT_EQ(ReadNote(ann.Take(eActDropped)[0]).playerIndex, 2);
    EXPECT_EQ(TheMpSession->players.size(), 2u);
}

TEST_F(MpHostTest, MessagesFromStrangersAndBadRecordsChangeNothing) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    // Each entry starts with a record id followed by a body that the host must refuse. None may
    // end the connection or alter the player list, because Ann's next chat line still has to come
    // through.
    const std::vector<std::vector<uint8_t>> bad = {
        {eActSetOff, 1, 2},                     // cut short
        {eActJoin},                             // a join without its record
        {eActCourMsg, 0, 1, 0, 0, 1},           // courier record cut short
        {eActMapLoaded, 1, 2, 3},               // note cut short
        {eActChat, 0xFF, 0xFF, 'x'},            // text count beyond the bytes
        {eActVar, 0, 2, 0, 1, '$', 0, 2, 0, 1}, // variables come from the host only
    };
    for (const auto& bytes : bad)
        ann.SendRaw(bytes);
    // A well-formed chat after them proves they were all handled.
    ann.Send(eActChat, TextBody("still here"), 5);
    ASSERT_TRUE(Pump([&] { return screens->Logged("still here"); }));
    EXPECT_EQ(TheMpSession->players.size(), 2u);
    EXPECT_EQ(TheMpSession->players[1].name, "Ann");
    EXPECT_TRUE(TheMpSession->couriers.empty());

    // A connected peer that never joined is not heard.
    ScriptedPeer stranger;
    // A local peer that connects with the right password but sends no join record. It is removed
    // again at the end of the test, before it goes out of scope.
    peers.push_back(&stranger);
    ASSERT_TRUE(stranger.peer.Startup(1, 0, "127.0.0.1"));
    stranger.peer.Connect("127.0.0.1", TheMpSession->peer.Port(), TestPassword);
    ASSERT_TRUE(Pump([&] { return stranger.Has(NetConnectionAccepted); }));
    stranger.Send(eActChat, TextBody("nobody"), 3);
    // Sent by a joined player after the stranger's line; once it is logged, the other is expected
    // to be missing.
    ann.Send(eActChat, TextBody("marker"), 3);
    ASSERT_TRUE(Pump([&] { return screens->Logged("marker"); }));
    EXPECT_FALSE(screens->Logged("nobody"));
    stranger.peer.Shutdown(0);
    peers.pop_back();
}

TEST_F(MpHostTest, ACourierMessageIsKeptOnceAndOnlyForItsSender) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    ScriptedPeer& ben = JoinHost("Ben");
    // Only the sender's index and the text vary. The number 7 stays the same, so the first two
    // messages count as the same courier.
    auto courier = [](uint32_t player, const char* text) {
        MpCourierRecord record{eActCourMsg, 1, 2, 3, 7, player, 0, text, "order"};
        BitStream body;
        MpSerializeCourier(false, body, record);
        return body;
    };
    ann.Send(eActCourMsg, courier(1, "first"), 2);
    ann.Send(eActCourMsg, courier(1, "second"), 2);
    // Comes over Ann's connection, index 1, but names index 2, so it must not be stored for Ben.
    ann.Send(eActCourMsg, courier(2, "posing as Ben"), 2);
    ASSERT_TRUE(Pump([&] { return ben.Take(eActCourMsg).size() == 2; }));
    ASSERT_EQ(TheMpSession->couriers.size(), 1u);
    // The stored key fits sender 1 and number 7 as 1 * 100000 + 7. The repeat reached Ben as well
    // but did not replace the first text.
    EXPECT_EQ(TheMpSession->couriers.at(100007).message, "first");
}

TEST_F(MpHostTest, KickingNobodyOrTheHostOnlySaysSo) {
    OpenHost();
    JoinHost("Ann");
    // An empty selection and the host's own row must each give the same notice, hence the count of
    // 2 below.
    for (const char* picked : {"", "Hana(100)<host>"}) {
        screens->variables["$listplyrs"] = picked;
        MpKick();
    }
    EXPECT_EQ(std::count_if(screens->items["&formatgamechat"].begin(),
                            screens->items["&formatgamechat"].end(),
                            [](const auto& item) {
                                return item.second == "<MULTI> No one selected to kick.";
                            }),
              2);
    // The row text is the name followed by the percentage in brackets. The small "a" shows that
    // the name is matched without regard to case.
    screens->variables["$listplyrs"] = "ann(100)";
    MpKick();
    EXPECT_TRUE(screens->Logged("Kicking Ann."));
}

// Another peer holds the port on the same address, so opening returns false. The session object
// still exists afterwards and the failure is only logged.
TEST_F(MpHostTest, APortAlreadyTakenLeavesTheSessionSayingSo) {
    NetPeer holder;
    ASSERT_TRUE(holder.Startup(1, 0, "127.0.0.1"));
    MpSessionSetup setup;
    setup.name = "Hana";
    setup.port = holder.Port();
    setup.bindAddress = "127.0.0.1";
    EXPECT_FALSE(MpOpenSessionWith(setup));
    ASSERT_NE(TheMpSession, nullptr);
    EXPECT_TRUE(screens->Logged("Networking failed to launch."));
}

// The return value says whether the command was consumed: true stops there, false passes it on to
// other interpreters, even when a message has been shown, as with 192.
TEST_F(MpHostTest, CommandsOfTheMultiplayerScreens) {
    GameCommand command = FreshGameCommand();
    command.code = 120; // "multihost" without a name
    EXPECT_TRUE(MpRunCommand("", "", command));
    // Without a player name the command counts as handled, but it only shows a message and opens
    // no session.
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00036}"});
    command.code = 121;
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(screens->shown.size(), 2u);
    EXPECT_EQ(TheMpSession, nullptr);
    command.code = 192; // "mapport" goes on to the other interpreters
    EXPECT_FALSE(MpRunCommand("", "", command));
    EXPECT_EQ(screens->shown.back(), "#{IDS_MP_MSG_00038}"); // no port to map
    command.code = 113;
    EXPECT_FALSE(MpRunCommand("", "", command));

    screens->variables = {
        {"$plyrname", "Hana"}, {"$plyrhandicap", "250"}, {"$multiscreen", "screen multi"}};
    // A leftover value that is neither 0 nor 1, so the check for 1 further down proves that the
    // host commands set it.
    screens->numbers["#biamserv"] = 7;
    command.code = 120;
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(screens->queued, std::vector<std::string>{"screen multi"});
    command.code = 114; // "multiload", twice: the second session replaces the first
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(MpRunCommand("", "", command));
        ASSERT_NE(TheMpSession, nullptr);
        // One player after each round shows that the second session starts with its own list
        // instead of adding to the first.
        EXPECT_EQ(TheMpSession->players.size(), 1u);
    }
    EXPECT_EQ(screens->numbers["#biamserv"], 1);
    EXPECT_TRUE(TheMpSession->local.host);
    // The handicap of 250 from the screen is not taken over; the player ends up with 100.
    EXPECT_EQ(TheMpSession->local.percentage, 100);
    command.code = 116;
    command.arg = 1;
    EXPECT_TRUE(MpRunCommand("", "", command));
    EXPECT_EQ(TheMpSession, nullptr);
}

TEST_F(MpHostTest, TheSavedGameAndTheUnitsAskTheSessionOnlyWhileItLasts) {
    OpenHost();
    std::string text = "2,1,1,0,0,0";
    OobKey own;
    OobKey::Parse(text, own);
    TheMpSession->players[0].key = own;
    OobKey asked;
    SavedGameServices.localPlayerKey(asked);
    EXPECT_TRUE(OobKey::Equals(asked, own));
    // A stale value for a second player who does not exist; publishing has to reset it to 0 as
    // well as fill in player 1.
    screens->numbers["#player2side"] = 9;
    UnitServices.publishPlayers();
    EXPECT_EQ(screens->numbers["#player1side"], 2);
    EXPECT_EQ(screens->numbers["#player2side"], 0);
    EXPECT_EQ(screens->variables["$player1name"], " (Hana)");

    MpLeaveSession(false);
    // Emptied first, because it still holds the key from the session and would otherwise hide
    // whether the service wrote to it.
    asked = OobKey();
    SavedGameServices.localPlayerKey(asked);
    EXPECT_TRUE(OobKey::IsEmpty(asked));
    // Cleared so that a single published number would be noticed: without a session the service
    // must write nothing, not even zeros.
    screens->numbers.clear();
    UnitServices.publishPlayers();
    EXPECT_TRUE(screens->numbers.empty());
}

} // namespace
