/*
 * Builds commands for a unit, tells players' units from others, and copies values into and out of
 * the packed command record.
 */
#include "game/battle/BrigCommandHelpers.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/units/UnitServices.h"

#include <cstddef>
#include <cstring>

std::string BoundedCommandText(const char (&field)[CommandTextSize]) {
    // The scan stops one short of the field's size, so an unterminated field still gives a bounded
    // string and its last byte is never read.
    return std::string(field, strnlen(field, CommandTextSize - 1));
}

bool IsPlayersUnit(const CUnit& unit) {
    return OobKey::Equals(unit.m_key, App.playerKey) ||
           (MpSession && MpFindPlayerByKey(unit.m_key));
}

GameCommand CommandFor(const CUnit& unit, int32_t code, uint32_t flags) {
    // Fields not set below keep the values of a fresh command.
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.unitId = unit.m_id;
    command.flags = flags;
    return command;
}

FixedVec2 CommandPoint(const GameCommand& command) {
    FixedVec2 point;
    // A member of a packed record may be misaligned, so its bytes are copied from its offset
    // instead of binding a reference to it.
    std::memcpy(&point, reinterpret_cast<const char*>(&command) + offsetof(GameCommand, point),
                sizeof point);
    return point;
}

FixedVec2 CommandPoint2(const GameCommand& command) {
    FixedVec2 point;
    std::memcpy(&point, reinterpret_cast<const char*>(&command) + offsetof(GameCommand, point2),
                sizeof point);
    return point;
}

FixedPos CommandAmount(const GameCommand& command) {
    FixedPos amount;
    std::memcpy(&amount, reinterpret_cast<const char*>(&command) + offsetof(GameCommand, amount),
                sizeof amount);
    return amount;
}

void SetCommandAmount(GameCommand& command, FixedPos amount) {
    std::memcpy(reinterpret_cast<char*>(&command) + offsetof(GameCommand, amount), &amount,
                sizeof amount);
}
