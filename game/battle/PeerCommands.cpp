/*
 * Decides whether a command record may run, using only the record, the session's players and the
 * unit list. The sender's key is rebuilt from the record, then tested from the widest permission
 * to the narrowest, and whatever passes none is logged and refused.
 */
#include "game/battle/PeerCommands.h"

#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool SameLevels(const OobKey& a, const OobKey& b) {
    return std::equal(std::begin(a.levels), std::end(a.levels), std::begin(b.levels));
}

bool IsHostKey(const OobKey& key) {
    const MpPlayer* host = MpPlayerAt(MpSession->players, 0);
    return host && SameLevels(host->key, key);
}

bool MayOrderUnit(const UnitList& list, const GameCommand& command, const OobKey& sender) {
    const CUnit* unit = list.GetUnit(command.unitId);
    return unit && UnitAtOrBelowKey(*unit, sender);
}

} // namespace

bool UnitAtOrBelowKey(const CUnit& unit, const OobKey& key) {
    // Equality is tested separately because the depth test covers only units below the key.
    return SameLevels(unit.m_key, key) || OobKey::SubordinateDepth(unit.m_key, key) > 0;
}

OobKey CommandSenderKey(const GameCommand& command) {
    OobKey key;
    // Stops the build if the stamped bytes could overrun the key's levels in the copy below.
    static_assert(sizeof command.senderKey <= sizeof key.levels);
    std::memcpy(key.levels, command.senderKey, sizeof command.senderKey);
    return key;
}

bool PeerCommandAccepted(const UnitList& list, const GameCommand& command) {
    // Must come first: the host test below dereferences the session.
    if (!MpSession)
        return true;
    const OobKey sender = CommandSenderKey(command);
    if (OobKey::IsEmpty(sender) || IsHostKey(sender) || command.code == CmdMultiCourMsg)
        return true;
    const CommandClass kind = CommandClassOf(command.code);
    if (kind == CommandClass::Chat)
        return true;
    // A unit id that finds no unit is refused too.
    if (kind == CommandClass::UnitOrder && MayOrderUnit(list, command, sender))
        return true;
    std::string key;
    OobKey::PrependTo(key, sender);
    Log("Peer command refused: code %d, key %s unit %d", command.code, key.c_str(), command.unitId);
    return false;
}
