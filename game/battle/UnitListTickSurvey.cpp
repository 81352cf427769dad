// The objective survey of the battle tick: one pass over the units counts
// the men of each army within each open objective and picks each army's
// leading commander there, for the hold rule.
#include "engine/core/CBench.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/UnitListTick.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Army 0 names a commander only; armies 1-4 also count men.
constexpr int32_t kLastSurveyArmy = kSurveyArmies;

// Whether the unit counts for the location by its army value.
bool CountsFor(const CUnit& unit, const MapLocation& location) {
    if (location.army == 0)
        return unit.PlayerCanCommand();
    if (location.army == kLocationEverybody)
        return true;
    return unit.m_key.levels[0] == location.army;
}

bool WithinRadius(const CUnit& unit, const MapLocation& location) {
    return FixedVec2::DistanceSq(unit.Location(), location.pose.position) <= location.radiusSq;
}

// The player's own key, or in multiplayer any human player's.
bool IsHumanOwn(const CUnit& unit) {
    return OobKey::Equals(unit.m_key, App.playerKey) ||
           (MpSession && MpFindPlayerByKey(unit.m_key));
}

void ChooseCommander(const UnitList& list, const CUnit& unit, int32_t& held) {
    const CUnit* current = list.GetUnit(held - 1);
    bool replace = !current;
    if (current) {
        if (IsHumanOwn(unit))
            replace = true;
        else if (!IsHumanOwn(*current))
            replace = OobKey::LevelsBelow(unit.m_key) > OobKey::LevelsBelow(current->m_key);
    }
    if (replace)
        held = unit.m_id + 1;
}

void AddMen(int32_t& count, int32_t men) {
    const int64_t sum = int64_t{count} + men;
    count = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

void SurveyUnit(const UnitList& list, const CUnit& unit, std::vector<SurveyRow>& rows) {
    const int32_t army = unit.m_key.levels[0];
    if (army > kLastSurveyArmy)
        return;
    for (SurveyRow& row : rows) {
        const MapLocation* location = TheMapLocations->At(row.location);
        if (!location || !CountsFor(unit, *location) || !WithinRadius(unit, *location))
            continue;
        if (unit.IsCommander())
            ChooseCommander(list, unit, row.survey.commanders[static_cast<size_t>(army)]);
        else if (army > 0 && unit.CanHoldObjective())
            AddMen(row.survey.men[static_cast<size_t>(army)], unit.m_menNow);
    }
}

} // namespace

void tick::SurveyObjectives(const UnitList& list, TickFrame& frame) {
    CBench bench("UnitList,Update VP");
    if (frame.surveyFrame && !frame.frozen && TheMapLocations && !frame.rows.empty()) {
        for (const CUnit* unit : list.roster) {
            if (tick::Present(*unit))
                SurveyUnit(list, *unit, frame.rows);
        }
    }
    bench.End();
    ReceivePackets(frame);
}
