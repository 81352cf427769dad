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
#include <memory>
#include <sstream>

namespace {

// Set in the child process: "<port>:<name>:<result file>:<loss percent>".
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
        GTEST_SKIP() << "runs as a child of the session battles";
    std::istringstream fields(peerSetting);
    std::string port, name, result, loss;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, result, ':');
    std::getline(fields, loss, ':');
    MpSessionSetup setup =
        SessionSetup(false, name, static_cast<uint16_t>(std::atoi(port.c_str())));
    setup.simulatedLoss = std::atoi(loss.c_str()) / 100.0;
    ASSERT_TRUE(MpOpenSessionWith(setup));
    ASSERT_TRUE(PumpUntil([] { return TheMpSession->inBattle; }));
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(Start("Demo", 0, 1, 7));
    std::ofstream out(result);
    for (const std::string& line : RunInStep(kGameMinute))
        out << line << "\n";
    MpLeaveSession(false);
}

// Hosts the demo battle for client processes with these names, each losing
// that share in percent of the datagrams it receives; every client's
// recording points must equal the host's.
void PlayAndCompare(const std::string& folder, const std::vector<std::string>& names,
                    int lossPercent) {
    ASSERT_TRUE(MpOpenSessionWith(SessionSetup(true, "Nord", 0)));
    std::vector<std::unique_ptr<TestChild>> clients;
    for (const std::string& name : names)
        clients.push_back(std::make_unique<TestChild>(
            "DemoSessionBattleTest.ClientProcess",
            std::string(PeerVariable) + "=" + std::to_string(TheMpSession->peer.Port()) + ":" +
                name + ":" + folder + name + ".txt:" + std::to_string(lossPercent),
            folder + name + ".log"));
    ASSERT_TRUE(PumpUntil([&] { return TheMpSession->players.size() == names.size() + 1; }));
    // Both sides: the north's division and a brigade under it, the south's division.
    const OobKey keys[] = {OobKey{{1, 1, 1, 1, 0, 0}, 0}, OobKey{{2, 1, 1, 1, 0, 0}, 0},
                           OobKey{{1, 1, 1, 1, 2, 0}, 0}};
    for (size_t i = 0; i < TheMpSession->players.size(); ++i)
        TheMpSession->players[i].key = keys[i];
    TheMpSession->scenario = "Demo";
    MpSendPlayerList(*TheMpSession);
    MpLaunchGame();
    ASSERT_TRUE(TheMpSession->inBattle);
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(HeadlessSession::Start("Demo", 0, 1, 3));
    const std::vector<std::string> hostLines = RunInStep(kGameMinute);
    EXPECT_GE(hostLines.size(), 10u);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(clients[i]->Wait()) << names[i];
        std::ifstream in(folder + names[i] + ".txt");
        std::vector<std::string> clientLines;
        for (std::string line; std::getline(in, line);)
            clientLines.push_back(line);
        EXPECT_EQ(hostLines, clientLines) << names[i];
    }
    MpLeaveSession(false);
}

TEST_F(DemoSessionBattleTest, TwoProcessesPlayTheSameBattle) {
    PlayAndCompare(dir.path() + "/", {"Sud"}, 0);
}

TEST_F(DemoSessionBattleTest, ThreeProcessesPlayTheSameBattleLosingATenthOfThePackets) {
    PlayAndCompare(dir.path() + "/", {"Sud", "Ost"}, 10);
}

} // namespace
