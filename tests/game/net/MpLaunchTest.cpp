/*
 * Tests the launch of a battle on both sides. On the host, the launch command is refused while a
 * player lacks an officer, hands officers to test players first, and then sends a start record
 * with the seed and the host's settings. On a client, that record overwrites the local settings
 * and queues the loading of the scenario. Both sides write to global option data, so the fixture
 * saves it before each test and puts it back afterwards.
 */
#include "game/net/MpLaunch.h"
#include "MpSessionFixture.h"

#include "game/app/shared/Options.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

class MpLaunchTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        saved = OptionLimits;
        std::copy(std::begin(OptionsTable), std::end(OptionsTable), rows);
    }
    void TearDown() override {
        OptionLimits = saved;
        std::copy(std::begin(rows), std::end(rows), OptionsTable);
        MpSessionFixture::TearDown();
    }

    static void Launch() {
        GameCommand command = FreshGameCommand();
        command.code = 115; // "multilaunch"
        // The command counts as handled even when the launch is refused, so the tests look at the
        // messages, packets and session state for the outcome.
        EXPECT_TRUE(MpRunCommand("", "", command));
    }

    OptionConstants saved;
    OptionRow rows[kOptionCount];
};

TEST_F(MpLaunchTest, AClientOrAPlayerWithoutOfficerCannotLaunch) {
    HostForClient("Cleo");
    Launch();
    EXPECT_EQ(screens->shown, std::vector<std::string>{"#{IDS_MP_MSG_00041}"});
    MpLeaveSession(false);

    OpenHost("Hana");
    ScriptedPeer& ivo = JoinHost("Ivo");
    TheMpSession->players[0].key = OobKey{{1, 1, 0, 0, 0, 0}, 0};
    TheMpSession->scenario = "Ligny";
    Launch();
    EXPECT_EQ(screens->shown.back(), "#{IDS_MP_MSG_00042}");
    // The condition is never met, so this pumps for the full time; a start packet would have
    // arrived by then, which gives the next check its meaning.
    Pump([] { return false; });
    EXPECT_FALSE(ivo.Has(eActStartGame));
    EXPECT_FALSE(TheMpSession->inBattle);
}

TEST_F(MpLaunchTest, TestPlayersGetAnOfficerFirstThenEveryPeerStartsWithTheHostsSettings) {
    OpenHost("Hana");
    ScriptedPeer& test = JoinHost("TESTMP17");
    // The first officer is the one the host takes below, which leaves only the second for the test
    // player; hence the expected level 2.
    screens->officers = {OobKey::ToMapKey(OobKey{{1, 1, 0, 0, 0, 0}, 0}),
                         OobKey::ToMapKey(OobKey{{2, 1, 0, 0, 0, 0}, 0})};
    TheMpSession->players[0].key = OobKey{{1, 1, 0, 0, 0, 0}, 0};
    TheMpSession->scenario = "Ligny";
    Launch();
    ASSERT_TRUE(Pump([&] { return test.Has(eActOffChange); }));
    EXPECT_FALSE(test.Has(eActStartGame)) << "the next multilaunch launches";
    EXPECT_EQ(TheMpSession->players[1].key.levels[0], 2);

    // Changed between the two launches, so the record must carry the values in force when the
    // battle really starts.
    OptionLimits.losTicks = 33;
    OptionLimits.aiCount = 12;
    Launch();
    ASSERT_TRUE(Pump([&] { return test.Has(eActStartGame); }));
    const NetPacket packet = test.Take(eActStartGame)[0];
    // The whole packet is read, including its first byte, because the start record covers that
    // byte itself. This is also why the client test can send a serialized record raw.
    BitStream in(packet.data.data(), packet.data.size());
    MpStartRecord record;
    ASSERT_TRUE(MpSerializeStart(in, record, true));
    EXPECT_EQ(static_cast<uint32_t>(record.seed), TheMpSession->seed);
    EXPECT_EQ(record.losTicks, 33);
    EXPECT_EQ(record.aiCount, 12);
    EXPECT_TRUE(TheMpSession->inBattle);
    // The scenario loads from the exchange folder, with the host's rule files.
    EXPECT_EQ(screens->queued, std::vector<std::string>{"loadscen:" + NetRoleName + ":"});
    EXPECT_TRUE(MpDataLoading);
}

TEST_F(MpLaunchTest, AClientTakesTheHostsSettingsAndRefusesAScenarioPath) {
    ScriptedPeer& host = HostForClient("Cleo");
    MpStartRecord record;
    record.seed = 4242;
    record.losTicks = 9;
    record.aiCount = 7;
    int shared = 0;
    for (const OptionRow& row : OptionsTable)
        shared += (row.flags & 0x2) ? 1 : 0;
    // One value for each option whose flags contain 0x2; the record carries just these shared
    // options, in one list without names.
    record.options.assign(static_cast<size_t>(shared), 1);
    OptionLimits.losTicks = 20;

    // Called directly to see the return value. A scenario name that leads out of its folder is
    // refused before any loading is queued.
    TheMpSession->scenario = "..\\Other";
    EXPECT_FALSE(MpStartGame(*TheMpSession, record));
    EXPECT_TRUE(screens->queued.empty());

    TheMpSession->scenario = "Ligny";
    BitStream body;
    MpSerializeStart(body, record, false);
    host.SendRaw({body.Data(), body.Data() + body.Size()});
    ASSERT_TRUE(Pump([&] { return TheMpSession->inBattle; }));
    EXPECT_EQ(TheMpSession->seed, 4242u);
    EXPECT_EQ(OptionLimits.losTicks, 9);
    EXPECT_EQ(OptionLimits.aiCount, 7);
    // The scenario loads from the exchange folder, with the host's rule files.
    EXPECT_EQ(screens->queued, std::vector<std::string>{"loadscen:" + NetRoleName + ":"});
    EXPECT_TRUE(MpDataLoading);
}

} // namespace
