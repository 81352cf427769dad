// The command record: one order or interface action, made from a command
// string by the parser, queued, copied into courier cargo and timed events,
// saved field by field and sent field by field to peers. Its layout is fixed
// at 590 bytes without padding; fields of the packed record are read and
// written by value (copy a point out, change it, store it back), never bound
// to a reference.
#pragma once

#include "game/foundation/fixed/FixedVec.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Bits of GameCommand::flags.
inline constexpr uint32_t CommandFlagPassDown = 0x1;    // "A": headquarters hand it on
inline constexpr uint32_t CommandFlagDirection = 0x2;   // a move with a direction
inline constexpr uint32_t CommandFlagForced = 0x4;      // run at once, also while paused
inline constexpr uint32_t CommandFlagInCommand = 0x8;   // recipient within the player's command
inline constexpr uint32_t CommandFlagNeedsPoint = 0x10; // "M": the command map picks the point
inline constexpr uint32_t CommandFlagWheelDest = 0x20;  // wheel to a destination
inline constexpr uint32_t CommandFlagBrigadeForm = 0x40;
inline constexpr uint32_t CommandFlagBrigadeOrder = 0x80;
inline constexpr uint32_t CommandFlagAddToQueue = 0x100;      // into the pending command list
inline constexpr uint32_t CommandFlagRemoveFromQueue = 0x200; // out of the pending command list

inline constexpr int CommandTextSize = 256;

class SaveArchive;

#pragma pack(push, 1)
struct GameCommand {
    int32_t code = 0; // index into the command vocabulary; -1 after a failed parse
    int32_t arg = 0;
    int32_t unitId = -1; // the executing unit; -1 = none
    int32_t spare = 0;   // the sending unit's id; the parser never writes it
    uint32_t flags = 0;
    FixedVec2 point;
    FixedVec2 point2;
    FixedPos amount;
    char text[CommandTextSize] = {};
    char text2[CommandTextSize] = {};
    int32_t aux1 = 0;
    int32_t aux2 = 0;
    int32_t aux3 = 0;
    uint8_t senderKey[6] = {}; // the first six bytes of the sending player's key

    // The saved fields through the archive, written or read by its direction;
    // the sender key is not saved.
    void Serialize(SaveArchive& archive);
};
#pragma pack(pop)

static_assert(sizeof(GameCommand) == 590);
static_assert(offsetof(GameCommand, code) == 0);
static_assert(offsetof(GameCommand, arg) == 4);
static_assert(offsetof(GameCommand, unitId) == 8);
static_assert(offsetof(GameCommand, spare) == 12);
static_assert(offsetof(GameCommand, flags) == 16);
static_assert(offsetof(GameCommand, point) == 20);
static_assert(offsetof(GameCommand, point2) == 36);
static_assert(offsetof(GameCommand, amount) == 52);
static_assert(offsetof(GameCommand, text) == 60);
static_assert(offsetof(GameCommand, text2) == 316);
static_assert(offsetof(GameCommand, aux1) == 572);
static_assert(offsetof(GameCommand, aux2) == 576);
static_assert(offsetof(GameCommand, aux3) == 580);
static_assert(offsetof(GameCommand, senderKey) == 584);

// A fresh record (the same as a value-initialised one): every byte zero
// except unitId = -1.
GameCommand FreshGameCommand();
// A text field up to its terminator, at most 256 characters even when the
// field carries none (records read from files or peers).
std::string CommandTextOf(const char (&field)[CommandTextSize]);
// Stores at most 255 characters and the terminator; the rest of the field is
// left as it was.
void SetCommandText(char (&field)[CommandTextSize], const std::string& text);
bool CommandTextEmpty(const char (&field)[CommandTextSize]);
