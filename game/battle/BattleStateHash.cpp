/*
 * Folds the battle into one 64-bit number by feeding its fields through a running hash.
 * BattleStateHash adds the roster's size and its units in roster order, then the tick counters,
 * the map locations and last the random generator. Each byte is mixed into the value left by those
 * before it, so the order of the Add calls and the width of each field shape the result. Hashes
 * can be compared only between builds that agree on both.
 */
#include "game/battle/BattleStateHash.h"

#include "game/battle/MapLocation.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "platform/win32/Random.h"

#include <cstring>
#include <type_traits>

namespace {

// The overloads break compound types down to arithmetic values, which the template feeds to Byte.
class Fnv1a {
public:
    // Integers and floats by their value's bytes, lowest first.
    template <class T> void Add(T value) {
        // A pointer, enum or struct without its own overload stops the build here, which keeps
        // addresses and padding out of the hash.
        static_assert(std::is_arithmetic_v<T>);
        using Bits = std::conditional_t<
            sizeof(T) == 8, uint64_t,
            std::conditional_t<sizeof(T) == 4, uint32_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
        Bits bits = 0;
        // Copying the bits keeps a float exact: 1.0f becomes 0x3F800000 and enters as 00, 00, 80,
        // 3F. The shifts below pick the bytes by value, so the host's byte order does not matter.
        std::memcpy(&bits, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            Byte(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void Add(FixedPos value) { Add(value.raw); }
    void Add(FixedVec2 value) {
        Add(value.x);
        Add(value.y);
    }
    void Add(const FixedPose& pose) {
        Add(pose.position);
        Add(pose.facing);
    }
    void Add(const OobKey& key) {
        for (uint8_t level : key.levels)
            Add(level);
    }
    void Add(const NearUnitList& list) {
        Add(list.closestId);
        Add(list.closestDistance);
        // The count goes in ahead of the entries, so the end of the list is part of the hash and
        // an entry cannot pass for a field that follows.
        Add(static_cast<uint32_t>(list.entries.size()));
        for (const auto& [id, distance] : list.entries) {
            Add(id);
            Add(distance);
        }
    }
    uint64_t Value() const { return value_; }

private:
    void Byte(uint8_t byte) {
        // FNV-1a needs the XOR before the multiplication; the unsigned product wraps modulo 2^64
        // by definition.
        value_ ^= byte;
        value_ *= 0x100000001B3u;
    }
    uint64_t value_ = 0xCBF29CE484222325u;
};

void AddFigures(Fnv1a& h, const CUnit& unit) {
    // The stored count and the number of records are hashed separately, so a difference between
    // the two also shows.
    h.Add(unit.m_figureCount);
    h.Add(static_cast<uint32_t>(unit.m_men.size()));
    for (const ManRecord& man : unit.m_men) {
        h.Add(man.men);
        h.Add(man.state);
        h.Add(man.flags);
        h.Add(man.pose);
    }
}

void AddOrders(Fnv1a& h, const CUnit& unit) {
    h.Add(unit.m_targetUnitId);
    h.Add(unit.m_guardMode);
    h.Add(unit.m_guardTarget);
    h.Add(unit.m_takeCommand);
    h.Add(unit.m_destination);
    h.Add(static_cast<uint32_t>(unit.m_waypoints.size()));
    for (FixedVec2 point : unit.m_waypoints)
        h.Add(point);
}

void AddUnit(Fnv1a& h, const CUnit& unit) {
    h.Add(unit.m_id);
    h.Add(unit.m_key);
    h.Add(unit.m_state);
    // Whether the unit's description row is in the recording is the
    // recording's own business: a load clears it for the new recording.
    h.Add(static_cast<uint8_t>(unit.m_unitFlags & ~kUnitRecorded));
    h.Add(unit.m_flags);
    h.Add(unit.m_outOfPlay);
    h.Add(unit.m_hidden);
    h.Add(unit.m_menNow);
    h.Add(unit.m_menStart);
    h.Add(unit.m_losses);
    h.Add(unit.m_kills);
    AddFigures(h, unit);
    for (int16_t level : unit.m_attrLevel)
        h.Add(level);
    for (int16_t value : unit.m_attrValue)
        h.Add(value);
    h.Add(unit.m_moraleLevel);
    h.Add(unit.m_ammo);
    h.Add(unit.m_points);
    h.Add(unit.m_aiCountdown);
    AddOrders(h, unit);
    for (int32_t event : unit.m_scriptEvent)
        h.Add(event);
    h.Add(unit.m_targets);
    h.Add(unit.m_enemiesSeen);
    h.Add(unit.m_friendsNear);
    h.Add(unit.m_seen);
    h.Add(unit.m_seenByPlayer);
}

void AddTick(Fnv1a& h, const UnitList& list) {
    h.Add(CurrentGameTime);
    h.Add(list.aiCursor);
    h.Add(list.sightCursor);
    h.Add(list.objectiveCountdown);
    h.Add(list.beatCountdown);
    h.Add(list.recordCountdown);
    h.Add(list.beatPhase);
    // A saved game leaves the visibility to be computed again at the next
    // tick; until then its old value means nothing.
    h.Add(list.visibilitySq == FixedPos{} ? FixedPos{} : list.visibility);
    // A zero square is the sign of a visibility not yet computed: with it, a leftover visibility
    // of 300 went in above as 0. The square itself is added either way.
    h.Add(list.visibilitySq);
}

void AddLocations(Fnv1a& h) {
    // Without map locations nothing is added, so such a battle hashes like one whose location list
    // is empty.
    if (!TheMapLocations)
        return;
    for (const auto& location : TheMapLocations->locations) {
        h.Add(location->active);
        h.Add(location->completed);
        h.Add(location->holderArmy);
        h.Add(location->holderCommander);
        h.Add(location->runnerUpArmy);
        h.Add(location->holderMen);
        h.Add(location->runnerUpMen);
        h.Add(location->holdTime);
    }
}

} // namespace

uint64_t BattleStateHash(const UnitList& list) {
    Fnv1a h;
    h.Add(static_cast<uint32_t>(list.roster.size()));
    for (const CUnit* unit : list.roster)
        AddUnit(h, *unit);
    AddTick(h, list);
    AddLocations(h);
    // Two battles that look alike but stand at different points of the random sequence would part
    // at a later draw, so the generator's state and the draw count go in too.
    h.Add(plat::randState());
    h.Add(RandDrawCount.load());
    return h.Value();
}
