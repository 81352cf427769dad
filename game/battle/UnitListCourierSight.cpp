// The sight job of a courier unit: its riders ride apart, so each is judged
// on its own against every enemy unit and every enemy rider in view. Riders
// keep only the enemies near them; they have no fire or friends list.
#include "game/app/shared/UiUtilities.h"
#include "game/battle/SightPass.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/units/Couriers.h"
#include "game/units/SightList.h"
#include "game/units/UnitList.h"

namespace {

// The enemy (a unit or another courier's rider) against the rider.
void MeetEnemy(const UnitList& list, CUnit& rider, const CUnit& enemy) {
    const int army = enemy.m_key.levels[0];
    if ((SightPass::UnitFlags(enemy) & (kUnitEliminated | kUnitPlaceholder)) || enemy.m_outOfPlay ||
        enemy.m_hidden || army == 0 || army == rider.m_key.levels[0] ||
        SquaredMapDistance(enemy.Location(), rider.Location()) > list.visibilitySq) {
        return;
    }
    const FixedPos d = SightPass::FootprintDistance(rider, enemy);
    if (!(rider.m_seen && enemy.m_seenAtPass)) {
        if (d > SightPass::CloseSightDistance() && !SightPass::PairSees(rider, enemy, d, true)) {
            return;
        }
        UnitList::MarkSeenBy(rider, enemy);
    }
    if (enemy.IsPresent()) {
        SightList::AddUnit(rider.m_targets, enemy, d);
    }
}

void SightRider(const UnitList& list, CUnit& rider) {
    SightPass::ResetSight(rider);
    for (const CUnit* other : list.roster) {
        if (!other) {
            continue;
        }
        const auto* courier = dynamic_cast<const CSoldCour*>(other);
        if (!courier) {
            MeetEnemy(list, rider, *other);
            continue;
        }
        for (const auto& enemyRider : courier->m_couriers) {
            MeetEnemy(list, rider, *enemyRider);
        }
    }
}

} // namespace

void UnitList::CourierSightJob(PoolJob* job) {
    const auto& list = *reinterpret_cast<const UnitList*>(job->data[0]);
    CUnit& unit = *reinterpret_cast<CUnit*>(job->data[1]);
    SightPass::ResetSight(unit);
    auto* courier = dynamic_cast<CSoldCour*>(&unit);
    if (!courier) {
        return;
    }
    for (const auto& rider : courier->m_couriers) {
        SightRider(list, *rider);
    }
}
