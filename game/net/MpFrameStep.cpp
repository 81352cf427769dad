/*
 * Decides on each pass how many ticks the game may advance, so that all peers run the same
 * commands in the same turn. A pass takes in packets, then plays one more frame of the turn; once
 * the frames are used up, it sends its own frame and tries to finish the turn. While the lockstep
 * cannot go on, it returns 0 and the game stands still. MpBeginLockstep must come first: it sets
 * up the players, the step state and the random seed on which the checks between peers rest.
 */
#include "game/net/MpFrameStep.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpScreenFacade.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Random.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr uint32_t WaitMs = 10;
constexpr int32_t WaitLogPasses = 1000;
constexpr uint32_t PaceAfterTurns = 10;
constexpr size_t FramePacketLimit = 1200;
constexpr uint8_t FrameChannel = 4;
constexpr int32_t TcommOff = 51;
constexpr uint32_t TcommOffToComputer = 0x4;
constexpr std::chrono::seconds OutOfSyncGrace{2};

const std::string& NameOf(const MpNetSession& session, uint32_t index) {
    static const std::string nobody = "?";
    return index < session.players.size() ? session.players[index].name : nobody;
}

void SendOwnFrame(MpNetSession& session) {
    // The frame is for a turn MpFrameLead ahead, which gives it time to reach the others before
    // they need it.
    const uint32_t number = session.lockstep.CompletedTurns() + MpFrameLead;
    // The check is drawn from the shared random sequence, so peers agree on it only while their
    // games have drawn alike. It must be drawn once per turn: an extra draw would itself shift the
    // sequence.
    const int32_t check = LoggedRand(0, 23, static_cast<int>(number));
    const BitStream body = session.lockstep.SendFrame(check, App.fps);
    MpLog("%d,SENDFRAME,%u,%d\n", CurrentGameTime, number, check);
    const size_t bytes = body.Size() + 1;
    // Only noted: an oversized frame is still sent, as the others cannot finish the turn without
    // it.
    if (bytes > FramePacketLimit)
        MpLog("Frame packets too large.\n");
    MpStepState& step = session.step;
    ++step.framePackets;
    step.framePacketBytes += bytes;
    step.largestFramePacket = std::max(step.largestFramePacket, bytes);
    MpSendTo(SystemAddress(), session, eActUpdate, body, FrameChannel);
}

void ApplyDueDrops(MpNetSession& session) {
    // A drop waits until its turn is completed, so that every peer removes the player at the same
    // point. Only the front is looked at: a drop not yet due holds back those behind it.
    while (TheMpSession == &session && !session.pendingDrops.empty() &&
           session.pendingDrops.front().value1 <= session.lockstep.CompletedTurns()) {
        const uint32_t index = static_cast<uint32_t>(session.pendingDrops.front().playerIndex);
        session.pendingDrops.pop_front();
        // Comes before the removal, which clears the name shown here.
        MpMessage("<SYSTEM> " + NameOf(session, index) + " left the game.");
        MpRemovePlayer(session, index, false);
    }
}

bool RunTurn(MpNetSession& session, uint32_t& waitedFor) {
    const uint32_t before = session.lockstep.CompletedTurns();
    std::vector<GameCommand> commands;
    // Courier records travel on another channel than the frames and may come later than the
    // command that needs them; this lets the lockstep ask whether a record is here.
    auto hasCourier = [&session](int32_t index, int32_t player) {
        return MpHasCourierMessage(index, player, session);
    };
    if (!session.lockstep.RunTurn(commands, waitedFor, hasCourier))
        return false;
    if (!commands.empty()) {
        App.QueueCommands(static_cast<int32_t>(commands.size()), commands.data());
        MpLog("%d,COMMANDMP,%u\n", CurrentGameTime, static_cast<unsigned>(commands.size()));
    }
    // The pace stays as it is while the count before the turn is 10 or less, and also when no rate
    // is known yet.
    if (before > PaceAfterTurns && session.lockstep.SlowestRate() > 0)
        session.step.pace = MpAdaptPace(session.lockstep.SlowestRate(), App.fps);
    MpLog("%d,RUNQUEUE,%u\n", CurrentGameTime, session.lockstep.CompletedTurns());
    return true;
}

// The random checks disagreed at the turn: every peer names the player and the
// turn alike.
void ShowOutOfSync(const MpNetSession& session, uint32_t turn, uint32_t player) {
    const std::string text =
        "Out of Rand Sync " + std::to_string(turn) + ": " + NameOf(session, player);
    MpLog("%d,BADRANDSYNC,%s,%u\n", CurrentGameTime, NameOf(session, player).c_str(), turn);
    MpMessage(text);
    MpScreens().AddMessage(text);
}

// Then it leaves the session rather than stall, once the other peers have
// left or after a few seconds: a peer that loses a connection loses the
// frames from it not taken yet, and with them what it needs to find the same.
void EndOutOfSync(MpNetSession& session, uint32_t player) {
    MpStepState& step = session.step;
    const auto now = std::chrono::steady_clock::now();
    if (!step.outOfSyncSince) {
        step.outOfSyncSince = now;
        // The turn that failed is the one after the last completed, hence the 1 added. Setting the
        // time above keeps the message from being shown on every pass.
        ShowOutOfSync(session, session.lockstep.CompletedTurns() + 1, player);
    }
    if (session.peer.NumberOfConnections() == 0 || now - *step.outOfSyncSince >= OutOfSyncGrace) {
        MpLeaveSession(false);
        return;
    }
    MpReceivePackets(session, WaitMs);
}

void NoteWaiting(MpNetSession& session, uint32_t waitedFor) {
    MpStepState& step = session.step;
    // Logs on multiples of 1000. A finished turn sets the counter to 1, so 999 passes go by before
    // a wait is logged, and short waits stay out of the log.
    if (step.passCounter % WaitLogPasses != 0) {
        ++step.passCounter;
        return;
    }
    MpLog("%d,WAITING,%u,%s,%u\n", CurrentGameTime, session.lockstep.CompletedTurns() + 1,
          NameOf(session, waitedFor).c_str(),
          static_cast<unsigned>(session.lockstep.ActiveCount()));
    Log("Waiting for other soldiers... %s", NameOf(session, waitedFor).c_str());
    step.passCounter = 1;
}

CUnit* FirstUnitOf(const OobKey& key) {
    for (CUnit* unit : TheUnitList.roster)
        if (unit && OobKey::Equals(unit->m_key, key))
            return unit;
    return nullptr;
}

} // namespace

MpPace MpAdaptPace(int32_t slowestRate, int32_t ownRate) {
    // The clamp keeps both divisions valid. A slowest rate of 30 gives 12 ticks a frame and 15
    // frames a turn, 180 ticks in all; a peer running at 60 then idles (60 - 30) / 30 = 1 pass
    // after each frame. Whole-number division can shorten the turn: a rate of 50 gives 7 ticks and
    // 25 frames, 175 ticks, and every peer must get the same result.
    const int32_t rate = std::clamp(slowestRate, 4, 60);
    MpPace pace;
    pace.ticksPerFrame = 360 / rate;
    pace.framesPerTurn = 180 / pace.ticksPerFrame;
    const int32_t own = std::max(ownRate, 4);
    pace.paceWait = own > rate ? (own - rate) / rate : 0;
    return pace;
}

void MpBeginLockstep() {
    MpNetSession* session = TheMpSession;
    if (!session)
        return;
    std::vector<OobKey> keys;
    std::vector<bool> active;
    for (const MpPlayer& entry : session->players) {
        keys.push_back(entry.key);
        // A player without a name has left but keeps the slot, so the indexes stay the same on
        // every peer.
        active.push_back(!entry.name.empty());
    }
    session->lockstep.Begin(keys, active, session->local.playerIndex);
    session->step = MpStepState();
    // Every peer starts from the session's seed with the draw count at zero; without this the
    // first checks would already differ.
    plat::srand(session->seed);
    RandDrawCount = 0;
    MpLogAlt("Seed: %u,%s\n", session->seed, session->local.name.c_str());
}

int32_t MpFrameStep(MpNetSession& session) {
    MpReceivePackets(session, 0);
    // Receiving packets may have ended the session, so the pointer is compared before anything in
    // it is read.
    if (TheMpSession != &session || !App.levelReady)
        return 0;
    MpStepState& step = session.step;
    if (step.curWait >= 1) {
        --step.curWait;
        return 0;
    }
    if (step.framesThisTurn < step.pace.framesPerTurn) {
        ++step.framesThisTurn;
        step.curWait = step.pace.paceWait;
        return step.pace.ticksPerFrame;
    }
    // The passes spent waiting come through here again; the flag keeps them from sending a second
    // frame and drawing a second check for the same turn.
    if (!step.frameSent) {
        step.frameSent = true;
        SendOwnFrame(session);
    }
    // Players who left go before the turn is tried, or it would wait for frames that no longer
    // come.
    ApplyDueDrops(session);
    if (TheMpSession != &session)
        return 0;
    uint32_t waitedFor = 0;
    if (RunTurn(session, waitedFor)) {
        step.passCounter = 1;
        step.frameSent = false;
        // This pass already plays the first frame of the new turn, so the count starts at 1, not
        // 0.
        step.framesThisTurn = 1;
        step.curWait = step.pace.paceWait;
        return step.pace.ticksPerFrame;
    }
    if (session.lockstep.OutOfSync()) {
        EndOutOfSync(session, waitedFor);
        return 0;
    }
    NoteWaiting(session, waitedFor);
    MpReceivePackets(session, WaitMs);
    return 0;
}

void MpRemovePlayer(MpNetSession& session, uint32_t index, bool duringStart) {
    // Slot 0 is the host and is not removed here. An empty name means already removed, so a second
    // call does nothing.
    if (index == 0 || index >= session.players.size() || session.players[index].name.empty())
        return;
    MpPlayer& entry = session.players[index];
    entry.name.clear();
    session.lockstep.Deactivate(index);
    const size_t remaining = static_cast<size_t>(
        std::count_if(session.players.begin(), session.players.end(),
                      [](const MpPlayer& player) { return !player.name.empty(); }));
    // Only the host gives the order, and the lockstep carries it to the others; if every peer
    // queued it, it would run several times. The entry's key outlives its name, so the unit can
    // still be found.
    if (session.local.host && !duringStart) {
        if (CUnit* unit = FirstUnitOf(entry.key)) {
            GameCommand command = FreshGameCommand();
            command.code = TcommOff;
            command.unitId = unit->m_id;
            command.flags = TcommOffToComputer;
            // Alone, the host has nobody to agree the turn with.
            if (remaining < 2)
                unit->ExecuteCommand(command);
            else
                session.lockstep.Queue(command);
        }
    }
    if (remaining < 2)
        MpScreens().QueueCommand("multifree:1");
}

bool MpNameLostSync(const MpNetSession& session) {
    if (session.step.outOfSyncSince)
        return true; // named already
    uint32_t turn = 0, player = 0;
    if (!session.lockstep.FindMismatch(turn, player))
        return false;
    ShowOutOfSync(session, turn, player);
    return true;
}

uint32_t MpDropTurn(const MpNetSession& session, uint32_t index) {
    // With 40 turns completed and frames up to 43 received this gives 43: no frame already
    // received is cut off, and no turn already run is named.
    return std::max(session.lockstep.CompletedTurns(), session.lockstep.HighestFrame(index));
}

std::string MpDebugStatusLine(const MpNetSession& session) {
    char line[256];
    const MpStepState& step = session.step;
    std::snprintf(line, sizeof line, "MP- curwait:%d multitic:%d frament:%d waitfrms:%u",
                  step.curWait, step.pace.ticksPerFrame, step.framesThisTurn,
                  static_cast<unsigned>(step.pace.paceWait));
    return line;
}
