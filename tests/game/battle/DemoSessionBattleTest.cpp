// The demo battle in a multiplayer session: a host in this process and a
// client in a child process, on 127.0.0.1, each running the battle as the
// lockstep lets it; their battles must agree at every recording point.
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPlayerList.h"
#include "tests/game/battle/HeadlessGameFixture.h"
#include "tests/support/TestChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Set in the child process: "<port>:<result file>".
const char* const PeerVariable = "VUX_DEMO_MP_PEER";
constexpr const char* Password = "demo-loopback";
constexpr int32_t kGameMinute = 21600;

using DemoSessionBattleTest = HeadlessGame;

bool PumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000 && TheMpSession && !done(); ++round)
        MpReceivePackets(*TheMpSession, 10);
    return TheMpSession && done();
}

// Frames whose ticks the lockstep gives, until game time has passed `ticks`;
// one line per recording point: game time and the battle's hash.
std::vector<std::string> RunInStep(int32_t ticks) {
    std::vector<std::string> lines;
    const int32_t end = CurrentGameTime + ticks;
    for (int pass = 0; pass < 10000000 && TheMpSession && App.levelReady && CurrentGameTime < end;
         ++pass) {
        const int32_t before = CurrentGameTime / kRecordingInterval;
        App.realTicks = kHeadlessFrameTicks;
        App.frameTicks = MpFrameStep(*TheMpSession);
        WarRender(App);
        if (CurrentGameTime / kRecordingInterval != before) {
            const BattlePoint point = TakeBattlePoint();
            lines.push_back(std::to_string(point.time) + " " + std::to_string(point.hash) + " " +
                            std::to_string(point.randDraws));
        }
    }
    return lines;
}

MpSessionSetup SessionSetup(bool host, const std::string& name, uint16_t port) {
    MpSessionSetup setup;
    setup.host = host;
    setup.name = name;
    setup.serverAddress = "127.0.0.1";
    setup.port = port;
    setup.password = Password;
    setup.bindAddress = "127.0.0.1";
    return setup;
}

// The client half, run only in a child process.
TEST_F(DemoSessionBattleTest, ClientProcess) {
    const char* peerSetting = std::getenv(PeerVariable);
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of TwoProcessesPlayTheSameBattle";
    std::istringstream fields(peerSetting);
    std::string port, result;
    std::getline(fields, port, ':');
    std::getline(fields, result, ':');
    ASSERT_TRUE(MpOpenSessionWith(
        SessionSetup(false, "Sud", static_cast<uint16_t>(std::atoi(port.c_str())))));
    ASSERT_TRUE(PumpUntil([] { return TheMpSession->inBattle; }));
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(Start("Demo", 0, 1, 7));
    std::ofstream out(result);
    for (const std::string& line : RunInStep(kGameMinute))
        out << line << "\n";
    MpLeaveSession(false);
}

TEST_F(DemoSessionBattleTest, TwoProcessesPlayTheSameBattle) {
    ASSERT_TRUE(MpOpenSessionWith(SessionSetup(true, "Nord", 0)));
    const std::string folder = dir.path() + "/";
    const std::string clientFile = folder + "client_points.txt";
    TestChild client("DemoSessionBattleTest.ClientProcess",
                     std::string(PeerVariable) + "=" + std::to_string(TheMpSession->peer.Port()) +
                         ":" + clientFile,
                     folder + "client.log");
    ASSERT_TRUE(PumpUntil([] { return TheMpSession->players.size() == 2; }));
    TheMpSession->players[0].key = OobKey{{1, 1, 1, 1, 0, 0}, 0};
    TheMpSession->players[1].key = OobKey{{2, 1, 1, 1, 0, 0}, 0};
    TheMpSession->scenario = "Demo";
    MpSendPlayerList(*TheMpSession);
    MpLaunchGame();
    ASSERT_TRUE(TheMpSession->inBattle);
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(Start("Demo", 0, 1, 3));
    const std::vector<std::string> hostLines = RunInStep(kGameMinute);
    ASSERT_TRUE(client.Wait());
    std::ifstream in(clientFile);
    std::vector<std::string> clientLines;
    for (std::string line; std::getline(in, line);)
        clientLines.push_back(line);
    EXPECT_GE(hostLines.size(), 10u);
    EXPECT_EQ(hostLines, clientLines);
    MpLeaveSession(false);
}

} // namespace
