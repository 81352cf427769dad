// The multiplayer session: one host and up to 31 clients in a star, every
// client connected to the host only; the host relays what one client sends
// to the others. The session owns the network peer; everything runs on the
// main thread, the network being serviced by MpReceivePackets.
#pragma once

#include "game/app/shared/MpSession.h"
#include "game/net/MpLockstep.h"
#include "game/net/wire/MpFileChunk.h"
#include "game/net/wire/MpRecords.h"
#include "platform/net/NetPeer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Game message ids; the transport's own are below 110.
enum MpMessageId : uint8_t {
    eActServInit = 110,
    eActJoin = 111,
    eActStartGame = 112,
    eActUpdate = 114,
    eActChat = 115,
    eActTeamChat1 = 116,
    eActTeamChat2 = 117,
    eActCourMsg = 118,
    eActOneFrame = 119,
    eActVar = 120,
    eActPolys = 121,
    eActNeedPolys = 122,
    eActSetOff = 123,
    eActDropped = 124,
    eActOffChange = 125,
    eActPlyrList = 126,
    eActMapLoaded = 128,
    eActDataFiles = 129,
    eActError = 151,
    eActScenFiles = 152,
};

inline constexpr uint32_t MpNoPlayerIndex = 9999;
inline constexpr const char* MpVersionText = "1.0106";

// The local player as the session knows it.
struct MpLocalInfo {
    uint32_t playerIndex = MpNoPlayerIndex;
    int32_t percentage = 100;
    bool host = false;
    uint64_t mapCheck = 0;
    uint64_t ruleCheck = 0;
    std::string spare;
    std::string name;
    SystemAddress address;
};

// How a session starts: what the multiplayer screen's variables hold.
struct MpSessionSetup {
    bool host = true;
    std::string name;
    int32_t percentage = 100;
    std::string serverAddress;
    uint16_t port = 0;
    std::string password;
    // Where the peer binds; empty for every address.
    std::string bindAddress;
    // Test hooks of the peer's network simulator: the share of arriving
    // datagrams it drops, and the extra latency of what it receives, min to
    // min + variance ms (all 0: none). Set by the program that opens the
    // session, never from the network.
    double simulatedLoss = 0;
    uint16_t simulatedMinPingMs = 0;
    uint16_t simulatedPingVarianceMs = 0;
};

// How long a turn lasts: passes of so many game ticks, and the passes a
// faster peer skips after each one to keep to the slowest peer's frame rate.
struct MpPace {
    int32_t ticksPerFrame = 18;
    int32_t framesPerTurn = 4;
    int32_t paceWait = 0;
};

// The per-pass counters of the lockstep's drive.
struct MpStepState {
    MpPace pace;
    int32_t passCounter = 1;
    int32_t curWait = 0;
    int32_t framesThisTurn = 0;
    bool frameSent = false;
    // The own frame packets sent: their count, bytes and the largest.
    uint32_t framePackets = 0;
    uint64_t framePacketBytes = 0;
    size_t largestFramePacket = 0;
    // Since when the random checks disagreed (the host waits for its clients
    // to find the same and leave).
    std::optional<std::chrono::steady_clock::time_point> outOfSyncSince;
};

struct MpNetSession : MultiplayerSession {
    int32_t pendingListResends = 0;
    uint32_t seed = 0;
    bool joined = false;
    bool inBattle = false;
    bool closing = false;
    uint32_t messageCounter = 0;
    int32_t courierCounter = 0;
    MultiplayerPlayer localRecord;
    MpLocalInfo local;
    std::string scenario;
    std::string password;
    NetPeer peer;
    std::unique_ptr<MpPolyRecord> polys;
    std::map<int64_t, MpCourierRecord> couriers;
    MpLockstep lockstep;
    MpFileReceiver files;
    MpStepState step;
    // Players who left during the battle, each removed once the completed
    // turns reach its note's first value.
    std::deque<MpPlayerNote> pendingDrops;
    // The host's start record: the settings every peer plays with.
    MpStartRecord start;
    // The interface variables the host's texts showed before the battle.
    std::vector<std::string> mirroredVariables;

    uint32_t NextCounter() { return messageCounter++; }
};

// The session while one exists (MpSession points at the same object).
extern MpNetSession* TheMpSession;

// The connection password: the setting, else the game's default.
std::string MpConnectionPassword();

// The setup the multiplayer screen's variables give; in the test mode the
// test name and 100 %, and a client simulates a poor network.
MpSessionSetup MpSetupFromScreens();
// Command 114: a session from the multiplayer screen's variables.
void MpOpenSession();
// Ends any session and starts a new one; false when the peer failed to
// start (the session stays, as a host that says so).
bool MpOpenSessionWith(const MpSessionSetup& setup);
// Ends the session; in the test mode the program ends with it.
void MpLeaveSession(bool backToMainScreen);
void MpKick();
// Services the network for up to `ms` and handles what arrived.
void MpReceivePackets(MpNetSession& session, uint32_t ms);
// Handles one packet; true once a join request was answered or sent.
bool MpPacketLoop(MpNetSession& session, const NetPacket& packet);
// Commands 114 to 210 of the multiplayer screens; true when handled.
bool MpRunCommand(const std::string& text1, const std::string& text2, const GameCommand& command);

// Logs the text and, outside a battle, lists it in "&formatgamechat".
void MpMessage(const std::string& text);
// Sends the stream to the target (unassigned: to everyone) on the channel.
void MpSendTo(const SystemAddress& target, MpNetSession& session, uint8_t id,
              const BitStream& stream, uint8_t channel = 5);
// Relays a client's message unchanged to every other client (host only).
void MpRelay(MpNetSession& session, const NetPacket& packet, uint8_t channel);
// The transport's name of a message id below 104; null for the others.
const char* MpPacketName(uint8_t id);
