// The corps headquarters: its set-up, panel and commands, the 4 x 4 grid of
// quadrants over the map and their ranking for the divisions.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationQueries.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapDefinition.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPanelText.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// Divides the map into a 4 x 4 grid and scores its quadrants so that divisions can be given the
// best ones. The constructor stores each quadrant's position in m_quadrantFlags, and later steps
// add eligible, taken and marked bits beside it. RankQuadrants scores the eligible ones into
// m_ranked, best first, while QuadrantScore also notes the most valuable major objective it meets.
// Callers must set the eligible bits and reset m_bestMajor to -1 before ranking. SendTactics then
// carries a chosen task to a division.
constexpr int kStyleRows = 7;
constexpr int kScoreColumn = 2;
constexpr int kObjectivePointColumn = 5;
constexpr int kExperienceColumn = 6;
constexpr int kCorpsTag = 109;
constexpr GameTick kCorpsInterval = 7200;

// Quadrants at the rim start lower: 90 for a corner, 95 for an edge, 100 for the centre.
int32_t QuadrantBase(int32_t flags) {
    if (flags & CUnitCorp::kQuadCorner)
        return 90;
    return (flags & CUnitCorp::kQuadEdge) ? 95 : 100;
}

FixedPos QuadrantSide() {
    return FixedPos::DivInt(FixedPos::FromInt(GetMapExtent()), 4);
}

int QuadrantIndex(FixedPos v, FixedPos side) {
    if (side.raw <= 0)
        return 0;
    const double q = std::floor(FixedPos::ToDouble(v) / FixedPos::ToDouble(side));
    // Clamping keeps points on or beyond the border inside the array: with a side of 1000, 4000
    // gives 4 and becomes 3, and -10 gives -1 and becomes 0.
    return static_cast<int>(std::clamp(q, 0.0, 3.0));
}

} // namespace

CUnitCorp::CUnitCorp() {
    for (int qx = 0; qx < 4; ++qx) {
        for (int qy = 0; qy < 4; ++qy) {
            // A quadrant on the outside both ways is a corner, as (0, 3); one way makes an edge,
            // as (0, 1); (1, 2) is centre.
            const bool outerX = qx == 0 || qx == 3;
            const bool outerY = qy == 0 || qy == 3;
            m_quadrantFlags[qx][qy] = outerX && outerY   ? kQuadCorner
                                      : outerX || outerY ? kQuadEdge
                                                         : kQuadCentre;
        }
    }
}

void CUnitCorp::LoadFromOob(const std::string& row) {
    CUnitDiv::LoadFromOob(row);
    m_aiInterval = kCorpsInterval;
    // The first countdown is drawn from the whole interval, so corps loaded together need not come
    // due on the same tick.
    m_aiCountdown = LoggedRand(0, kCorpsInterval, kCorpsTag);
}

void CUnitCorp::InfoPanel() {
    CUnitDiv::InfoPanel();
    App.variables->SetTextByIndex(kVarName3, m_superior ? m_superior->SecondName() : "");
}

void CUnitCorp::DebugLine(std::string& out) {
    const FixedVec2 at = Location();
    FixedPos ground;
    GroundHeightAt(TheMap, ground, at);
    out = FormatBounded("SEL(%.2f,%.2f,%.2f) MB:%d", FixedPos::ToDouble(at.x),
                        FixedPos::ToDouble(ground), FixedPos::ToDouble(at.y),
                        App.unitAttributes->ModifierSum(kExperienceColumn, m_attrLevel.data()));
}

bool CUnitCorp::ExecuteCommand(GameCommand& command) {
    // A hidden corps refuses everything except the three commands listed here, help requests
    // included.
    if (m_hidden && command.code != CmdShowUnit && command.code != CmdAltStart &&
        command.code != CmdAltForm)
        return false;
    if (command.code == CmdHelp) {
        // The result of the search is not passed back: the command counts as carried out even when
        // no helper was found. An unknown id gives no requester, which HandleHelpRequest accepts.
        HandleHelpRequest(TheUnitList.GetUnit(command.arg), false);
        return true;
    }
    return CUnitDiv::ExecuteCommand(command);
}

FixedBox CUnitCorp::QuadrantBox(int qx, int qy) {
    const FixedPos side = QuadrantSide();
    // Corners are whole multiples of the side, so neighbours share an exact edge: with a side of
    // 1000, quadrant (1, 2) is {1000, 2000, 2000, 3000}.
    return {FixedPos::MulInt(side, qx), FixedPos::MulInt(side, qy), FixedPos::MulInt(side, qx + 1),
            FixedPos::MulInt(side, qy + 1)};
}

std::pair<int, int> CUnitCorp::QuadrantOf(FixedVec2 point) {
    const FixedPos side = QuadrantSide();
    return {QuadrantIndex(point.x, side), QuadrantIndex(point.y, side)};
}

int CUnitCorp::StyleRow() const {
    // The level picks a row of the random table, so it is held within 0 to 6.
    return std::clamp(AttributeLevel(kAttrStyle), 0, kStyleRows - 1);
}

int64_t CUnitCorp::QuadrantScore(int qx, int qy) {
    const int row = StyleRow();
    // Multiplied before dividing, so little is lost to whole numbers: a corner at 120 percent
    // scores 90 * 120 / 100 = 108.
    int64_t score = int64_t{QuadrantBase(m_quadrantFlags[qx][qy])} *
                    StateTables::RandomTablePercent(row, kScoreColumn) / 100;
    const FixedBox box = QuadrantBox(qx, qy);
    const FixedPos area[4] = {box[0], box[1], box[2], box[3]};
    if (TheMapLocations) {
        int32_t worth = 0;
        MapLocation* best = nullptr;
        score +=
            SumObjectiveValuesInArea(*TheMapLocations, area, std::span<const int16_t>(m_attrValue),
                                     m_key.levels[0], worth, best);
        // While m_bestMajor is negative the first find is accepted whatever m_bestMajorWorth still
        // holds, so resetting the index alone is enough. On equal worth the earlier quadrant's
        // objective stays.
        if (best && (m_bestMajor < 0 || worth > m_bestMajorWorth)) {
            m_bestMajor = best->index;
            m_bestMajorWorth = worth;
        }
    }
    if (const int points = CountObjectivesInBox(area); points > 0) {
        const FixedPos factor = StateTables::RandomTableFactor(row, kObjectivePointColumn);
        score += FixedPos::ToInt(FixedPos::MulInt(factor, points));
    }
    return score;
}

bool CUnitCorp::RankQuadrants() {
    bool eligible = false;
    for (int qx = 0; qx < 4; ++qx) {
        for (int qy = 0; qy < 4; ++qy) {
            const int32_t flags = m_quadrantFlags[qx][qy];
            if (!(flags & kQuadEligible) || (flags & (kQuadTaken | kQuadMarked)))
                continue;
            eligible = true;
            const RankedQuad quad{qx, qy, QuadrantScore(qx, qy)};
            // Inserting before the first lower score keeps the list descending, with ties in grid
            // order. The list is not cleared here, so entries from an earlier ranking remain
            // unless the caller removes them.
            const auto lower =
                std::find_if(m_ranked.begin(), m_ranked.end(),
                             [&](const RankedQuad& r) { return r.score < quad.score; });
            m_ranked.insert(lower, quad);
        }
    }
    return eligible;
}

void CUnitCorp::SendTactics(CUnit& division, GameCommand& command, int tag) {
    command.code = CmdTactics;
    command.unitId = division.m_id;
    // Without the pass-down flag the order is addressed to the division alone. The caller's
    // command is altered, but code and unitId are set anew on each call, so one command can serve
    // several divisions.
    command.flags &= ~CommandFlagPassDown;
    SendOrders(tag, &division, 1, &command, false, "");
}
