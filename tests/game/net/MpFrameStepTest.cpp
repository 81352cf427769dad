/*
 * Tests the lockstep from the host's side: how the pace is chosen, when a turn may run, how a
 * departed player is removed and how a random check mismatch ends the session. Start opens a host
 * with scripted clients, and StepTurn alternates frame steps with network pumping until a turn
 * completes. The clients run no battle of their own, so each test builds their frames by hand and
 * copies the host's random check into them through HostCheck. Commands that ran are then read back
 * from the global command queue.
 */
#include "game/net/MpFrameStep.h"
#include "MpSessionFixture.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/oob/OobKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected rows fit ticks = 360 / slowest, frames = slowest / 2 and wait = own / slowest - 1,
// in whole numbers and not below 0. For 15 and 60 that gives 24, 7 and 3; for 2 and 30 the slowest
// counts as 4, which gives 90, 2 and 6.
TEST(MpAdaptPace, TurnsFollowTheSlowestPeer) {
    struct Case {
        int32_t slowest, own;
        int32_t ticks, frames, wait;
    };
    const Case cases[] = {
        {15, 60, 24, 7, 3}, // the fast peer skips three passes
        {15, 15, 24, 7, 0}, // the slow peer skips none
        {2, 30, 90, 2, 6},  // below 4 counts as 4
        {200, 2, 6, 30, 0}, // above 60 counts as 60
    };
    for (const Case& c : cases) {
        const MpPace pace = MpAdaptPace(c.slowest, c.own);
        EXPECT_EQ(pace.ticksPerFrame, c.ticks) << c.slowest;
        EXPECT_EQ(pace.framesPerTurn, c.frames) << c.slowest;
        EXPECT_EQ(pace.paceWait, c.wait) << c.slowest << "/" << c.own;
    }
}

// A negative arg makes a frame without commands; zero or more adds one move order that QueuedArgs
// can recognize by its arg.
MpFrame Frame(uint32_t number, uint8_t player, int32_t check, int32_t arg = -1) {
    MpFrame frame;
    frame.frameNumber = number;
    frame.playerIndex = player;
    frame.randomCheck = check;
    frame.frameRate = 30;
    if (arg >= 0) {
        GameCommand command = FreshGameCommand();
        command.code = CmdMoveTo;
        command.arg = arg;
        frame.commands.push_back(command);
    }
    return frame;
}

// An update packet holds exactly MpHistoryFrames frames, so the list is filled up with default
// ones. The frames are taken by value because the serializer needs a changeable frame even when it
// writes.
BitStream History(std::vector<MpFrame> frames) {
    frames.resize(MpHistoryFrames);
    BitStream body;
    for (MpFrame& frame : frames)
        MpSerializeFrame(false, body, frame);
    return body;
}

// A hosting session in a running battle with scripted clients; the host's
// frame step is driven pass by pass.
class MpFrameStepTest : public MpSessionFixture {
protected:
    void SetUp() override {
        MpSessionFixture::SetUp();
        App.levelReady = true;
        // The queue is global and QueuedArgs lists all of it, so records from another test would
        // spoil the expected lists.
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    void TearDown() override {
        App.levelReady = false;
        App.commandQueue.RunCommandQueue(false, true, 0);
        MpSessionFixture::TearDown();
    }

    void Start(size_t clients) {
        OpenHost("Hana");
        const char* names[] = {"Ivo", "Jan"};
        for (size_t i = 0; i < clients; ++i)
            clientPeers.push_back(&JoinHost(names[i]));
        // Client i becomes player i + 1, and each player gets a key with its own first level: 1
        // for the host, 2 for Ivo, 3 for Jan. There are names for two clients at most.
        for (size_t i = 0; i < TheMpSession->players.size(); ++i)
            TheMpSession->players[i].key = KeyOf(std::to_string(i + 1) + ",1,0,0,0,0");
        TheMpSession->inBattle = true;
        TheMpSession->seed = 1234;
        MpBeginLockstep();
    }

    // Steps until a turn ran or `passes` passes went by; the completed turns.
    uint32_t StepTurn(int passes = 200) {
        const uint32_t before = TheMpSession->lockstep.CompletedTurns();
        for (int pass = 0; pass < passes && TheMpSession; ++pass) {
            MpFrameStep(*TheMpSession);
            Pump([] { return true; });
            // A frame step can end the session, so the pointer is tested before each use. An
            // unchanged count as the result means that the turn is still waiting; 0 means that the
            // session is gone.
            if (!TheMpSession || TheMpSession->lockstep.CompletedTurns() != before)
                break;
        }
        return TheMpSession ? TheMpSession->lockstep.CompletedTurns() : 0;
    }

    std::vector<int32_t> QueuedArgs() const {
        std::vector<int32_t> args;
        for (const auto& record : App.commandQueue.Records())
            args.push_back(record->arg);
        return args;
    }

    // The host's random check of its frame for the turn, as a client got it.
    int32_t HostCheck(uint32_t number) {
        // Stays -1 until the frame is found, which works because real checks are not negative. The
        // byte in front of the frames is skipped, and reading stops when no further frame can be
        // read.
        int32_t check = -1;
        Pump([&] {
            for (const NetPacket& packet : clientPeers[0]->Take(eActUpdate)) {
                BitStream in(packet.data.data() + 1, packet.data.size() - 1);
                MpFrame frame;
                while (MpSerializeFrame(true, in, frame))
                    if (frame.playerIndex == 0 && frame.frameNumber == number)
                        check = frame.randomCheck;
            }
            return check >= 0;
        });
        EXPECT_GE(check, 0) << "no host frame for turn " << number;
        return check;
    }

    std::vector<ScriptedPeer*> clientPeers;
};

TEST_F(MpFrameStepTest, ATurnWaitsForFramesThatLaterPacketsOrSingleFramesBring) {
    Start(1);
    std::vector<int32_t> ticks;
    for (int pass = 0; pass < 5; ++pass)
        ticks.push_back(MpFrameStep(*TheMpSession));
    EXPECT_EQ(ticks, (std::vector<int32_t>{18, 18, 18, 18, 18})) << "four passes, then turn 1";
    EXPECT_EQ(TheMpSession->lockstep.CompletedTurns(), 1u);
    EXPECT_EQ(StepTurn(), 2u);
    // Turn 3 needs the client's frame: no ticks meanwhile.
    EXPECT_EQ(StepTurn(20), 2u);
    EXPECT_EQ(MpFrameStep(*TheMpSession), 0);
    // The packet with frame 3 was lost; the next one repeats it.
    ScriptedPeer& ivo = *clientPeers[0];
    // Turn 2 is the last one done, yet the host's frames 3 and 4 have both arrived, since it sends
    // its frames ahead of the turns. One packet can therefore answer both, and turns 3 and 4 run
    // without more input.
    ivo.Send(eActUpdate, History({Frame(3, 1, HostCheck(3), 7), Frame(4, 1, HostCheck(4), 8)}), 4);
    EXPECT_EQ(StepTurn(), 3u);
    EXPECT_EQ(StepTurn(), 4u);
    EXPECT_EQ(QueuedArgs(), (std::vector<int32_t>{7, 8}));
    BitStream single;
    MpFrame fifth = Frame(5, 1, HostCheck(5), 9);
    MpSerializeFrame(false, single, fifth);
    ivo.Send(eActOneFrame, single, 4);
    EXPECT_EQ(StepTurn(), 5u);
    EXPECT_EQ(QueuedArgs(), (std::vector<int32_t>{7, 8, 9}));
}

TEST_F(MpFrameStepTest, APlayerWhoLeftIsRemovedAfterTheLastTurnAnyPeerCanRun) {
    Start(2);
    ScriptedPeer& ivo = *clientPeers[0];
    ScriptedPeer& jan = *clientPeers[1];
    EXPECT_EQ(StepTurn(), 1u);
    EXPECT_EQ(StepTurn(), 2u);
    ivo.Send(eActUpdate, History({Frame(3, 1, HostCheck(3))}), 4);
    jan.Send(eActUpdate, History({Frame(3, 2, HostCheck(3)), Frame(4, 2, HostCheck(4), 40)}), 4);
    EXPECT_EQ(StepTurn(), 3u);
    // Jan leaves when his frame 4 is in but Ivo's is not, so the turn after which he is removed
    // lies ahead of the last completed one.
    jan.peer.Shutdown(0);
    ASSERT_TRUE(Pump([&] { return ivo.Has(eActDropped); }));
    // Jan's frame for turn 4 is in: every peer runs turn 4 with it first.
    EXPECT_EQ(ReadNote(ivo.Take(eActDropped)[0]).value1, 4u);
    ivo.Send(eActUpdate, History({Frame(4, 1, HostCheck(4))}), 4);
    EXPECT_EQ(StepTurn(), 4u);
    EXPECT_EQ(QueuedArgs(), (std::vector<int32_t>{40}));
    ivo.Send(eActUpdate, History({Frame(5, 1, HostCheck(5), 50)}), 4);
    EXPECT_EQ(StepTurn(), 5u);
    EXPECT_TRUE(screens->Logged("<SYSTEM> Jan left the game."));
    // The entry is emptied but stays in the list, so the indexes of the other players do not
    // shift.
    EXPECT_TRUE(TheMpSession->players[2].name.empty());
    EXPECT_EQ(QueuedArgs(), (std::vector<int32_t>{40, 50}));
}

TEST_F(MpFrameStepTest, ARandomCheckMismatchNamesPlayerAndTurnAndEndsTheSession) {
    Start(1);
    EXPECT_EQ(StepTurn(), 1u);
    EXPECT_EQ(StepTurn(), 2u);
    // A check that is off by one stands for a client whose generator has drifted. Turn 3 must not
    // complete with it, so the count stays at 2.
    clientPeers[0]->Send(eActUpdate, History({Frame(3, 1, HostCheck(3) + 1)}), 4);
    StepTurn(20);
    ASSERT_NE(TheMpSession, nullptr) << "the host waits for its client to leave";
    EXPECT_EQ(TheMpSession->lockstep.CompletedTurns(), 2u);
    clientPeers[0]->peer.Shutdown(0);
    StepTurn();
    EXPECT_EQ(TheMpSession, nullptr);
    EXPECT_EQ(screens->added, (std::vector<std::string>{"Out of Rand Sync 3: Ivo"}));
}

} // namespace
