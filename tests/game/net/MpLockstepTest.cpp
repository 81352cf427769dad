/*
 * Runs the lockstep of a multiplayer game against real loopback peers, against hand-built frames
 * and inside a hosting session. Commands queued on a peer leave in its next frame, and a turn runs
 * only once the frames it needs from the players are there, so every test follows the same order:
 * Begin, Queue, SendFrame, Receive, RunTurn. The first two turns need no frames, and what the
 * first frame carries runs in the third, which is why the tests go through three turns before they
 * look at results. Frames are checked on arrival, the commands in them one by one.
 */
#include "game/net/MpLockstep.h"
#include "MpSessionFixture.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/foundation/log/GameLog.h"
#include "game/net/MpNetSession.h"
#include "platform/net/NetPeer.h"
#include "tests/support/LogCount.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* Password = "lockstep-loopback";

// Starts from FreshGameCommand so that the fields not set here hold the same bytes in every
// command; the tests compare whole commands with memcmp.
GameCommand Order(int32_t code, int32_t arg) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = arg;
    return command;
}

// Looks the code up by its name, for commands the tests know by word rather than by constant.
GameCommand Named(const char* name, int32_t arg = 0) {
    return Order(CommandCodeFromName(name), arg);
}

// Copies the raw key bytes out of the command so that they can be compared, and printed on
// failure, as a vector.
std::vector<uint8_t> Stamped(const GameCommand& command) {
    return {command.senderKey, command.senderKey + sizeof command.senderKey};
}

// The position in this list is the player index: 0 is the host, 1 the client. The keys differ in
// their first level, so a command stamped with the wrong player's key shows up.
const std::vector<OobKey> Keys = {KeyOf("1,1,0,0,0,0"), KeyOf("2,1,0,0,0,0")};

// A host and a client peer in this process on 127.0.0.1, each with its own
// lockstep; the client's frames reach the host bound to its connection, the
// host's reach the client as relayed by the host.
class MpLockstepLoopback : public ::testing::Test {
protected:
    // Connects the two peers and starts both locksteps. The host's port is read back from Port()
    // rather than fixed, so the host must be started before the client connects.
    void SetUp() override {
        host.SetIncomingPassword(Password);
        host.SetMaximumIncomingConnections(1);
        ASSERT_TRUE(host.Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(client.Connect("127.0.0.1", host.Port(), Password));
        NetPacket packet;
        // Each side learns the other's address from its own connection message, and the two may
        // arrive in different rounds. Both addresses must be known before a test sends a frame.
        ASSERT_TRUE(Pump([&] {
            while (client.Receive(packet, 1))
                if (packet.data[0] == NetConnectionAccepted)
                    toHost = packet.address;
            while (host.Receive(packet, 1))
                if (packet.data[0] == NetNewIncomingConnection)
                    toClient = packet.address;
            return !toHost.IsUnassigned() && !toClient.IsUnassigned();
        }));
        // Both sides begin with the same keys and the same active players; only the last argument,
        // the peer's own index, differs. Unequal lists would stamp or order the commands
        // differently on the two peers.
        hostStep.Begin(Keys, {true, true}, 0);
        clientStep.Begin(Keys, {true, true}, 1);
    }
    void TearDown() override {
        client.Shutdown(0);
        host.Shutdown(0);
    }

    // Asks the predicate up to 2000 times and gives up with false. The loop neither receives nor
    // sleeps by itself, so the predicate has to do the receiving or its answer cannot change.
    static bool Pump(const std::function<bool()>& done) {
        for (int round = 0; round < 2000; ++round) {
            if (done())
                return true;
        }
        return false;
    }

    // Puts the message id in front of the frame data, the byte that Deliver checks and strips
    // again.
    static void Send(NetPeer& from, const SystemAddress& to, const BitStream& body) {
        BitStream message;
        message.Write(static_cast<uint8_t>(eActUpdate));
        message.WriteBytes(body.Data(), body.Size());
        from.Send(message.Data(), message.Size(), 4, to, false);
    }

    // Hands every frame packet that arrived to the lockstep; true once one did.
    static bool Deliver(NetPeer& peer, MpLockstep& step, int32_t sender) {
        NetPacket packet;
        bool any = false;
        while (peer.Receive(packet, 1)) {
            // Other traffic is dropped here; the test for empty data comes first because the id is
            // read from byte 0.
            if (packet.data.empty() || packet.data[0] != eActUpdate)
                continue;
            BitStream body(packet.data.data() + 1, packet.data.size() - 1);
            // The lockstep's verdict is not looked at, so a true result means that a frame
            // arrived, not that it was accepted.
            step.Receive(body, sender);
            any = true;
        }
        return any;
    }

    // One turn on both peers: each sends its frame, waits for the other's,
    // then runs the turn; what each ran is returned.
    void Turn(std::vector<GameCommand>& onHost, std::vector<GameCommand>& onClient) {
        // Both frames go out before either side waits. Neither peer could finish the turn if one
        // waited first, since both run on this one thread.
        Send(host, toClient, hostStep.SendFrame(7, 30));
        Send(client, toHost, clientStep.SendFrame(7, 30));
        bool hostGot = false, clientGot = false;
        ASSERT_TRUE(Pump([&] {
            // Deliver stands left of the || so that it runs in every round. The other way round, a
            // side that already had its frame would stop receiving. The sender passed on is the
            // client's index 1 on the host, while the client sees MpRelayedByHost.
            hostGot = Deliver(host, hostStep, 1) || hostGot;
            clientGot = Deliver(client, clientStep, MpRelayedByHost) || clientGot;
            return hostGot && clientGot;
        }));
        uint32_t waited = 0;
        // A fatal failure here only leaves Turn, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(hostStep.RunTurn(onHost, waited)) << "host waits for " << waited;
        ASSERT_TRUE(clientStep.RunTurn(onClient, waited)) << "client waits for " << waited;
    }

    NetPeer host, client;
    SystemAddress toHost, toClient;
    MpLockstep hostStep, clientStep;
};

// Twenty-seven commands are queued before the first turn, more than one frame can carry. Each
// frame takes at most ten from its sender's queue and leaves the rest for later turns.
TEST_F(MpLockstepLoopback, BothPeersRunTheSameCommandsInTheSameTurnAndOrder) {
    ASSERT_TRUE(hostStep.Queue(Order(CmdMoveTo, 100)));
    ASSERT_TRUE(hostStep.Queue(Named("chat", 101)));
    for (int32_t i = 0; i < 25; ++i)
        ASSERT_TRUE(clientStep.Queue(Order(CmdStop, i)));

    // The turns before the first frame's run empty; then 2 + 10, 10, 5.
    std::vector<std::vector<int32_t>> ranArgs;
    for (int turn = 0; turn < 6; ++turn) {
        std::vector<GameCommand> onHost, onClient;
        ASSERT_NO_FATAL_FAILURE(Turn(onHost, onClient));
        ASSERT_EQ(onHost.size(), onClient.size()) << "turn " << turn;
        std::vector<int32_t> args;
        for (size_t i = 0; i < onHost.size(); ++i) {
            // Compares the whole record, so the sender key, texts and flags have to agree as well
            // as the code and argument.
            EXPECT_EQ(std::memcmp(&onHost[i], &onClient[i], sizeof(GameCommand)), 0);
            const int32_t arg = onHost[i].arg;
            args.push_back(arg);
        }
        ranArgs.push_back(args);
    }
    // Turn 3 runs the host's 100 and 101 before the client's 0 to 9, because commands run in
    // player order. The client's 10 to 19 follow in turn 4 and 20 to 24 in turn 5, while turn 6 is
    // empty again.
    std::vector<int32_t> third = {100, 101}, fourth, fifth, sixth;
    for (int32_t i = 0; i < 25; ++i)
        (i < 10 ? third : i < 20 ? fourth : fifth).push_back(i);
    EXPECT_EQ(ranArgs, (std::vector<std::vector<int32_t>>{{}, {}, third, fourth, fifth, sixth}));
    EXPECT_EQ(hostStep.CompletedTurns(), 6u);
    EXPECT_EQ(clientStep.PendingCommands(), 0u);
}

TEST_F(MpLockstepLoopback, CommandsTakeTheSenderKeyOfTheirPlayer) {
    ASSERT_TRUE(hostStep.Queue(Order(CmdMoveTo, 1)));
    ASSERT_TRUE(clientStep.Queue(Order(CmdMoveTo, 2)));
    std::vector<GameCommand> onHost, onClient;
    // Turns 1 and 2 run nothing, so the two commands looked at below are those of turn 3.
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_NO_FATAL_FAILURE(Turn(onHost, onClient));
    ASSERT_EQ(onClient.size(), 2u);
    // The host's command comes first and the client's second, so the position of a command equals
    // its player's index and picks the expected key.
    for (uint32_t player = 0; player < 2; ++player) {
        const std::vector<uint8_t> key(Keys[player].levels, Keys[player].levels + 6);
        EXPECT_EQ(Stamped(onHost[player]), key);
        EXPECT_EQ(Stamped(onClient[player]), key);
    }
}

TEST_F(MpLockstepLoopback, ATurnWaitsForTheMissingFrame) {
    std::vector<GameCommand> ran;
    // Starts at a value that is no player index, so the check for 1 below proves that RunTurn
    // wrote it.
    uint32_t waited = 99;
    // The host's own frame is stored by sending it, even though the data returned is not passed to
    // a peer here.
    hostStep.SendFrame(0, 30);
    ASSERT_TRUE(hostStep.RunTurn(ran, waited));
    ASSERT_TRUE(hostStep.RunTurn(ran, waited));
    // Turn 3 is the first that needs the client's frame. A refused turn changes nothing in the
    // count of completed turns, so the same call can be repeated once the frame is in.
    EXPECT_FALSE(hostStep.RunTurn(ran, waited));
    EXPECT_EQ(waited, 1u);
    EXPECT_EQ(hostStep.CompletedTurns(), 2u);
    Send(client, toHost, clientStep.SendFrame(0, 30));
    ASSERT_TRUE(Pump([&] { return Deliver(host, hostStep, 1); }));
    EXPECT_TRUE(hostStep.RunTurn(ran, waited));
}

// A hostile client's own lockstep filters what it queues as the host's does:
// both run the same commands and log each refusal alike.
TEST_F(MpLockstepLoopback, ForbiddenCommandsAreDroppedAndLoggedAlikeOnBothPeers) {
    TempDir logs;
    OpenGameLog(logs.path() + "/game.log");
    // The amount of this command names a player: 0 is the host, so it is refused when it comes
    // from player 1. The same command with amount 1 passes in a later test.
    GameCommand hostsCourier = Order(CmdMultiCourMsg, 3);
    hostsCourier.amount = FixedPos::FromInt(0);
    for (const GameCommand& command :
         {Named("delsave"), Named("loadscen"), Named("exit"), hostsCourier, Order(CmdMoveTo, 7)})
        ASSERT_TRUE(clientStep.Queue(command));
    std::vector<GameCommand> onHost, onClient;
    for (int turn = 0; turn < 3; ++turn)
        ASSERT_NO_FATAL_FAILURE(Turn(onHost, onClient));
    // Five commands fit into one frame, and of these only the move order survives the filter.
    ASSERT_EQ(onHost.size(), 1u);
    ASSERT_EQ(onClient.size(), 1u);
    EXPECT_EQ(std::memcmp(&onHost[0], &onClient[0], sizeof(GameCommand)), 0);
    const std::string log = logcount::FileText(logs.path() + "/game.log");
    // Both locksteps run in this process and write to the same log, so each refusal has to appear
    // twice, once from each peer.
    for (const int32_t code : {CommandCodeFromName("delsave"), CommandCodeFromName("loadscen"),
                               CommandCodeFromName("exit"), int32_t{CmdMultiCourMsg}})
        EXPECT_EQ(logcount::CountIn(log, "MP frame command refused: code " + std::to_string(code) +
                                             " from player 1\n"),
                  2)
            << code << "\n"
            << log;
}

// A scripted hostile client: frames built by hand, received on its connection.
class MpLockstepHostile : public ::testing::Test {
protected:
    void SetUp() override { step.Begin(Keys, {true, true}, 0); }

    // Builds a frame with the number of the turn it is meant for; 3 is the first turn that waits
    // for frames.
    static MpFrame Frame(uint32_t number, uint8_t player, std::vector<GameCommand> commands = {}) {
        MpFrame frame;
        frame.frameNumber = number;
        frame.playerIndex = player;
        frame.commands = std::move(commands);
        return frame;
    }

    // Wraps one frame in a packet as a peer would send it: MpHistoryFrames frames in all, with
    // default ones behind the frame under test. The frame is taken by value because the serializer
    // wants a record it may change.
    bool Receive(MpFrame frame, int32_t sender = 1) {
        BitStream body;
        MpSerializeFrame(false, body, frame);
        MpFrame empty;
        for (size_t i = 1; i < MpHistoryFrames; ++i)
            MpSerializeFrame(false, body, empty);
        BitStream in(body.Data(), body.Size());
        return step.Receive(in, sender);
    }

    // Runs turns 1 to 3 with the host's own empty frame; the client's commands
    // that passed come back.
    std::vector<GameCommand> RunThirdTurn() {
        std::vector<GameCommand> ran;
        uint32_t waited = 0;
        // The host's own frame has to be there too, or turn 3 would wait for player 0 whatever the
        // client sent.
        step.SendFrame(0, 30);
        step.RunTurn(ran, waited);
        step.RunTurn(ran, waited);
        EXPECT_TRUE(step.RunTurn(ran, waited));
        return ran;
    }

    MpLockstep step;
};

TEST_F(MpLockstepHostile, FramesNamingAnotherPlayerOrOutsideTheRingAreRefused) {
    struct Case {
        const char* what;
        MpFrame frame;
        int32_t sender;
    };
    // The lockstep plays index 0 of two players. A direct sender may only name itself, a relayed
    // frame may not name the receiver, and the number must lie near the current turn: 3 + 20 = 23
    // is already too far.
    const std::vector<Case> cases = {
        {"another player's index", Frame(3, 0), 1},
        {"an index past the players", Frame(3, 2), 1},
        {"the client's own index relayed back to it", Frame(3, 0), MpRelayedByHost},
        {"twenty turns ahead", Frame(3 + 20, 1), 1},
        {"far in the future", Frame(0x7fffffff, 1), 1},
    };
    for (const Case& c : cases) {
        // Begins afresh for each case, so that turns run by the previous one do not move the range
        // of accepted frame numbers.
        SetUp();
        EXPECT_FALSE(Receive(c.frame, c.sender)) << c.what;
        std::vector<GameCommand> ran;
        uint32_t waited = 0;
        step.SendFrame(0, 30);
        step.RunTurn(ran, waited);
        step.RunTurn(ran, waited);
        // A false result from Receive could still leave the frame stored. Turn 3 having to wait
        // shows that nothing was kept.
        EXPECT_FALSE(step.RunTurn(ran, waited)) << c.what;
    }
    SetUp();
    step.Begin(Keys, {true, false}, 0);
    EXPECT_FALSE(Receive(Frame(3, 1))) << "an inactive player";
}

TEST_F(MpLockstepHostile, OverlongAndRepeatedFramesAndForbiddenCommands) {
    // Lays the frame out by hand: two ints, frame number 3, player 1 and a count of 11, one above
    // the limit. All eleven commands really follow, so the count is the reason for the refusal and
    // not a lack of bytes.
    BitStream body;
    body.Write(int32_t{0});
    body.Write(int32_t{0});
    body.Write(uint32_t{3});
    body.Write(uint8_t{1});
    body.Write(uint8_t{11});
    for (int i = 0; i < 11; ++i) {
        GameCommand command = Order(CmdStop, i);
        MpSerializeCommand(body, command, false);
    }
    BitStream in(body.Data(), body.Size());
    EXPECT_FALSE(step.Receive(in, 1)) << "eleven commands";

    GameCommand ownCourier = Order(CmdMultiCourMsg, 5), otherCourier = ownCourier;
    ownCourier.amount = FixedPos::FromInt(1);
    otherCourier.amount = FixedPos::FromInt(0);
    // Exactly ten commands, so the frame as a whole is accepted. The filter then drops eight of
    // them singly when the turn runs, without losing the two allowed ones between them.
    ASSERT_TRUE(Receive(Frame(3, 1,
                              {Named("delsave"), Order(CmdMoveTo, 1), Named("loadscen"),
                               Named("exit"), otherCourier, Named("endscenario"), ownCourier,
                               Named("weather"), Order(CommandCount, 0), Order(-1, 0)})));
    // A repeat of turn 3 with other content is not stored again.
    ASSERT_TRUE(Receive(Frame(3, 1, {Order(CmdStop, 9)})));
    std::vector<GameCommand> ran = RunThirdTurn();
    // The move order and the courier that names its own sender remain, in the order they were
    // sent. A CmdStop here would mean that the repeated frame had replaced the first.
    ASSERT_EQ(ran.size(), 2u);
    const std::vector<int32_t> codes = {ran[0].code, ran[1].code};
    EXPECT_EQ(codes, (std::vector<int32_t>{CmdMoveTo, CmdMultiCourMsg}));
}

// The second argument is the player index, and index 0 has the wider rights.
TEST(MpFrameCommandAllowed, TheHostMayAlsoRunBattleCommandsAndEndTheScenario) {
    for (const char* name : {"weather", "endscenario"}) {
        EXPECT_TRUE(MpFrameCommandAllowed(Named(name), 0)) << name;
        EXPECT_FALSE(MpFrameCommandAllowed(Named(name), 1)) << name;
    }
    // Refused even for index 0: these may not reach the peers through a frame at all.
    for (const char* name : {"delsave", "loadscen", "exit", "multilaunch"})
        EXPECT_FALSE(MpFrameCommandAllowed(Named(name), 0)) << name;
    EXPECT_TRUE(MpFrameCommandAllowed(Named("chat"), 1));
}

} // namespace

namespace {

// The hosting session keeps and relays a client's frames only when they name
// that client.
class MpLockstepRelay : public MpSessionFixture {};

// Uses MpFrameLead as the number so that a lockstep that has just begun takes the frame; arg tells
// the frames of a test apart.
MpFrame ClientFrame(uint8_t player, int32_t arg) {
    MpFrame frame;
    frame.frameNumber = MpFrameLead;
    frame.playerIndex = player;
    frame.commands = {Order(CmdMoveTo, arg)};
    return frame;
}

// Fills the packet up to MpHistoryFrames frames. The message id is left out because ScriptedPeer's
// Send takes it separately.
BitStream FramePacket(MpFrame frame) {
    BitStream body;
    MpSerializeFrame(false, body, frame);
    MpFrame empty;
    for (size_t i = 1; i < MpHistoryFrames; ++i)
        MpSerializeFrame(false, body, empty);
    return body;
}

TEST_F(MpLockstepRelay, TheHostRelaysOnlyFramesOfTheSendersOwnEntry) {
    OpenHost("Hana");
    ScriptedPeer& ivo = JoinHost("Ivo");
    ScriptedPeer& jan = JoinHost("Jan");
    // Ivo joined first and has entry 1, Jan has entry 2. The lockstep is begun directly, without
    // going through the start of a game.
    TheMpSession->lockstep.Begin({Keys[0], Keys[1], KeyOf("2,2,0,0,0,0")}, {true, true, true}, 0);
    // Ivo first names Jan's entry, then his own. Only the second may reach Jan, which the count of
    // one and the player index 1 below confirm.
    ivo.Send(eActUpdate, FramePacket(ClientFrame(2, 1)), 4);
    ivo.Send(eActUpdate, FramePacket(ClientFrame(1, 2)), 4);
    ASSERT_TRUE(Pump([&] { return jan.Has(eActUpdate); }));
    const std::vector<NetPacket> relayed = jan.Take(eActUpdate);
    ASSERT_EQ(relayed.size(), 1u);
    // Skips the message id and reads the first frame of the packet, the one that carries the
    // command.
    BitStream in(relayed[0].data.data() + 1, relayed[0].data.size() - 1);
    MpFrame frame;
    ASSERT_TRUE(MpSerializeFrame(true, in, frame));
    EXPECT_EQ(frame.playerIndex, 1);
    // A relayed frame goes to the other clients and not back to the one that sent it.
    EXPECT_FALSE(ivo.Has(eActUpdate));
}

// The same call is made before and after Begin: the first leaves the lockstep's queue empty, the
// second adds one command to it.
TEST_F(MpLockstepRelay, QueuedCommandsEnterTheFrameOnlyOnceTheLockstepStarted) {
    OpenHost("Hana");
    MpQueueCommand(*TheMpSession, Order(CmdMoveTo, 1));
    EXPECT_EQ(TheMpSession->lockstep.PendingCommands(), 0u);
    TheMpSession->lockstep.Begin(Keys, {true, true}, 0);
    MpQueueCommand(*TheMpSession, Order(CmdMoveTo, 1));
    EXPECT_EQ(TheMpSession->lockstep.PendingCommands(), 1u);
}

} // namespace
