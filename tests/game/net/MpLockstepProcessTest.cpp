#include "MpSessionFixture.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpLaunch.h"
#include "game/net/MpPlayerList.h"
#include "platform/win32/Random.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestChild.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Set in a child process: "<port>:<name>:<result file>[:<turn>]"; with a
// turn, the child draws one extra number just before it sends its frame for
// that turn.
const char* const LockstepPeerVariable = "VUX_MP_LOCKSTEP_PEER";
constexpr uint32_t Turns = 40;
constexpr uint32_t KillAfterTurn = 12;
constexpr uint32_t ExtraDrawTurn = 12;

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
        for (int pass = 0; pass < 200000 && !Ended() && seen < turns; ++pass) {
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

    // A client process that joins this host.
    std::unique_ptr<TestChild> Child(const std::string& name, const std::string& result,
                                     const std::string& extraDraw = "") {
        const std::string setting = std::string(LockstepPeerVariable) + "=" +
                                    std::to_string(TheMpSession->peer.Port()) + ":" + name + ":" +
                                    result + (extraDraw.empty() ? "" : ":" + extraDraw);
        return std::make_unique<TestChild>("MpLockstepProcessTest.ClientProcess", setting,
                                           folder.path() + "/" + name + ".log");
    }

    // Once `players` are in: officers for all, the launch, the lockstep.
    void Launch(size_t players) {
        ASSERT_TRUE(LongPump([&] { return TheMpSession->players.size() == players; }));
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
    }

    // The session is gone or its end is queued.
    bool Ended() const {
        const std::vector<std::string>& queued = screens->queued;
        return !TheMpSession || std::any_of(queued.begin(), queued.end(), [](const std::string& c) {
            return c.rfind("multifree", 0) == 0;
        });
    }

    void Begin() {
        App.levelReady = true;
        MpBeginLockstep();
    }

    // The children's results and logs, apart from other runs of this program.
    TempDir folder;
};

// The client half, run only in a child process.
TEST_F(MpLockstepProcessTest, ClientProcess) {
    const char* peerSetting = std::getenv(LockstepPeerVariable);
    if (!peerSetting)
        GTEST_SKIP() << "runs as a child of ThreeProcessesRunTheSameTurns";
    std::istringstream fields(peerSetting);
    std::string port, name, result, extraDraw;
    std::getline(fields, port, ':');
    std::getline(fields, name, ':');
    std::getline(fields, result, ':');
    std::getline(fields, extraDraw, ':');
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
    const uint32_t drawBefore = extraDraw.empty() ? 0 : std::stoul(extraDraw);
    const std::vector<std::string> lines = Play(Turns, [&](uint32_t turn) {
        if (turn + MpFrameLead == drawBefore)
            LoggedRand(0, 1000, 0);
    });
    std::ofstream out(result);
    for (const std::string& line : lines)
        out << line << "\n";
    for (const std::string& line : screens->added)
        out << "shown " << line << "\n";
    if (Ended())
        out << "ended\n";
}

TEST_F(MpLockstepProcessTest, ThreeProcessesRunTheSameTurnsAndDropAKilledOneAtOneTurn) {
    OpenHost("Hana");
    TheMpSession->peer.SetTimeoutTime(500);
    const std::string annFile = folder.path() + "/ann.txt";
    auto ann = Child("TESTMPAnn", annFile);
    auto ben = Child("TESTMPBen", folder.path() + "/ben.txt");
    ASSERT_NO_FATAL_FAILURE(Launch(3));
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

// One extra draw on a client shows in its frame for that turn: both peers
// name the client and the turn, and the session ends on both.
TEST_F(MpLockstepProcessTest, AnExtraRandomDrawIsNamedWithItsTurnOnEveryPeer) {
    OpenHost("Hana");
    const std::string annFile = folder.path() + "/ann.txt";
    auto ann = Child("TESTMPAnn", annFile, std::to_string(ExtraDrawTurn));
    ASSERT_NO_FATAL_FAILURE(Launch(2));
    const std::vector<std::string> hostLines = Play(Turns, {});
    EXPECT_TRUE(Ended());
    // The check is a draw of 24 values: a shifted sequence may agree by
    // chance for a turn, rarely for several.
    ASSERT_EQ(screens->added.size(), 1u);
    const std::string shown = screens->added[0];
    const std::string prefix = "Out of Rand Sync ", suffix = ": TESTMPAnn";
    ASSERT_EQ(shown.rfind(prefix, 0), 0u) << shown;
    ASSERT_GE(shown.size(), prefix.size() + suffix.size());
    EXPECT_EQ(shown.substr(shown.size() - suffix.size()), suffix) << shown;
    const uint32_t turn = std::stoul(shown.substr(prefix.size()));
    EXPECT_GE(turn, ExtraDrawTurn);
    EXPECT_LE(turn, ExtraDrawTurn + 5);
    EXPECT_EQ(hostLines.size(), turn - 1);
    ASSERT_TRUE(ann->Wait());
    std::ifstream in(annFile);
    std::vector<std::string> annShown;
    bool annEnded = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("shown ", 0) == 0)
            annShown.push_back(line.substr(6));
        annEnded = annEnded || line == "ended";
    }
    EXPECT_EQ(annShown, std::vector<std::string>{shown});
    EXPECT_TRUE(annEnded);
}

} // namespace
