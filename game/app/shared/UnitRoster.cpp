/*
 * Answers questions about the battle's units by walking the roster through its interface. Nothing
 * is cached, so each call sees the roster as it stands at that moment. Names go through the
 * roster's own name map, while keys are found by scanning the ids in ascending order. The chain of
 * command is followed by looking superior ids up in the roster again, and an id that yields no
 * unit marks the top.
 */
#include "game/app/shared/UnitRoster.h"

#include "game/foundation/files/PathText.h"

#include <cmath>
#include <cstring>

namespace {

// Leaves the seventh byte out, so units split from one another compare as equal here.
bool SameLevels(const OobKey& a, const OobKey& b) {
    return std::memcmp(a.levels, b.levels, OobKey::LevelCount) == 0;
}

RosterUnit* SuperiorOf(const UnitRoster& roster, const RosterUnit& unit) {
    return roster.UnitAt(unit.SuperiorId());
}

// Points of a standing, truncated and clamped to the int range (NaN gives 0).
int32_t PointsAsInt(float points) {
    if (std::isnan(points))
        return 0;
    // The float constant is really 2147483648, the first value too large for the cast, so ">="
    // catches exactly the values that would overflow.
    if (points >= 2147483647.0f)
        return INT32_MAX;
    if (points <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(points);
}

} // namespace

RosterUnit* FindUnitByName(const UnitRoster& roster, const std::string& name, int32_t* index) {
    int32_t found = -1;
    if (!roster.NameIndex(UpperText(name), found))
        return nullptr;
    if (index)
        *index = found;
    return roster.UnitAt(found);
}

RosterUnit* FindUnitByKey(const UnitRoster& roster, const OobKey& key) {
    for (int32_t id = 0; id < roster.Size(); ++id) {
        RosterUnit* unit = roster.UnitAt(id);
        if (unit && OobKey::Equals(unit->Key(), key))
            return unit;
    }
    return nullptr;
}

int32_t NextFreeCompanyIndex(const UnitRoster& roster, const OobKey& key) {
    bool used[256] = {};
    for (int32_t id = 0; id < roster.Size(); ++id) {
        const RosterUnit* unit = roster.UnitAt(id);
        if (unit && SameLevels(unit->Key(), key))
            used[unit->Key().spare] = true;
    }
    // Starts at 1 because 0 is the answer for "none free". With 1, 2 and 4 in use the result is 3.
    for (int32_t n = 1; n < 256; ++n) {
        if (!used[n])
            return n;
    }
    return 0;
}

bool IsThirdNearer(const UnitRoster& roster, int32_t first, int32_t second, int32_t third) {
    const RosterUnit* a = roster.UnitAt(first);
    const RosterUnit* b = roster.UnitAt(second);
    const RosterUnit* c = roster.UnitAt(third);
    if (!a || !b || !c)
        return false;
    // Comparing squared distances gives the same order as comparing distances and needs no root.
    const FixedVec2 from = a->Location().position;
    return FixedVec2::DistanceSq(from, c->Location().position).raw <
           FixedVec2::DistanceSq(from, b->Location().position).raw;
}

int32_t LeadingSide(const UnitRoster& roster) {
    int32_t standing[3] = {};
    for (int32_t id = 0; id < roster.Size(); ++id) {
        const RosterUnit* unit = roster.UnitAt(id);
        if (!unit || SuperiorOf(roster, *unit) || !unit->IsCommander() || unit->IsEliminated())
            continue;
        const uint8_t side = unit->Key().levels[0];
        // The side indexes the array directly, so other side numbers must be kept out. A side
        // without a living top commander stays at 0 points, and of several on one side the last in
        // id order counts.
        if (side == 1 || side == 2)
            standing[side] = PointsAsInt(unit->Points());
    }
    // Widened to 64 bits because the standings may be saturated at opposite ends. Standings of 120
    // and 71 differ by 49 and give 0, while 120 and 70 give side 1.
    const int64_t lead = int64_t{standing[1]} - standing[2];
    if (lead > -50 && lead < 50)
        return 0;
    return lead > 0 ? 1 : 2;
}

RosterUnit* EnemyTopCommander(const UnitRoster& roster, int32_t side) {
    RosterUnit* top = nullptr;
    for (int32_t i = 0; i < roster.ArmyCount() && !top; ++i) {
        RosterUnit* army = roster.ArmyAt(i);
        if (army && army->Key().levels[0] != side)
            top = army;
    }
    // The step limit ends the climb even if superior ids form a loop.
    for (int32_t step = 0; top && step < roster.Size(); ++step) {
        RosterUnit* superior = SuperiorOf(roster, *top);
        if (!superior)
            break;
        top = superior;
    }
    return top;
}
