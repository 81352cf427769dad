// A session's courier record is sent only when its sender is a unit of the
// player who sent it, its recipient is on the roster and each order in it is
// a unit order; every peer decides alike from the same record.
#include "game/battle/BrigadeServices.h"
#include "game/foundation/log/GameLog.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpNetSession.h"
#include "game/units/UnitList.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/LogCount.h"
#include "tests/support/LoopbackSession.h"

#include <gtest/gtest.h>

namespace unittest {
namespace {

// The outside services are replaced by a counter, so a test sees whether a record led to any
// sending and reads the reason for a refusal from the game log.
class SessionCourierTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // The other side's brigade, which may send couriers but is not the player's.
        BuildSmallBattle({OobRow{"2,1,1,1,1,0", "", "EB", "BRIGADEHQ", "", 0, "0,-1", "2000,2600",
                                 "FLAG_SIDE2", "Headquarters Staff", 10}});
        // Both ways out of the dispatch, a courier from a brigade and a timed command, raise the
        // same counter. The hooks capture the fixture, so they must not outlive it.
        BrigadeServices.sendCourierOrders = [this](CUnitBrig&, CUnit&, const std::string&, int32_t,
                                                   CUnit&,
                                                   const std::vector<GameCommand>&) { ++sent; };
        BrigadeServices.addTimedCommand = [this](int32_t, const GameCommand&) { ++sent; };
        // The session has to be open before the player's key can be set below.
        ASSERT_TRUE(MpOpenSessionWith(LoopbackSetup(true, "Nord", 0, "courier-loopback")));
        // Player 0 commands side 1 as a whole, the zeros leaving the lower levels open. B1 and R1
        // therefore come under the player, while EB with its key 2,1,1,1,1,0 does not.
        std::string side1 = "1,0,0,0,0,0";
        OobKey::Parse(side1, TheMpSession->players[0].key);
    }
    void TearDown() override {
        MpLeaveSession(false);
        // Removes the hooks that hold this fixture before it is destroyed.
        ResetBrigadeServices();
        BattleFixture::TearDown();
    }

    // Stores the record as player 0's courier `index` and dispatches it.
    void Dispatch(int32_t index, int32_t senderUnit, int32_t recipientUnit,
                  const std::string& order) {
        MpCourierRecord record;
        record.id = eActCourMsg;
        record.courierIndex = index;
        record.playerIndex = 0;
        record.senderUnit = senderUnit;
        record.recipientUnit = recipientUnit;
        record.order = order;
        // Must come before the dispatch, which is given only the index and the player and finds
        // the record by them.
        TheMpSession->couriers.insert_or_assign(MpCourierKey(0, index), record);
        MpDispatchSessionCourier(index, 0);
    }

    std::string LogText() {
        // Lines still buffered would otherwise be missing from the file when it is read.
        GameLogFile.Flush();
        return logcount::FileText(dir.path() + "/game.log");
    }

    int sent = 0;
};

TEST_F(SessionCourierTest, OnlyAPlayersOwnUnitSendsUnitOrdersToAUnitOnTheRoster) {
    const int32_t brigade = TheUnitList.FindUnitByName("B1")->m_id;
    const int32_t regiment = TheUnitList.FindUnitByName("R1")->m_id;
    const int32_t enemy = TheUnitList.FindUnitByName("EB")->m_id;
    // An empty refusal means the record is sent. Ids 9999 and -1 stand for no unit, as sender or
    // as recipient. In the sixth row the backslash divides the order into two pieces: "advance"
    // alone would pass, but "delsave:t1" is no unit order and stops the whole record, so nothing
    // of it is sent.
    const struct {
        int32_t sender, recipient;
        std::string order, refusal;
    } cases[] = {
        {brigade, regiment, "advance", ""},
        {enemy, regiment, "advance", "a sender unit not under its player"},
        {9999, regiment, "advance", "a unit off the roster"},
        {brigade, 9999, "advance", "a unit off the roster"},
        {-1, regiment, "advance", "a unit off the roster"},
        {brigade, regiment, "advance\\delsave:t1", "a piece that is not a unit order"},
        {brigade, regiment, "exit", "a piece that is not a unit order"},
    };
    int32_t index = 0;
    for (const auto& row : cases) {
        sent = 0;
        // The log grows over all the rows, so only the text added after this point belongs to the
        // row.
        const std::string before = LogText();
        Dispatch(index, row.sender, row.recipient, row.order);
        const std::string added = LogText().substr(before.size());
        // The record is used up whether it was sent or refused, so it cannot be dispatched a
        // second time.
        EXPECT_FALSE(MpHasCourierMessage(index, 0, *TheMpSession)) << index;
        if (row.refusal.empty()) {
            // Only some sending is required, since the count does not tell which service was used
            // or how often.
            EXPECT_GT(sent, 0) << index;
            EXPECT_EQ(added.find("not sent"), std::string::npos) << added;
        } else {
            EXPECT_EQ(sent, 0) << index;
            // A refusal is logged exactly once, with the courier's index, the player and the
            // reason.
            EXPECT_EQ(logcount::CountIn(added, "courier " + std::to_string(index) +
                                                   " of player 0 not sent: " + row.refusal),
                      1)
                << added;
        }
        // A fresh index gives each row its own record and its own log line.
        ++index;
    }
}

} // namespace
} // namespace unittest
