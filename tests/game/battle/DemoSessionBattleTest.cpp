// The demo battle in a multiplayer session: a host in this process and
// clients in child processes, on 127.0.0.1, each running the battle as the
// lockstep lets it; their battles must agree at every recording point. The
// three-player battle goes through the host's choice of scenario: every peer
// loads it from its exchange folder, and the clients take the host's building
// polygons.
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/LocalizeText.h"
#include "game/foundation/text/GameTime.h"
#include "game/map/MapLaterSteps.h"
#include "game/net/MpBuildingPolys.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpNetSession.h"
#include "game/net/MpPlayerList.h"
#include "platform/win32/Files.h"
#include "tests/game/battle/HeadlessGameFixture.h"
#include "tests/support/LoopbackSession.h"
#include "tests/support/TestChild.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Set in the child process: "<port>:<name>:<result file>:<exchange>:<loss
// percent>", the exchange "1" when the battle comes through the exchange
// folder.
const char* const PeerVariable = "VUX_DEMO_MP_PEER";
constexpr const char* Password = "demo-loopback";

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

// The peer's exchange folder in its user folder, as the game's start makes it.
void UseExchangeFolder() {
    NetRoleName = "NetServ";
    MpTransferFolder = UserDataFolder + "Scenarios\\NetServ\\";
    plat::CreateFolder(MpTransferFolder);
}

// The map's building polygons as the peers exchange them, in one line.
std::string PolygonLine() {
    MpPolyRecord record;
    MpCapturePolys(record);
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint32_t bits) { hash = (hash ^ bits) * 1099511628211ull; };
    for (const float value : record.floats)
        mix(std::bit_cast<uint32_t>(value));
    for (const int32_t value : record.ints)
        mix(static_cast<uint32_t>(value));
    return "polygons " + std::to_string(record.objectCount) + " " + std::to_string(hash);
}

// The session's polygon exchange at the map load, on the real clock: a
// client waits for the host's polygons as a player's game does, however long
// the host takes to load, where the held clock would let its wait run out at
// once. The held time goes on from where it was.
void (*SessionPolygonExchange)() = nullptr;
void ExchangePolygonsOnTheRealClock() {
    const DWORD held = GetTickCount();
    plat::ReleaseTickCount();
    SessionPolygonExchange();
    plat::HoldTickCount(held);
}

MpSessionSetup SessionSetup(bool host, const std::string& name, uint16_t port) {
    return LoopbackSetup(host, name, port, Password);
}

// The client half, run only in a child process.
TEST_F(DemoSessionBattleTest, ClientProcess) {
    const char* peerSetting = std::getenv(PeerVariable);
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of the session battles";
    std::istringstream fields(peerSetting);
    std::string port, name, result, exchange, loss;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, result, ':');
    std::getline(fields, exchange, ':');
    std::getline(fields, loss, ':');
    if (exchange == "1")
        UseExchangeFolder();
    MpSessionSetup setup =
        SessionSetup(false, name, static_cast<uint16_t>(std::atoi(port.c_str())));
    setup.simulatedLoss = std::atoi(loss.c_str()) / 100.0;
    ASSERT_TRUE(MpOpenSessionWith(setup));
    SessionPolygonExchange = MpBuildingPolysHook;
    MpBuildingPolysHook = ExchangePolygonsOnTheRealClock;
    ASSERT_TRUE(PumpUntil([] { return TheMpSession->inBattle; }));
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(Start(exchange == "1" ? NetRoleName : "Demo", 0, 1, 7));
    std::ofstream out(result);
    if (exchange == "1") {
        std::string received = "#{IDS_Got_the_buildings}";
        LocalizeText(received, false, false);
        if (LogText().find(received) != std::string::npos)
            out << PolygonLine() << "\n";
    }
    for (const std::string& line : RunInStep(kTicksPerMinute))
        out << line << "\n";
    MpLeaveSession(false);
}

// The host's choice of the demo through "multisetscen", which fills the
// exchange folder and sends its files to every client.
void ChooseDemoThroughExchange(const OobKey& hostOfficer) {
    GameCommand command = FreshGameCommand();
    command.code = 119;
    ASSERT_TRUE(MpRunCommand("Demo", OobKey::ToMapKey(hostOfficer), command));
    ASSERT_EQ(TheMpSession->scenario, "Demo");
}

// Hosts the demo battle for client processes with these names, each losing
// that share in percent of the datagrams it receives; every client's
// recording points must equal the host's. Through the exchange, each
// client's first line is the polygons it took from the host.
void PlayAndCompare(const std::string& folder, const std::vector<std::string>& names, bool exchange,
                    int lossPercent) {
    if (exchange)
        UseExchangeFolder();
    ASSERT_TRUE(MpOpenSessionWith(SessionSetup(true, "Nord", 0)));
    std::vector<std::unique_ptr<TestChild>> clients;
    for (const std::string& name : names)
        clients.push_back(std::make_unique<TestChild>(
            "DemoSessionBattleTest.ClientProcess",
            std::string(PeerVariable) + "=" + std::to_string(TheMpSession->peer.Port()) + ":" +
                name + ":" + folder + name + ".txt:" + (exchange ? "1:" : "0:") +
                std::to_string(lossPercent),
            folder + name + ".log"));
    ASSERT_TRUE(PumpUntil([&] { return TheMpSession->players.size() == names.size() + 1; }));
    // Both sides: the north's division and a brigade under it, the south's division.
    const OobKey keys[] = {OobKey{{1, 1, 1, 1, 0, 0}, 0}, OobKey{{2, 1, 1, 1, 0, 0}, 0},
                           OobKey{{1, 1, 1, 1, 2, 0}, 0}};
    if (exchange)
        ChooseDemoThroughExchange(keys[0]);
    else
        TheMpSession->scenario = "Demo";
    for (size_t i = 0; i < TheMpSession->players.size(); ++i)
        TheMpSession->players[i].key = keys[i];
    MpSendPlayerList(*TheMpSession);
    MpLaunchGame();
    ASSERT_TRUE(TheMpSession->inBattle);
    App.commandQueue.RunCommandQueue(false, true, 0);
    ASSERT_TRUE(HeadlessSession::Start(exchange ? NetRoleName : "Demo", 0, 1, 3));
    std::vector<std::string> hostLines;
    if (exchange) {
        EXPECT_FALSE(TheMap.collisionObjs.empty());
        hostLines.push_back(PolygonLine());
    }
    for (const std::string& line : RunInStep(kTicksPerMinute))
        hostLines.push_back(line);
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
    PlayAndCompare(dir.path() + "/", {"Sud"}, false, 0);
}

// Through the exchange, each client losing a tenth of what it receives.
TEST_F(DemoSessionBattleTest, ThreeProcessesPlayTheHostsChoiceLosingATenthOfThePackets) {
    PlayAndCompare(dir.path() + "/", {"Sud", "Ost"}, true, 10);
    NetRoleName.clear();
    MpTransferFolder.clear();
}

} // namespace
