// The lockstep of a multiplayer battle: each peer sends once per turn a frame
// of its player's commands, numbered three turns ahead; a turn runs only when
// the frames of every active player for it are in, and then every peer gets
// the same commands in player order. A packet repeats the last four own
// frames, so a lost one arrives with one of the next three.
//
// Peers are strangers: a received frame is kept only when it names the player
// bound to the connection it came on, an active player, and a turn inside the
// ring; its commands are limited to what a peer may order, and they take the
// sender key of the frame's player.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/oob/OobKey.h"
#include "game/net/wire/MpRecords.h"
#include "platform/net/BitStream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

inline constexpr size_t MpRingSlots = 20;
inline constexpr size_t MpHistoryFrames = 4;
inline constexpr uint32_t MpFrameLead = 3;
// Commands waiting for a later frame once the outgoing one is full.
inline constexpr size_t MpMaxOverflowCommands = 1000;
// A frame received from the host's connection may name any other player,
// since the host relays its clients' frames.
inline constexpr int32_t MpRelayedByHost = -1;

class MpLockstep {
public:
    // Starts the first turn for the players' keys (an empty key: that entry
    // plays nobody and is inactive); `own` is the local player's index.
    void Begin(const std::vector<OobKey>& keys, const std::vector<bool>& active, uint32_t own);

    // Appends the command to the outgoing frame, or to the overflow once the
    // frame is full; false before Begin or when the overflow is full too
    // (nothing is kept).
    bool Queue(const GameCommand& command);

    // Closes the outgoing frame for turn completed + 3, keeps it and returns
    // the frame packet's body (the last four own frames, oldest slot first).
    BitStream SendFrame(int32_t randomCheck, int32_t frameRate);

    // Keeps the frames of a frame packet's body that came on the connection
    // of player `sender` (MpRelayedByHost: the host's connection on a
    // client); false when the body is malformed or a frame was refused.
    bool Receive(BitStream& body, int32_t sender);
    // The same for a body holding a single frame.
    bool ReceiveOne(BitStream& body, int32_t sender);

    // Whether the courier record (courier index, player) a frame's
    // "multicourmsg" names has arrived.
    using CourierCheck = std::function<bool(int32_t courierIndex, int32_t player)>;

    // Runs the current turn when every active player's frame is in: `out`
    // takes the commands in player order. Otherwise false, `waitedFor` naming
    // the first missing player; false too once the random checks disagreed.
    // A frame whose courier record is missing keeps the turn waiting too.
    bool RunTurn(std::vector<GameCommand>& out, uint32_t& waitedFor,
                 const CourierCheck& hasCourier = {});

    // The first turn whose frames are all in while their random checks
    // disagree, and the first player whose check differs from the first
    // active player's; false when the frames held show none. A client that
    // lost its host names the mismatch the host saw this way.
    bool FindMismatch(uint32_t& turn, uint32_t& player) const;

    // The player leaves the turns after the current one: no frame of theirs
    // is awaited or kept any more.
    void Deactivate(uint32_t player);
    size_t ActiveCount() const;
    // The highest turn a stored frame of the player was for (0: none).
    uint32_t HighestFrame(uint32_t player) const;
    // The smallest frame rate reported in the last turn run.
    int32_t SlowestRate() const { return slowest_; }

    uint32_t CompletedTurns() const { return completed_; }
    bool OutOfSync() const { return outOfSync_; }
    size_t PendingCommands() const { return outgoing_.commands.size() + overflow_.size(); }

private:
    static constexpr uint32_t NotStarted = 0xffffffff;

    bool Store(MpFrame& frame, int32_t sender);
    bool CouriersIn(const std::vector<MpFrame>& slot, const CourierCheck& hasCourier,
                    uint32_t& waitedFor) const;
    bool Refuse(int32_t sender, const char* why);
    bool AllIn(const std::vector<MpFrame>& slot, uint32_t& missing) const;
    bool ChecksDisagree(const std::vector<MpFrame>& slot, uint32_t& player) const;
    void FilterCommands(MpFrame& frame) const;
    bool IsActive(uint32_t player) const;
    void Append(const GameCommand& command);

    std::vector<OobKey> keys_;
    std::vector<bool> active_;
    uint32_t own_ = NotStarted;
    uint32_t completed_ = 0;
    uint32_t expected_ = MpFrameLead;
    size_t ring_ = 0;
    // Per turn of the ring, one frame per player; frame number 0 = free.
    std::array<std::vector<MpFrame>, MpRingSlots> slots_;
    MpFrame outgoing_;
    std::deque<GameCommand> overflow_;
    std::array<MpFrame, MpHistoryFrames> history_;
    size_t historyIndex_ = 0;
    bool outOfSync_ = false;
    int32_t slowest_ = 0;
    std::vector<uint32_t> highest_;
    std::set<std::pair<int32_t, std::string>> logged_;
};

// Whether a frame of `player` may carry the command: chat and unit orders
// from anyone, a courier message note only naming the player itself, and from
// the host (player 0) also battle commands and the end of the scenario; never
// files or other interface commands.
bool MpFrameCommandAllowed(const GameCommand& command, uint32_t player);
