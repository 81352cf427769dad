/*
 * Collects the players' numbered command frames in a ring of turns and releases a turn once the
 * frames it needs are in. A local command goes through Queue into the outgoing frame, SendFrame
 * stores that frame locally and packs it with the recent ones, and Receive puts the peers' frames
 * into the same ring through Store. RunTurn takes the slot at ring_, compares the random checks
 * and hands out the commands in player order. The slot at ring_ belongs to turn expected_, so the
 * two must move together. Begin must come first, and SendFrame once per completed turn, because
 * the frame number derives from completed_.
 */
#include "game/net/MpLockstep.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/log/GameLog.h"

#include <algorithm>
#include <cstring>

namespace {

MpFrame ClearedFrame() {
    return MpFrame();
}

void StampKey(GameCommand& command, const OobKey& key) {
    static_assert(sizeof command.senderKey <= sizeof key.levels);
    std::memcpy(command.senderKey, key.levels, sizeof command.senderKey);
}

} // namespace

bool MpFrameCommandAllowed(const GameCommand& command, uint32_t player) {
    static const int32_t endScenario = CommandCodeFromName("endscenario");
    // The amount is fixed point and must be exactly the sender's index: for player 2, 2.0 passes,
    // while 2.5 fails on the remainder.
    if (command.code == CmdMultiCourMsg)
        return FixedPos::ToInt(command.amount) == static_cast<int64_t>(player) &&
               command.amount.raw % FixedPos::One == 0;
    switch (CommandClassOf(command.code)) {
    case CommandClass::Chat:
    case CommandClass::UnitOrder:
        return true;
    case CommandClass::Battle:
        return player == 0;
    default:
        return player == 0 && command.code == endScenario;
    }
}

void MpLockstep::Begin(const std::vector<OobKey>& keys, const std::vector<bool>& active,
                       uint32_t own) {
    keys_ = keys;
    active_ = active;
    active_.resize(keys_.size(), false);
    own_ = own;
    // No frame can exist for turns 1 and 2, since the first one sent is 0 + 3 = 3; RunTurn lets
    // those two pass empty.
    completed_ = 0;
    expected_ = MpFrameLead;
    ring_ = 0;
    for (std::vector<MpFrame>& slot : slots_)
        slot.assign(keys_.size(), ClearedFrame());
    outgoing_ = ClearedFrame();
    outgoing_.playerIndex = static_cast<uint8_t>(own);
    overflow_.clear();
    history_.fill(ClearedFrame());
    historyIndex_ = 0;
    outOfSync_ = false;
    slowest_ = 0;
    highest_.assign(keys_.size(), 0);
    logged_.clear();
}

bool MpLockstep::Queue(const GameCommand& command) {
    // NotStarted is the largest uint32_t, so this also catches a call before Begin.
    if (own_ >= keys_.size()) {
        Log("MP command %d not queued: the lockstep has not started", command.code);
        return false;
    }
    // Checking the overflow too keeps a new command from overtaking those already waiting.
    if (outgoing_.commands.size() < MpMaxFrameCommands && overflow_.empty()) {
        Append(command);
        return true;
    }
    if (overflow_.size() >= MpMaxOverflowCommands) {
        Log("MP Comm limit reached: command %d not kept", command.code);
        return false;
    }
    Log("MP Comm limit reached");
    overflow_.push_back(command);
    return true;
}

void MpLockstep::Append(const GameCommand& command) {
    outgoing_.commands.push_back(command);
    StampKey(outgoing_.commands.back(), keys_[own_]);
}

BitStream MpLockstep::SendFrame(int32_t randomCheck, int32_t frameRate) {
    outgoing_.frameNumber = completed_ + MpFrameLead;
    outgoing_.randomCheck = randomCheck;
    outgoing_.frameRate = frameRate;
    // A copy goes through Store, which filters it and moves from it, so the local player's
    // commands meet the same filter the peers apply while the history keeps the frame whole.
    MpFrame own = outgoing_;
    Store(own, static_cast<int32_t>(own_));
    history_[historyIndex_] = outgoing_;
    historyIndex_ = (historyIndex_ + 1) % MpHistoryFrames;
    BitStream body;
    // Slots go out in array order, so after the fifth send the newest comes first; Store places
    // frames by number and skips unused slots, whose number is 0.
    for (MpFrame& frame : history_)
        MpSerializeFrame(false, body, frame);
    outgoing_.commands.clear();
    while (outgoing_.commands.size() < MpMaxFrameCommands && !overflow_.empty()) {
        Append(overflow_.front());
        overflow_.pop_front();
    }
    return body;
}

bool MpLockstep::Receive(BitStream& body, int32_t sender) {
    // All four are parsed before the first is stored, so a malformed packet leaves the ring
    // untouched.
    std::array<MpFrame, MpHistoryFrames> frames;
    for (MpFrame& frame : frames) {
        if (!MpSerializeFrame(true, body, frame))
            return Refuse(sender, "malformed frame packet");
    }
    bool kept = true;
    // Store stands before kept, so one refused frame does not keep the rest from being stored.
    for (MpFrame& frame : frames)
        kept = Store(frame, sender) && kept;
    return kept;
}

bool MpLockstep::ReceiveOne(BitStream& body, int32_t sender) {
    MpFrame frame;
    if (!MpSerializeFrame(true, body, frame))
        return Refuse(sender, "malformed frame packet");
    return Store(frame, sender);
}

bool MpLockstep::Store(MpFrame& frame, int32_t sender) {
    if (frame.frameNumber == 0 || frame.frameNumber < expected_)
        return true; // a free history slot or a turn already run: nothing new
    const uint32_t player = frame.playerIndex;
    if (sender == MpRelayedByHost ? player == own_ : player != static_cast<uint32_t>(sender))
        return Refuse(sender, "frame names another player");
    if (!IsActive(player))
        return Refuse(sender, "frame names no active player");
    // Cannot wrap, as older frames returned above. With expected_ 22 and ring_ 19, frame 24 has
    // distance 2 and lands in slot 21 % 20 = 1, while frame 42 has distance 20 and is refused.
    const uint32_t distance = frame.frameNumber - expected_;
    if (distance >= MpRingSlots)
        return Refuse(sender, "frame too far ahead");
    std::vector<MpFrame>& slot = slots_[(ring_ + distance) % MpRingSlots];
    MpFrame& place = slot[player];
    if (place.frameNumber != 0)
        return true; // repeated by a later packet
    FilterCommands(frame);
    highest_[player] = std::max(highest_[player], frame.frameNumber);
    place = std::move(frame);
    return true;
}

void MpLockstep::FilterCommands(MpFrame& frame) const {
    const uint32_t player = frame.playerIndex;
    auto refused = [&](const GameCommand& command) {
        if (MpFrameCommandAllowed(command, player))
            return false;
        Log("MP frame command refused: code %d from player %u", command.code, player);
        return true;
    };
    std::erase_if(frame.commands, refused);
    for (GameCommand& command : frame.commands)
        StampKey(command, keys_[player]);
}

bool MpLockstep::Refuse(int32_t sender, const char* why) {
    // The set lets a sender's refusal through to the log once per reason, so repeated packets do
    // not flood it.
    if (logged_.emplace(sender, why).second)
        Log("MP frame refused from connection %d: %s", sender, why);
    return false;
}

bool MpLockstep::CouriersIn(const std::vector<MpFrame>& slot, const CourierCheck& hasCourier,
                            uint32_t& waitedFor) const {
    if (!hasCourier)
        return true;
    for (uint32_t player = 0; player < keys_.size(); ++player) {
        if (!IsActive(player))
            continue;
        for (const GameCommand& command : slot[player].commands) {
            if (command.code == CmdMultiCourMsg &&
                !hasCourier(command.arg, static_cast<int32_t>(FixedPos::ToInt(command.amount)))) {
                waitedFor = player;
                return false;
            }
        }
    }
    return true;
}

bool MpLockstep::RunTurn(std::vector<GameCommand>& out, uint32_t& waitedFor,
                         const CourierCheck& hasCourier) {
    out.clear();
    if (completed_ < MpFrameLead - 1) {
        ++completed_;
        return true;
    }
    std::vector<MpFrame>& slot = slots_[ring_];
    // Until the checks below pass, nothing in the ring changes, so the caller can try the same
    // turn again.
    if (!AllIn(slot, waitedFor))
        return false;
    if (outOfSync_ || !CouriersIn(slot, hasCourier, waitedFor))
        return false;
    if (ChecksDisagree(slot, waitedFor)) {
        Log("%u,BADRANDSYNC,%u,%d,%d", completed_ + 1, waitedFor, slot[0].randomCheck,
            slot[waitedFor].randomCheck);
        outOfSync_ = true;
        return false;
    }
    slowest_ = 0;
    for (uint32_t player = 0; player < keys_.size(); ++player) {
        MpFrame& frame = slot[player];
        if (IsActive(player) && (slowest_ == 0 || frame.frameRate < slowest_))
            slowest_ = frame.frameRate;
        out.insert(out.end(), frame.commands.begin(), frame.commands.end());
        // An emptied place is what lets Store accept the turn 20 later that reuses this slot.
        frame = ClearedFrame();
    }
    ring_ = (ring_ + 1) % MpRingSlots;
    ++expected_;
    ++completed_;
    return true;
}

bool MpLockstep::AllIn(const std::vector<MpFrame>& slot, uint32_t& missing) const {
    for (uint32_t player = 0; player < keys_.size(); ++player) {
        if (IsActive(player) && slot[player].frameNumber == 0) {
            missing = player;
            return false;
        }
    }
    return true;
}

// Compares with the first active player: checks 7, 7, 9 name player 2, but 9, 7, 7 name player 1,
// so the named player need not be the one that drifted.
bool MpLockstep::ChecksDisagree(const std::vector<MpFrame>& slot, uint32_t& player) const {
    const MpFrame* reference = nullptr;
    for (uint32_t index = 0; index < keys_.size(); ++index) {
        if (!IsActive(index))
            continue;
        if (!reference) {
            reference = &slot[index];
        } else if (slot[index].randomCheck != reference->randomCheck) {
            player = index;
            return true;
        }
    }
    return false;
}

bool MpLockstep::FindMismatch(uint32_t& turn, uint32_t& player) const {
    if (own_ >= keys_.size())
        return false;
    for (uint32_t distance = 0; distance < MpRingSlots; ++distance) {
        const std::vector<MpFrame>& slot = slots_[(ring_ + distance) % MpRingSlots];
        uint32_t missing = 0;
        // A turn with a missing frame ends the search, as a mismatch after it could not be shown
        // to be the first.
        if (!AllIn(slot, missing))
            return false;
        if (ChecksDisagree(slot, player)) {
            turn = expected_ + distance;
            return true;
        }
    }
    return false;
}

// Discards frames already held for turns still to come, so peers must call this between the same
// two turns or their commands differ. The index and key stay, so the other players keep their
// numbers.
void MpLockstep::Deactivate(uint32_t player) {
    if (player >= active_.size())
        return;
    active_[player] = false;
    for (std::vector<MpFrame>& slot : slots_)
        slot[player] = ClearedFrame();
}

size_t MpLockstep::ActiveCount() const {
    return static_cast<size_t>(std::count(active_.begin(), active_.end(), true));
}

uint32_t MpLockstep::HighestFrame(uint32_t player) const {
    return player < highest_.size() ? highest_[player] : 0;
}

bool MpLockstep::IsActive(uint32_t player) const {
    return player < active_.size() && active_[player];
}
