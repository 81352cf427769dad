// The think step: the unit's bookkeeping of each tick (morale level,
// engagement, sound, script triggers, fatigue, countdowns), the hand-over to
// its type's AI plug-in when its decision time has come, and the halt on an
// approaching enemy. Every stage is traced into the sync log.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/MapTypes.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"
#include "game/units/UnitTypes.h"

#include <cstdio>

namespace {

constexpr int32_t kShockWindow = 64800;
constexpr int kArrivedYards = 100;

int32_t Whole(FixedPos value) {
    return static_cast<int32_t>(FixedPos::ToInt(value));
}

// Guards the trace calls of the think step, so their arguments are not computed while the log is
// closed.
bool Tracing() {
    return MpLogFile.IsOpen();
}

} // namespace

// Also called at the start of UpdateState. The morale level is worked out from the current value,
// because at this point in Think m_moraleLevel still holds the level of the previous pass.
void CUnit::StartThinkTrace(int ticks) const {
    const int32_t morale = AttributeValue(kAttrMorale);
    const FixedVec2 facing = Facing();
    const FixedVec2 at = Location();
    MpLog("%d,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%3.1f,%d,%u,"
          "%u\n",
          CurrentGameTime, Name(), m_id, m_menNow, m_figureCount, morale,
          AttributeValue(kAttrFatigue), ticks, m_leaderBonus, m_supportBonus,
          App.unitAttributes->LevelOf(kAttrMorale, morale),
          FixedPos::ToFloat(m_destination.position.x), FixedPos::ToFloat(m_destination.position.y),
          FixedPos::ToFloat(m_destination.facing.x), FixedPos::ToFloat(m_destination.facing.y),
          FixedPos::ToFloat(facing.x), FixedPos::ToFloat(facing.y), FixedPos::ToFloat(at.x),
          FixedPos::ToFloat(at.y), m_state, unsigned{m_unitFlags}, m_flags);
}

// Writes the closing line for both ways out of a full think. The format's asterisks take p before
// each number, so the argument order must stay in step with the format.
void CUnit::EndThinkTrace(bool afterPlugin) const {
    const int32_t morale = AttributeValue(kAttrMorale);
    const FixedVec2 facing = Facing();
    const FixedVec2 at = Location();
    // Two decimals after a plug-in decision, which ends with the state.
    const int p = afterPlugin ? 2 : 1;
    char tail[32] = "";
    // The longest tail, two ten-digit numbers with their commas, needs 23 bytes with the
    // terminator and fits the buffer. After a plug-in decision it stays empty.
    if (!afterPlugin)
        std::snprintf(tail, sizeof tail, ",%u,%u", m_flags, unsigned{m_unitFlags});
    MpLog("%d,ENDUPDATE_AI,%d,%d,%d,%d,%d,%d,%d,%3.*f,%3.*f,%3.*f,%3.*f,%3.*f,%3.*f,%3.*f,%3.*f,%d%"
          "s\n",
          CurrentGameTime, m_menNow, m_figureCount, morale, AttributeValue(kAttrFatigue),
          m_leaderBonus, m_supportBonus, App.unitAttributes->LevelOf(kAttrMorale, morale), p,
          FixedPos::ToFloat(m_destination.position.x), p,
          FixedPos::ToFloat(m_destination.position.y), p, FixedPos::ToFloat(m_destination.facing.x),
          p, FixedPos::ToFloat(m_destination.facing.y), p, FixedPos::ToFloat(facing.x), p,
          FixedPos::ToFloat(facing.y), p, FixedPos::ToFloat(at.x), p, FixedPos::ToFloat(at.y),
          m_state, tail);
}

void CUnit::ThinkSound() {
    const int32_t playerSide = App.playerKey.levels[0];
    // The unit is heard when the player's side is 0, when it is on the player's side, or when it
    // is seen.
    const bool heard = playerSide == 0 || playerSide == m_key.levels[0] || m_seen;
    if (heard) {
        // A sound starts only while the loop slot is empty, so a loop already playing is not
        // restarted on each tick.
        if (m_loopSfxSlot.Slot() < 0)
            StartStateSound();
    } else if (m_loopSfxSlot.Slot() >= 0) {
        ReleaseSfxInstance(m_loopSfxSlot);
        ReleaseSfxInstance(m_stateSfxSlot);
    }
}

void CUnit::RunScriptTriggers() {
    const FixedPos arrivedRange = FixedMul(FixedPos::FromInt(kArrivedYards), UnitsPerYard);
    // Arrival needs a unit at rest and a command waiting on the event, with its point under 100
    // yards away. Comparing squares avoids a square root.
    const auto arrived = [&](int32_t event) {
        const GameCommand* command = FindTriggeredCommand(event);
        return !IsMoving(false) && command &&
               FixedVec2::DistanceSq(command->point, Location()) <
                   FixedMul(arrivedRange, arrivedRange);
    };
    // The command's amount is read as a distance in yards. The closest unit is asked for first, so
    // closestDistance is used only when there is an enemy.
    const auto nearTarget = [&](int32_t event) {
        const GameCommand* command = FindTriggeredCommand(event);
        return m_enemiesSeen.ClosestUnit() && command &&
               m_enemiesSeen.closestDistance < FixedMul(command->amount, UnitsPerYard);
    };
    // Runs one slot: an event of 0 is skipped, and otherwise the return value of the trigger
    // replaces the event. The slot therefore holds whatever is to be tested on the next pass.
    const auto check = [&](int slot, auto condition) {
        int32_t& event = m_scriptEvent[static_cast<size_t>(slot)];
        if (event != 0 && condition(event))
            event = TriggerScriptEvent(event, *this);
    };
    check(kEvtSeeTarget, [&](int32_t) { return m_targets.ClosestUnit() != nullptr; });
    check(kEvtGiveUp, [&](int32_t) { return m_moraleLevel <= 1; });
    check(kEvtFighting, [&](int32_t) { return IsDeployed(); });
    check(kEvtArrived, arrived);
    check(kEvtDistTarget, nearTarget);
    check(kEvtIArrived, arrived);
    // The slots are tested in this order, so a unit at morale level 1 can fire both its give-up
    // event and this one in a single pass, give-up first.
    check(kEvtInTrouble, [&](int32_t) { return m_moraleLevel <= 3; });
}

void CUnit::ApplyFatigue() {
    // Both attribute arrays must reach the fatigue index, as AddToValue is handed the two of them.
    if (m_attrValue.size() <= kAttrFatigue || m_attrLevel.size() <= kAttrFatigue)
        return;
    const int32_t modifier = App.unitAttributes->ModifierSum(24, m_attrLevel.data());
    const MapBrush* brush = BrushUnder();
    const int32_t change = App.stateTables->FatigueChange(
        m_state, UnitTypeParam(), brush ? brush->blocksLowDetail : 0, modifier);
    // A negative change, which lowers fatigue, is applied on every call; a rise waits for beat
    // phase 0. Think already limits the calls to ticks where the beat countdown is 0.
    if (change < 0 || TheUnitList.beatPhase == 0)
        App.unitAttributes->AddToValue(kAttrFatigue, m_attrValue.data(), change, m_attrLevel.data(),
                                       0, -1);
}

// Returns true when the plug-in answered 0, which ends the think step at once. Any other answer, a
// missing plug-in or AI switched off returns false, and Think goes on to the halt check.
bool CUnit::Decide(int ticks, bool fullPass) {
    // The countdown and the request flag are reset before the plug-in runs, so a new request
    // raised during the decision is kept for the next Think.
    m_aiCountdown = m_aiInterval;
    m_flags &= ~kWorkDecideNow;
    ChangeMorale(0, 0);
    if (Tracing())
        MpLog("%d,AITICKS,%d,%d,%d,%d,%d,%d,%d\n", CurrentGameTime, m_aiCountdown, int{fullPass},
              m_moraleLevelPrev, m_moraleLevel, TheUnitList.aiCallCount,
              static_cast<int>(m_targets.entries.size()), Whole(m_targets.ClosestDistanceOrFar()));
    if (!OptionLimits.noAi) {
        ++TheUnitList.aiCallCount;
        const VuxAiFunc decide =
            m_classType && m_classType->type ? m_classType->type->aiFunc : nullptr;
        if (decide) {
            CBench bench("UnitUpdate,Think", Name());
            const int32_t result = decide(ticks, reinterpret_cast<VuxUnit*>(this));
            // Stopped here so that the time spent writing the trace is not counted as thinking.
            bench.End();
            if (result == 0) {
                // Think returns straight after this, without reaching its own closing trace, so
                // the line is written here.
                if (Tracing())
                    EndThinkTrace(true);
                return true;
            }
        }
    }
    if (Tracing()) {
        if (IsHumanCommanded())
            MpLog("%d,USERAI,%d,%d,1\n", CurrentGameTime, m_id, int{m_takeCommand});
        else
            MpLog("%d,COMPAI,%d,%d,2\n", CurrentGameTime, m_id, int{m_takeCommand});
    }
    return false;
}

void CUnit::HaltOnApproach() {
    // A halt range of zero turns the check off. The comparison is strict: an enemy exactly at the
    // range does not stop the unit.
    if (m_haltRange == FixedPos{} || !m_enemiesSeen.ClosestUnit() ||
        !(m_enemiesSeen.closestDistance < m_haltRange))
        return;
    GameCommand stop = FreshGameCommand();
    stop.code = CmdStop;
    stop.unitId = m_id;
    ExecuteCommand(stop);
}

// The order matters: levels are refreshed first, then triggers and fatigue, then the countdowns
// and capture checks, and only a unit still in the field gets to decide.
void CUnit::Think(int ticks, bool fullPass) {
    CBench all("UnitUpdate,--ALL--");
    if (Tracing())
        StartThinkTrace(ticks);
    if (m_unitFlags & kUnitEliminated) {
        DisperseStep(ticks);
        return;
    }
    // The old level is saved before the refresh, since the comparison further down uses the pair
    // to force a decision when morale has changed level.
    m_moraleLevelPrev = m_moraleLevel;
    m_moraleLevel = AttributeLevel(kAttrMorale);
    m_wasEngaged = m_engaged;
    m_engaged = !m_enemiesSeen.entries.empty();
    const FixedVec2 at = Location();
    m_soundPos = {FixedPos::ToFloat(at.x), FixedPos::ToFloat(m_height), FixedPos::ToFloat(at.y)};
    ThinkSound();
    // The shaken mark goes when 64800 units of game time have passed since the last shock, or as
    // soon as an enemy is in sight. A shock at 10000 wears off at 74800 if nobody is seen.
    if (CurrentGameTime - m_lastShockTime >= kShockWindow || !m_enemiesSeen.entries.empty())
        m_unitFlags &= static_cast<uint8_t>(~kUnitShaken);
    if (m_blockedTicks > 0)
        m_blockedTicks -= ticks;
    // Gives the lead figure a usable direction, because a zero vector points nowhere.
    if (!m_men.empty() && FixedVec2::IsZero(m_men[0].pose.facing))
        m_men[0].pose.facing = FixedVec2::FromInts(1, 0);
    if (!IsCommander() && m_primaryId == -1)
        RunScriptTriggers();
    if (!IsCommander() && BranchType() != kBranchCourier && TheUnitList.beatCountdown == 0)
        ApplyFatigue();
    if (m_fleeCountdown > 0 && (m_state == 9 || m_state == 10 || m_state == 12))
        m_fleeCountdown -= ticks;
    m_aiCountdown -= ticks;
    // Capture is possible only after the flee countdown has run out, so a positive countdown gives
    // a fleeing unit a period of grace. State 12 is taken on contact, while 9 and 10 get the
    // overrun roll.
    if (m_fleeCountdown < 1) {
        const bool taken = m_state == 12                   ? CheckCapture()
                           : m_state == 9 || m_state == 10 ? CheckOverrun()
                                                           : false;
        if (taken)
            return;
    }
    if (Tracing())
        MpLog("%d,PREAI,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%u,%u\n", CurrentGameTime,
              int{fullPass}, m_aiCountdown, TheUnitList.aiCallCount, m_moraleLevelPrev,
              m_moraleLevel, AttributeValue(kAttrMorale), AttributeValue(kAttrFatigue),
              Whole(UnitsPerYard), Whole(m_targets.ClosestDistanceOrFar()),
              static_cast<int>(m_targets.entries.size()),
              static_cast<int>(m_enemiesSeen.entries.size()),
              Whole(m_enemiesSeen.ClosestDistanceOrFar()), m_flags, unsigned{m_unitFlags});
    if (m_moraleLevel != m_moraleLevelPrev)
        m_flags |= kWorkDecideNow;
    // A request is served on any pass, whatever the countdown says. A decision that is merely due
    // waits for a full pass.
    if ((m_flags & kWorkDecideNow) || (fullPass && m_aiCountdown < 0)) {
        if (Decide(ticks, fullPass))
            return;
    } else if (!fullPass && m_aiCountdown < 0) {
        // Holds an overdue decision at -1 until a full pass comes. A countdown of 5 less 10 ticks
        // is -5 and becomes -1, so it remains due without sinking further.
        m_aiCountdown = -1;
    }
    HaltOnApproach();
    if (Tracing())
        EndThinkTrace(false);
}

// True for a unit taken over directly, for the player's own key, or for the key of any player in a
// multiplayer session. The session is tested first, so the lookup is skipped in single player.
bool CUnit::IsHumanCommanded() const {
    return m_takeCommand || OobKey::Equals(m_key, App.playerKey) ||
           (MpSession && MpFindPlayerByKey(m_key));
}
