#include "MpSessionFixture.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpPlayerList.h"
#include "platform/win32/Random.h"
#include "tests/support/TestChild.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Set in a child process: "<port>:<name>:<result file>".
const char* const PeerVariable = "VUX_MP_LOCKSTEP_PEER";
constexpr uint32_t Turns = 40;
constexpr uint32_t KillAfterTurn = 12;

// Each peer runs the lockstep's passes, orders something every few turns and
// draws a number every turn as a battle would; per turn it writes what ran,
// the generator's state and the players still active.
class MpLockstepProcessTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    void TearDown() override {
        App.levelReady = false;
        App.commandQueue.RunCommandQueue(false, true, 0);
        MpSessionFixture::TearDown();
    }

    bool LongPump(const std::function<bool()>& done) {
        for (int i = 0; i < 30 && !done(); ++i)
            Pump(done);
        return done();
    }

    // Runs passes until `turns` turns are complete; one line per turn.
    std::vector<std::string> Play(uint32_t turns, const std::function<void(uint32_t)>& onTurn) {
        std::vector<std::string> lines;
        uint32_t seen = TheMpSession->lockstep.CompletedTurns();
        for (int pass = 0; pass < 200000 && TheMpSession && seen < turns; ++pass) {
            MpFrameStep(*TheMpSession);
            if (!TheMpSession || TheMpSession->lockstep.CompletedTurns() == seen)
                continue;
            seen = TheMpSession->lockstep.CompletedTurns();
            std::string line = "turn " + std::to_string(seen) + " ran";
            for (const auto& record : App.commandQueue.Records())
                line += " " + std::to_string(record->arg);
            App.commandQueue.RunCommandQueue(false, true, 0);
            LoggedRand(0, 1000, 0);
            line += " rand " + std::to_string(plat::randState()) + " players";
            for (const MpPlayer& entry : TheMpSession->players)
                line += " " + (entry.name.empty() ? std::string("-") : entry.name);
            lines.push_back(line);
            if (seen % 5 == 0) {
                GameCommand command = FreshGameCommand();
                command.code = CmdMoveTo;
                command.arg = static_cast<int32_t>(TheMpSession->local.playerIndex * 1000 + seen);
                MpQueueCommand(*TheMpSession, command);
            }
            if (onTurn)
                onTurn(seen);
        }
        return lines;
    }

    void Begin() {
        App.levelReady = true;
        MpBeginLockstep();
    }
};

// The client half, run only in a child process.
TEST_F(MpLockstepProcessTest, ClientProcess) {
    const char* peerSetting = std::getenv(PeerVariable);
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of ThreeProcessesRunTheSameTurns";
    std::istringstream fields(peerSetting);
    std::string port, name, result;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, result, ':');
    MpSessionSetup setup;
    setup.host = false;
    setup.name = name;
    setup.serverAddress = "127.0.0.1";
    setup.port = static_cast<uint16_t>(std::atoi(port.c_str()));
    setup.password = TestPassword;
    setup.bindAddress = "127.0.0.1";
    ASSERT_TRUE(MpOpenSessionWith(setup));
    ASSERT_TRUE(LongPump([] { return TheMpSession->inBattle; }));
    Begin();
    std::ofstream out(result);
    for (const std::string& line : Play(Turns, {}))
        out << line << "\n";
}

TEST_F(MpLockstepProcessTest, ThreeProcessesRunTheSameTurnsAndDropAKilledOneAtOneTurn) {
    OpenHost("Hana");
    TheMpSession->peer.SetTimeoutTime(500);
    const std::string port = std::to_string(TheMpSession->peer.Port());
    const std::string folder = ::testing::TempDir();
    const std::string annFile = folder + "mp_lockstep_ann.txt";
    std::remove(annFile.c_str());
    auto child = [&](const std::string& name, const std::string& result) {
        return std::make_unique<TestChild>("MpLockstepProcessTest.ClientProcess",
                                           std::string(PeerVariable) + "=" + port + ":" + name +
                                               ":" + result,
                                           folder + "mp_lockstep_" + name + ".log");
    };
    auto ann = child("TESTMPAnn", annFile);
    auto ben = child("TESTMPBen", folder + "mp_lockstep_ben.txt");
    ASSERT_TRUE(LongPump([] { return TheMpSession->players.size() == 3; }));
    screens->officers = {OobKey::ToMapKey(OobKey{{1, 1, 0, 0, 0, 0}, 0}),
                         OobKey::ToMapKey(OobKey{{2, 1, 0, 0, 0, 0}, 0}),
                         OobKey::ToMapKey(OobKey{{2, 2, 0, 0, 0, 0}, 0})};
    TheMpSession->players[0].key = OobKey{{1, 1, 0, 0, 0, 0}, 0};
    TheMpSession->scenario = "Ligny";
    MpSendPlayerList(*TheMpSession);
    MpLaunchGame(); // officers for the test players
    MpLaunchGame();
    ASSERT_TRUE(TheMpSession->inBattle);
    Begin();
    const std::vector<std::string> hostLines = Play(Turns, [&](uint32_t turn) {
        if (turn == KillAfterTurn)
            ben.reset();
    });
    ASSERT_EQ(hostLines.size(), Turns);
    ASSERT_TRUE(ann->Wait());
    std::ifstream in(annFile);
    std::vector<std::string> annLines;
    for (std::string line; std::getline(in, line);)
        annLines.push_back(line);
    EXPECT_EQ(annLines, hostLines);
    EXPECT_EQ(hostLines.back().find("TESTMPBen"), std::string::npos) << hostLines.back();
    EXPECT_NE(hostLines.back().find("TESTMPAnn"), std::string::npos) << hostLines.back();
}

} // namespace
