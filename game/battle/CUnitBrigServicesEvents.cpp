// What a headquarters judges of its units and of the enemy in sight for the
// AI plug-in, and the runner of its own battle-script events.
#include "game/app/shared/GameApp.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnitBrig.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/Personalities.h"
#include "game/units/UnitServices.h"

namespace {

// Judges whether a unit is fit to attack or needs ammunition, remembers the closest enemy
// sighting, and fires the headquarters' script events when their conditions hold. EnemyInSight
// keeps the sighting in m_sightedEnemy with its distance and time; RunScriptEvents reads that
// memory without refreshing it, so its distance event is only as fresh as the last EnemyInSight
// call. RunScriptEvents deals with elimination and capture first and with a threatened commander
// last.
constexpr int kRestedLevel = 5;
constexpr int kPersonalityAttackMorale = 12;
constexpr int kPersonalityResupplyRounds = 8;
constexpr int kDefaultAttackMorale = 5;
constexpr GameTick kSightingKept = 10800;
constexpr GameTick kEventWindow = 64800;
constexpr GameTick kGradeAfter = 1296000;
constexpr GameTick kFailCheckAfter = 648000;
constexpr float kFailPoints = -100000.0f;
constexpr int kArrivedYards = 100;

} // namespace

bool CUnitBrig::UnitQualifies(int threshold, CUnit& unit) {
    // Either the unit or its headquarters holding a fort is enough to rule the unit out.
    if (unit.AttributeLevel(kAttrFatigue) < kRestedLevel || (unit.m_flags & kWorkHoldingFort) ||
        (m_flags & kWorkHoldingFort))
        return false;
    // A threshold of -1 asks for the default: the attack morale of the order's personality, or 5
    // when there is no personality record.
    if (threshold == -1) {
        threshold = m_orderPersonality && m_orderPersonality->record
                        ? m_orderPersonality->Value(kPersonalityAttackMorale)
                        : kDefaultAttackMorale;
    }
    return unit.AttributeLevel(kAttrMorale) >= threshold && unit.CanEngageUnit(nullptr, 0);
}

// A unit with no ammunition needs resupply whether or not a wagon can be found. Otherwise the
// personality sets the limit: with a value of 8, a unit with 9 rounds per man is refused, while
// one with 8 goes on to the wagon search.
bool CUnitBrig::NeedsResupply(const CUnit& unit, CUnitBrig& hq) {
    if (unit.m_ammo < 1)
        return true;
    const Personality* personality = hq.m_orderPersonality;
    if (!personality || !personality->record)
        return false;
    const int rounds = personality->Value(kPersonalityResupplyRounds);
    if (rounds == 0 || unit.RoundsPerMan() > rounds)
        return false;
    FixedPos distanceSq;
    const CUnit* wagon = FindNearestSupport(hq, kBranchAmmunition, unit.Location(), distanceSq);
    // Both distances are squared, so no root is needed. An empty wagon does not count.
    return wagon && wagon->m_ammo > 0 && distanceSq <= personality->firstDistanceSq;
}

CUnit* CUnitBrig::EnemyInSight(FixedPos& distance) {
    FixedPos nearest;
    CUnit* found = NearestTarget(nearest, false);
    // An earlier sighting outlives a farther or missing new one for up to 10800 ticks, as long as
    // that enemy is present. Its time is not renewed while it is kept, so the distance returned
    // can be that of an older sighting.
    const bool keep = m_sightedEnemy && (!found || nearest >= m_sightedEnemyDist) &&
                      CurrentGameTime - m_sightedEnemyTime <= kSightingKept &&
                      m_sightedEnemy->IsPresent();
    if (!keep) {
        m_sightedEnemy = found;
        m_sightedEnemyDist = nearest;
        m_sightedEnemyTime = CurrentGameTime;
    }
    distance = m_sightedEnemyDist;
    return m_sightedEnemy;
}

bool CUnitBrig::RegimentEventRecent() const {
    for (const CUnit* unit : m_subordinates) {
        if ((unit->m_unitFlags & kUnitFireBlocked) &&
            CurrentGameTime - unit->m_lastShockTime < kEventWindow)
            return true;
    }
    return false;
}

// Returns true when the headquarters was eliminated, captured or is withdrawing; otherwise the
// result tells whether kWorkOffMarch is set.
bool CUnitBrig::RunScriptEvents() {
    // CheckEliminated also carries out the elimination and answers true only on that call, so the
    // give-up event has to be run here.
    if (CheckEliminated()) {
        RunPendingEvent(kEvtGiveUp);
        return true;
    }
    if (CheckCommanderCapture())
        return true;
    const auto pending = [this](int slot) { return m_scriptEvent[static_cast<size_t>(slot)]; };
    const auto fireWhen = [this](int slot, bool condition) {
        if (condition)
            RunPendingEvent(slot);
    };
    const FixedPos arrivedRange = YardsToUnits(kArrivedYards);
    const auto arrived = [&](int slot) {
        const GameCommand* command = FindTriggeredCommand(pending(slot));
        return command && FixedVec2::DistanceSq(command->point, Location()) <
                              FixedMul(arrivedRange, arrivedRange);
    };
    // The first arrival event waits until the subordinates stand still too; the second needs only
    // the headquarters itself to have stopped.
    if (!IsMoving(true))
        fireWhen(kEvtArrived, arrived(kEvtArrived));
    if (!IsMoving(false))
        fireWhen(kEvtIArrived, arrived(kEvtIArrived));
    fireWhen(kEvtFighting, IsDeployed());
    fireWhen(kEvtGrade, CurrentGameTime > kGradeAfter &&
                            TheBattleScript.GradeReached(pending(kEvtGrade), m_points));
    fireWhen(kEvtFailCheck, CurrentGameTime > kFailCheckAfter &&
                                OobKey::Equals(m_key, App.playerKey) && m_points <= kFailPoints);
    const GameCommand* distTarget = FindTriggeredCommand(pending(kEvtDistTarget));
    // The command's amount is in yards and is converted to map units before it is compared with
    // the remembered distance.
    fireWhen(kEvtDistTarget, distTarget && m_sightedEnemy &&
                                 m_sightedEnemyDist < FixedMul(distTarget->amount, UnitsPerYard));
    if (ObjectiveLost())
        RunPendingEvent(kEvtGiveUp);
    // The order of the tests matters: WithdrawIfThreatened issues movement orders, and a human
    // commander must not receive them.
    if (IsHumanCommanded() || !WithdrawIfThreatened())
        return (m_flags & kWorkOffMarch) != 0;
    return true;
}
