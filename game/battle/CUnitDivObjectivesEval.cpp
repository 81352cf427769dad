// The division steps that carry its task out: reaching its location, clearing
// its quadrant and taking its objective, each ending with a report to the
// superior once the detached units are back and no enemy is in sight.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocationPhrase.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/units/FixedRect.h"
#include "game/units/FormationTable.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitTypes.h"

namespace {

constexpr int kReasonDoneLoc = 21;
constexpr int kReasonDoneQuad = 22;
constexpr int kReasonDoneVp = 24;
constexpr int32_t kTaskReserve = 0;
constexpr int32_t kEvalTaskTakeObjective = 1;
constexpr int32_t kTaskQuadrant = 2;
constexpr int32_t kEvalTaskProtectAndTake = 3;
constexpr int32_t kTaskQuadrantThenLocation = 4;
constexpr int32_t kTaskHold = 6;

// The detached units are called back in list order; the first that is
// fighting, or holding an objective on the move, is called back last and the
// division goes to it. False when the division had no detached unit.
bool RecallDetached(CUnitDiv& division) {
    if (division.m_detachedUnits.empty())
        return false;
    // By index: the list may change while the commands run.
    for (size_t i = 0; i < division.m_detachedUnits.size(); ++i) {
        CUnit* unit = division.m_detachedUnits[i];
        const bool busy =
            unit->IsEngaged() || (unit->IsHoldingObjective(1) && unit->IsMoving(false));
        if (busy)
            division.MoveHeadquartersTo(unit->Location());
        GameCommand attach = CommandFor(*unit, CmdAttach, 0);
        App.QueueCommands(1, &attach);
        if (busy)
            break;
    }
    return true;
}

// Whether the division may report its task done: its detached units are all
// back, it has a superior and no enemy is in sight (it goes to one that is).
bool TaskFinished(CUnitDiv& division) {
    if (RecallDetached(division) || !division.m_superior)
        return false;
    FixedPos distance;
    if (CUnit* enemy = division.NearestTarget(distance, false)) {
        division.MoveHeadquartersTo(enemy->Location());
        return false;
    }
    return true;
}

// The report of the code to the superior, by courier.
GameCommand ReportFor(const CUnitDiv& division, int32_t code) {
    GameCommand report = CommandFor(*division.m_superior, code, 0);
    report.arg = division.m_id;
    return report;
}

void Report(CUnitDiv& division, int reason, const GameCommand& report) {
    division.SendOrders(reason, division.m_superior, 1, &report, false, {});
}

int32_t StandardFormation(const CUnit& unit) {
    const bool listed = unit.m_classType && !unit.m_classType->formations.empty();
    return listed ? unit.m_classType->formations[0] : -1;
}

void QueueForm(const CUnit& unit, int32_t formation) {
    GameCommand form = CommandFor(unit, CmdForm, CommandFlagPassDown);
    form.arg = formation;
    App.QueueCommands(1, &form);
}

} // namespace

void CUnitDiv::EvalLoc() {
    CBench bench("EvalLoc,All");
    if (IsMoving(false))
        return;
    if (FixedVec2::DistanceSq(Location(), m_taskPoint) > FixedPos::FromInt(1)) {
        OrderBrigadesTo(m_taskPoint, *this);
        return;
    }
    if (m_taskKind == kTaskHold || !TaskFinished(*this))
        return;
    DebugLog("DIV: %s REACHED LOC", Name());
    if (m_taskKind == kTaskQuadrantThenLocation) {
        m_taskKind = kTaskQuadrant;
        m_taskAreaSet = 1;
        return;
    }
    Report(*this, kReasonDoneLoc, ReportFor(*this, CmdDoneLoc));
    m_taskKind = kTaskReserve;
}

void CUnitDiv::EvalQuad() {
    CBench bench("EvalQuad,All");
    if (!ScoreObjectives().empty() || IsMoving(false))
        return;
    const FixedPos box[4] = {m_taskArea[0], m_taskArea[1], m_taskArea[2], m_taskArea[3]};
    if (!FixedBoxContains(box, Location())) {
        const FixedVec2 corners[2] = {{box[0], box[1]}, {box[2], box[3]}};
        OrderBrigadesTo(FixedRectCenter(corners), *this);
        return;
    }
    if (!TaskFinished(*this))
        return;
    DebugLog("DIV: %s QUAD clear", Name());
    GameCommand report = ReportFor(*this, CmdDoneQuad);
    report.point = {box[0], box[1]};
    report.point2 = {box[2], box[3]};
    Report(*this, kReasonDoneQuad, report);
    m_taskKind = kTaskReserve;
}

void CUnitDiv::EvalObj() {
    CBench bench("EvalObj,All");
    // Objective indices come from plug-ins and scripts: one naming no map
    // location leaves the division as it is.
    const MapLocation* objective = TheMapLocations ? TheMapLocations->At(m_taskIndex) : nullptr;
    if (!objective)
        return;
    const int32_t standard = StandardFormation(*this);
    const bool formed = m_formation && m_formation->id == standard;
    const bool moving = IsMoving(false);
    const FixedVec2 at = objective->pose.position;
    if (!objective->completed) {
        if (moving)
            return;
        if (FixedVec2::DistanceSq(Location(), at) > objective->radiusSq)
            MoveHeadquartersTo(at);
        else if (!formed)
            QueueForm(*this, standard);
        return;
    }
    if (!formed || moving || IsMoving(true)) {
        if (!moving && !formed) {
            QueueForm(*this, standard);
        } else if (Destination().position == at) {
            QueueForm(*this, standard);
            GameCommand stop = CommandFor(*this, CmdStop, 0);
            App.QueueCommands(1, &stop);
        }
        return;
    }
    m_taskIndex = -1;
    if (m_taskKind == kEvalTaskTakeObjective) {
        DebugLog("DIV: %s OBJ(%s) clear", Name(), objective->name.c_str());
        if (m_superior) {
            GameCommand report = ReportFor(*this, CmdDoneVp);
            report.aux1 = objective->index;
            Report(*this, kReasonDoneVp, report);
        }
        m_taskKind = kTaskReserve;
    } else if (m_taskKind == kTaskQuadrant || m_taskKind == kEvalTaskProtectAndTake) {
        m_taskKind = kTaskQuadrant;
        m_taskAreaSet = 1;
    }
}
