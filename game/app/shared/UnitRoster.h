// The battle's units as the command code reads them: a roster indexed by unit
// id, the map from upper-case unit names to roster indices and the list of
// armies, with the queries that find units by name, key and distance. The
// battle's unit list implements the roster; tests use small fakes.
#pragma once

#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <string>

// A formation's extent measured from the unit's anchor point.
struct FormationExtent {
    FixedPos left;
    FixedPos front;
    FixedPos right;
    FixedPos rear;
};

class RosterUnit {
public:
    virtual ~RosterUnit() = default;
    virtual int16_t Id() const = 0;
    // Negative for a top commander.
    virtual int16_t SuperiorId() const = 0;
    // The first byte is the side; the seventh tells apart units split from one.
    virtual OobKey Key() const = 0;
    virtual float Points() const = 0;
    // The destination as forwarded by couriers, the unit's own one, and the
    // lead figure's place.
    virtual FixedPose Destination() const = 0;
    virtual FixedPose OwnDestination() const = 0;
    virtual FixedPose Location() const = 0;
    // The extent of the unit's current formation.
    virtual FormationExtent FormationPosition() const = 0;
    virtual bool IsCommander() const = 0;
    // Surrendered or eliminated (the unit flag that also makes it unavailable).
    virtual bool IsEliminated() const = 0;
};

class UnitRoster {
public:
    virtual ~UnitRoster() = default;
    virtual int32_t Size() const = 0;
    // Null for an id outside the roster.
    virtual RosterUnit* UnitAt(int32_t id) const = 0;
    // The roster index stored under an upper-case name (it may lie outside
    // the roster); false when the name is not in the map.
    virtual bool NameIndex(const std::string& upperName, int32_t& index) const = 0;
    virtual int32_t ArmyCount() const = 0;
    virtual RosterUnit* ArmyAt(int32_t index) const = 0;
};

// The unit of that name (upper-cased first); the index found goes to `index`
// when given, even when it names no unit. Not found: null, `index` untouched.
RosterUnit* FindUnitByName(const UnitRoster& roster, const std::string& name,
                           int32_t* index = nullptr);
// The first unit whose seven key bytes equal the key.
RosterUnit* FindUnitByKey(const UnitRoster& roster, const OobKey& key);
// The smallest seventh key byte from 1 to 255 that no unit with the same six
// level bytes uses; 0 when all are taken.
int32_t NextFreeCompanyIndex(const UnitRoster& roster, const OobKey& key);
// Whether the third unit is strictly nearer to the first than the second is
// (squared distances between lead figures); false when an id names no unit.
bool IsThirdNearer(const UnitRoster& roster, int32_t first, int32_t second, int32_t third);
// 1 or 2 when that side's top commander leads the other's by 50 points or
// more, else 0. Only sides 1 and 2 count.
int32_t LeadingSide(const UnitRoster& roster);
// The top of the chain of command above the first army of another side; null
// when there is none. The climb stops at a superior id naming no unit and
// after as many steps as the roster has units.
RosterUnit* EnemyTopCommander(const UnitRoster& roster, int32_t side);
