/*
 * Chat lines and courier records are sent from a hosting session to a scripted peer, and courier
 * records also come back from it. Chat is shown on the sender's own screen as well, and a battle
 * changes both where it is shown and whether team chat is possible. A courier record is kept in
 * the session under its player and index until a game command dispatches it. The tests catch those
 * commands through a sink of their own, so that nothing runs them.
 */
#include "MpSessionFixture.h"

#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpCourierMessages.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/net/MpChatMessages.h"

#include <utility>

namespace {

class MpChatTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        // The sink keeps a pointer to this fixture, so TearDown replaces it before the fixture's
        // members are gone.
        InstallMpCommandSink(
            [this](MultiplayerSession&, const GameCommand& command) { frame.push_back(command); });
    }
    void TearDown() override {
        InstallMpCommandSink({});
        App.battleRunning = false;
        MpSessionFixture::TearDown();
    }

    static MpCourierRecord ReadCourier(const NetPacket& packet) {
        // The record starts after the one-byte message id.
        BitStream in(packet.data.data() + 1, packet.data.size() - 1);
        MpCourierRecord record;
        EXPECT_TRUE(MpSerializeCourier(true, in, record));
        return record;
    }

    std::vector<GameCommand> frame;
};

TEST_F(MpChatTest, ChatGoesToEveryoneAndTeamChatOnlyInBattleToTheOwnSide) {
    OpenHost("Hana");
    ScriptedPeer& ivo = JoinHost("Ivo");
    EXPECT_FALSE(MpSendChat(""));
    EXPECT_FALSE(MpSendTeamChat("outside a battle"));
    ASSERT_TRUE(MpSendChat("hello"));
    ASSERT_TRUE(Pump([&] { return ivo.Has(eActChat); }));
    EXPECT_EQ(ReadText(ivo.Take(eActChat)[0], false), "<Hana> hello");
    EXPECT_TRUE(screens->Logged("<Hana> hello"));

    App.battleRunning = true;
    // The first number of the key is the side. With side 2 the line must go out as eActTeamChat2
    // and not as eActTeamChat1.
    std::string side2 = "2,1,0,0,0,0";
    OobKey::Parse(side2, TheMpSession->players[0].key);
    ASSERT_TRUE(MpSendTeamChat("flank"));
    ASSERT_TRUE(MpSendChat("all"));
    // The inbox was not cleared, so the two messages are the earlier "hello" and this "all".
    ASSERT_TRUE(Pump([&] { return ivo.Take(eActChat).size() == 2; }));
    ASSERT_EQ(ivo.Take(eActTeamChat2).size(), 1u);
    EXPECT_EQ(ReadText(ivo.Take(eActTeamChat2)[0], false), "<TEAM-Hana> flank");
    EXPECT_FALSE(ivo.Has(eActTeamChat1));
    // During a battle the lines are added on the battle's screen, while the log that took "hello"
    // before does not get them.
    EXPECT_EQ(screens->added, (std::vector<std::string>{"<TEAM-Hana> flank", "<Hana> all"}));
    EXPECT_FALSE(screens->Logged("<Hana> all"));
}

TEST_F(MpChatTest, CourierRecordsAreSentKeptAndDispatchedOnce) {
    OpenHost("Hana");
    ScriptedPeer& ivo = JoinHost("Ivo");
    ASSERT_TRUE(MpSendCourierMessage("Advance", 3, 4, "moveto\\halt", 77));
    ASSERT_TRUE(MpSendCourierMessage("Hold", 3, 5, "halt", 78));
    ASSERT_TRUE(Pump([&] { return ivo.Take(eActCourMsg).size() == 2; }));
    const MpCourierRecord first = ReadCourier(ivo.Take(eActCourMsg)[0]);
    EXPECT_EQ(first.courierIndex, 0);
    EXPECT_EQ(first.playerIndex, 0u);
    EXPECT_EQ(first.senderUnit, 3);
    EXPECT_EQ(first.recipientUnit, 4);
    EXPECT_EQ(first.thirdUnit, 77);
    EXPECT_EQ(first.message, "Advance");
    EXPECT_EQ(first.order, "moveto\\halt");
    EXPECT_EQ(ReadCourier(ivo.Take(eActCourMsg)[1]).courierIndex, 1);
    ASSERT_EQ(frame.size(), 2u);
    // This is the command for the second record: its arg of 1 equals that record's index, and its
    // amount of 0 equals the host's player index.
    const GameCommand queued = frame[1];
    // A reference cannot be bound to a packed field, and the test macros take references, so the
    // values are copied first.
    const int32_t code = queued.code, unitId = queued.unitId, arg = queued.arg; // packed fields
    EXPECT_EQ(code, 172);
    EXPECT_EQ(unitId, -1);
    EXPECT_EQ(arg, 1);
    EXPECT_EQ(FixedPos::ToInt(queued.amount), 0);

    // The client's own records only: an index past the key range or a record
    // naming the host is refused.
    const std::pair<int32_t, uint32_t> sent[] = {{100000, 1}, {-1, 1}, {6, 0}, {5, 1}};
    // The acceptable record goes last. Two records from the host and this one make the three
    // counted afterwards, so the other three were not kept.
    for (const auto& [index, player] : sent) {
        MpCourierRecord record;
        record.id = eActCourMsg;
        record.courierIndex = index;
        record.playerIndex = player;
        record.order = "halt";
        BitStream body;
        MpSerializeCourier(false, body, record);
        ivo.Send(eActCourMsg, body, 2);
    }
    ASSERT_TRUE(Pump([&] { return MpHasCourierMessage(5, 1, *TheMpSession); }));
    EXPECT_EQ(TheMpSession->couriers.size(), 3u);
    EXPECT_FALSE(MpHasCourierMessage(6, 0, *TheMpSession));
    // The key is the player index times 100000 plus the courier index: 2 * 100000 + 7 = 200007. An
    // index of 100000 would run into the next player's range and gives -1.
    EXPECT_EQ(MpCourierKey(2, 7), 200007);
    EXPECT_EQ(MpCourierKey(1, 100000), -1);

    // Dispatching removes the record, so the same command arriving twice acts once and the second
    // only logs an error.
    MpDispatchCourierMessage(5, 1);
    EXPECT_FALSE(MpHasCourierMessage(5, 1, *TheMpSession));
    MpDispatchCourierMessage(5, 1);
    EXPECT_TRUE(screens->Logged("Error: Courier Message Not Found: 5,1"));
    // Only the record named is removed; the host's second one stays.
    MpDispatchCourierMessage(0, 0);
    EXPECT_FALSE(MpHasCourierMessage(0, 0, *TheMpSession));
    EXPECT_TRUE(MpHasCourierMessage(1, 0, *TheMpSession));
}

} // namespace
