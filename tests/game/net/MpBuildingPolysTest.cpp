/*
 * Host and client must compute with identical building outlines, and these tests check how the
 * host's values replace those of a client. The host turns its map's collision objects into a
 * record of floats, keeps the rounded values itself and sends them; a client holds the last record
 * received until the exchange applies it. The tests build small maps in the global TheMap, capture
 * them as records and pass those through scripted peers. A held tick count lets the waiting client
 * be tested without real seconds passing.
 */
#include "MpSessionFixture.h"

#include "game/foundation/tables/IniMap.h"
#include "game/map/BattleMap.h"
#include "game/map/MapLaterSteps.h"
#include "game/net/MpBuildingPolys.h"
#include "platform/win32/Clock.h"

namespace {

// A collision object whose values float cannot hold exactly.
std::unique_ptr<CollisionObj> Building(int32_t flags, int64_t offset, size_t points) {
    // Raw 12 << 28 lies between 2^31 and 2^32, where floats are 256 apart. An offset of 77 is
    // therefore lost in a float, and the value read back differs from the one put in.
    auto object = std::make_unique<CollisionObj>();
    object->flags = flags;
    object->height = FixedPos::FromRaw((int64_t{12} << 28) + offset);
    for (size_t i = 0; i < points; ++i)
        object->poly.push_back(FixedVec2::FromXY(
            FixedPos::FromRaw((int64_t{1000 + static_cast<int64_t>(i)} << 28) + offset),
            FixedPos::FromRaw((int64_t{2000} << 28) - offset)));
    return object;
}

void SetMap(int64_t offset, size_t objects) {
    TheMap.collisionObjs.clear();
    // Object i gets flags i and i + 3 points, so two objects have 3 and 4 points and no two
    // objects look alike.
    for (size_t i = 0; i < objects; ++i)
        TheMap.collisionObjs.push_back(Building(static_cast<int32_t>(i), offset, i + 3));
}

MpPolyRecord ReadPolys(const NetPacket& packet) {
    // The first byte is the message id; the record begins after it.
    BitStream in(packet.data.data() + 1, packet.data.size() - 1);
    MpPolyRecord record;
    EXPECT_TRUE(MpSerializePolys(record, true, in));
    return record;
}

// The record is taken by value because the one serialize function both reads and writes it and so
// needs one it may change.
BitStream PolysBody(MpPolyRecord record) {
    BitStream body;
    MpSerializePolys(record, false, body);
    return body;
}

class MpPolysTest : public MpSessionFixture {
protected:
    void TearDown() override {
        MpSessionFixture::TearDown();
        // The map and the held clock are global, so both are put back for the tests that follow.
        TheMap.collisionObjs.clear();
        plat::ReleaseTickCount();
    }
};

TEST_F(MpPolysTest, TheHostSendsWhatItKeepsAndAnswersARequest) {
    OpenHost();
    ScriptedPeer& ann = JoinHost("Ann");
    SetMap(77, 3);
    EXPECT_TRUE(MpSessionActive());
    MpExchangeBuildingPolys();
    ASSERT_TRUE(Pump([&] { return ann.Has(eActPolys); }));
    const MpPolyRecord sent = ReadPolys(ann.Take(eActPolys)[0]);
    EXPECT_EQ(sent.objectCount, 3);
    // The host's own map now holds exactly the values it sent.
    const float height = sent.floats[0];
    // The float sent must convert back to the very raw value in the host's map. The next check
    // shows that the host gave up its finer value, the one with the offset of 77.
    EXPECT_EQ(TheMap.collisionObjs[0]->height.raw, FixedPos::FromFloat(height).raw);
    EXPECT_NE(TheMap.collisionObjs[0]->height.raw, (int64_t{12} << 28) + 77);

    // The earlier record is removed first, or the wait below would end on it at once.
    ann.inbox.clear();
    ann.Send(eActNeedPolys, BitStream(), 0);
    ASSERT_TRUE(Pump([&] { return ann.Has(eActPolys); }));
    EXPECT_EQ(ReadPolys(ann.Take(eActPolys)[0]).floats, sent.floats);
}

TEST_F(MpPolysTest, AClientKeepsTheLastRecordAndTakesTheHostsValues) {
    SetMap(77, 2);
    MpPolyRecord first, last;
    MpCapturePolys(first);
    SetMap(5, 2);
    MpCapturePolys(last);
    const auto hostValues = last.floats;
    SetMap(0, 2);

    ScriptedPeer& host = HostForClient();
    host.Send(eActPolys, PolysBody(first), 0);
    host.Send(eActPolys, PolysBody(last), 0);
    ASSERT_TRUE(
        Pump([&] { return TheMpSession->polys && TheMpSession->polys->floats == hostValues; }));
    MpExchangeBuildingPolys(*TheMpSession, nullptr);
    // The exchange uses up the kept record, so it cannot be applied a second time.
    EXPECT_FALSE(TheMpSession->polys);
    MpPolyRecord now;
    MpCapturePolys(now);
    EXPECT_EQ(now.floats, hostValues);
    EXPECT_EQ(TheMap.collisionObjs[1]->poly.size(), 4u);
}

TEST_F(MpPolysTest, MoreObjectsFillTheMapAndFewerAreAnotherMap) {
    SetMap(5, 3);
    MpPolyRecord three, two;
    MpCapturePolys(three);
    SetMap(5, 2);
    MpCapturePolys(two);

    SetMap(9, 2);
    // The record covers three objects and the map has two. The two are filled from the record's
    // beginning and the rest is left over, which still counts as success.
    EXPECT_TRUE(MpApplyBuildingPolys(three));
    MpPolyRecord applied;
    MpCapturePolys(applied);
    EXPECT_EQ(applied.floats, two.floats);

    SetMap(9, 3);
    MpPolyRecord before;
    MpCapturePolys(before);
    // A record with fewer objects than the map is refused before anything is written, as the
    // unchanged capture afterwards shows.
    EXPECT_FALSE(MpApplyBuildingPolys(two));
    MpPolyRecord after;
    MpCapturePolys(after);
    EXPECT_EQ(after.floats, before.floats);

    ScriptedPeer& host = HostForClient();
    // Player 0 is the host, and its name appears in the message checked below.
    TheMpSession->players[0].name = "Hana";
    host.Send(eActPolys, PolysBody(two), 0);
    ASSERT_TRUE(Pump([&] { return TheMpSession->polys != nullptr; }));
    MpExchangeBuildingPolys(*TheMpSession, nullptr);
    EXPECT_EQ(screens->shown, std::vector<std::string>{"Map mismatch with Hana."});
    EXPECT_EQ(screens->queued, std::vector<std::string>{"multifree"});
}

TEST_F(MpPolysTest, AWaitingClientAsksAgainAfterFiveSecondsAndStopsWhenTheHostIsGone) {
    SetMap(0, 1);
    ScriptedPeer& host = HostForClient();
    // Seven seconds leave room for one request after five seconds but not for a second after ten.
    // The clock is held at 100000, so the wait has to end at 107000 or later.
    GameIniSetInt("Network", "PolygonWaitSeconds", 7);
    plat::HoldTickCount(100000);
    MpExchangeBuildingPolys(*TheMpSession, nullptr);
    // With 60 seconds set, the second exchange below would show clearly if it waited although no
    // connection is left.
    GameIniSetInt("Network", "PolygonWaitSeconds", 60);
    EXPECT_GE(GetTickCount(), 107000u);
    ASSERT_TRUE(Pump([&] { return host.Has(eActNeedPolys); }));
    EXPECT_EQ(host.Take(eActNeedPolys).size(), 1u);

    host.peer.Shutdown(0);
    peers.clear();
    ASSERT_TRUE(Pump([&] { return TheMpSession->peer.NumberOfConnections() == 0; }));
    const DWORD before = GetTickCount();
    MpExchangeBuildingPolys(*TheMpSession, nullptr);
    EXPECT_LT(GetTickCount() - before, 1000u);
}

} // namespace
