/*
 * Plays the wait for the other players between a host and one scripted peer. The peer's map sum
 * travels as an eActMapLoaded note, and MpWaitForPlayers either returns true with the session
 * still open or returns false with the session gone. A test must therefore open a host and join
 * its peer before waiting, and open a new host after a failed wait.
 */
#include "game/net/MpWaitingRoom.h"
#include "MpSessionFixture.h"

#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint64_t MapSum = 0x0000123400000077;

class MpWaitingRoomTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        App.quietLoading = true;
        TheMap.mapSum = MapSum;
    }
    void TearDown() override {
        // The second test sets this to 0; without putting 120 back, later tests would inherit the
        // zero wait.
        GameIniSetString("Network", "WaitForPlayersSeconds", "120");
        TheMap.mapSum = 0;
        App.quietLoading = false;
        MpSessionFixture::TearDown();
    }

    // The 64-bit sum goes out in two halves, low then high: MapSum gives value1 = 0x77 and value2
    // = 0x1234.
    static void SendMapNote(ScriptedPeer& peer, uint64_t sum) {
        MpPlayerNote note;
        note.id = eActMapLoaded;
        note.playerIndex = 1;
        note.value1 = static_cast<uint32_t>(sum);
        note.value2 = static_cast<int32_t>(sum >> 32);
        peer.Send(eActMapLoaded, NoteBody(note), 0);
    }
};

TEST_F(MpWaitingRoomTest, EveryoneWithTheSameMapArrives) {
    OpenHost("Hana");
    ScriptedPeer& ivo = JoinHost("Ivo");
    SendMapNote(ivo, MapSum);
    EXPECT_TRUE(MpWaitForPlayers());
    ASSERT_NE(TheMpSession, nullptr);
    EXPECT_TRUE(TheMpSession->allArrived);
    ASSERT_TRUE(Pump([&] { return ivo.Has(eActMapLoaded); }));
    const MpPlayerNote note = ReadNote(ivo.Take(eActMapLoaded)[0]);
    EXPECT_EQ(note.playerIndex, 0);
    EXPECT_EQ(uint64_t{static_cast<uint32_t>(note.value2)} << 32 | note.value1, MapSum);
}

TEST_F(MpWaitingRoomTest, AnotherMapOrNobodyArrivingEndsTheSession) {
    OpenHost("Hana");
    SendMapNote(JoinHost("Ivo"), MapSum + 1);
    EXPECT_FALSE(MpWaitForPlayers());
    EXPECT_TRUE(screens->Logged("Map mismatch with Ivo."));
    EXPECT_EQ(TheMpSession, nullptr);

    OpenHost("Hana");
    JoinHost("Jan");
    // Jan sends no map note, so with zero seconds the wait ends by its time limit.
    GameIniSetString("Network", "WaitForPlayersSeconds", "0");
    EXPECT_FALSE(MpWaitForPlayers());
    EXPECT_EQ(TheMpSession, nullptr);
}

} // namespace
