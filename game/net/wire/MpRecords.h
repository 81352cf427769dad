// The records of the multiplayer messages and their one serialiser each: the
// same function writes (read false) or reads (read true), so both ends stay
// symmetric. A reader returns false on a short stream or a count over its
// bound; the caller then drops the whole message.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpSession.h"
#include "platform/net/BitStream.h"

#include <cstdint>
#include <string>
#include <vector>

// Bounds of what a peer may send.
inline constexpr size_t MpMaxPlayers = 32;
inline constexpr size_t MpMaxFrameCommands = 10;
inline constexpr size_t MpStartOptionCount = 8;
inline constexpr size_t MpMaxPolyObjects = 4096;
inline constexpr size_t MpMaxPolyPoints = 1024;
// Texts without a record field of their own (names, notes, chat) are read up
// to this many characters.
inline constexpr size_t MpTextReadMax = 512;

// One peer's commands of one frame.
struct MpFrame {
    int32_t randomCheck = 0;
    int32_t frameRate = 0;
    uint32_t frameNumber = 0;
    uint8_t playerIndex = 0;
    std::vector<GameCommand> commands;
};

// A short message about one player: officer requests and changes, drops,
// loaded maps.
struct MpPlayerNote {
    uint8_t id = 0;
    int32_t playerIndex = 0;
    OobKey key;
    std::string text;
    uint32_t value1 = 0;
    int32_t value2 = 0;
    uint32_t counter = 0;
};

// A courier message's texts and units; also carries a UI variable (name as
// message, value as order).
struct MpCourierRecord {
    uint8_t id = 0;
    int32_t senderUnit = 0;
    int32_t recipientUnit = 0;
    int32_t thirdUnit = 0;
    int32_t courierIndex = 0;
    uint32_t playerIndex = 0;
    int32_t counter = 0;
    std::string message;
    std::string order;
};

struct MpStartRecord {
    uint8_t id = 112;
    std::vector<int32_t> options;
    uint8_t aiCount = 0;
    uint8_t losTicks = 0;
    int32_t seed = 0;
    int32_t counter = 0;
};

struct MpPlayerListRecord {
    uint8_t id = 126;
    int32_t counter = 0;
    std::string scenario;
    std::vector<MpPlayer> players;
};

// The map's building polygons as exchanged: per object its height, flags,
// point count and points, flattened into two vectors.
struct MpPolyRecord {
    uint8_t id = 121;
    int32_t objectCount = 0;
    std::vector<int32_t> ints; // flags, point count per object
    std::vector<float> floats; // height, then x and y of each point
};

bool MpSerializeKey(OobKey& key, bool read, BitStream& stream);
bool MpSerializeCommand(BitStream& stream, GameCommand& command, bool read);
bool MpSerializeFrame(bool read, BitStream& stream, MpFrame& frame);
bool MpSerializePlayer(BitStream& stream, MpPlayer& entry, bool read);
bool MpSerializeNote(BitStream& stream, MpPlayerNote& note, bool read);
bool MpSerializeCourier(bool read, BitStream& stream, MpCourierRecord& record);
bool MpSerializeStart(BitStream& stream, MpStartRecord& record, bool read);
bool MpSerializePlayerList(MpPlayerListRecord& record, bool read, BitStream& stream);
bool MpSerializePolys(MpPolyRecord& record, bool read, BitStream& stream);
