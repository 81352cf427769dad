// The corps answers one division at a time: a new task for a division whose
// task is done, a fall-back toward given-up quadrants, and help requests.
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/MapLocation.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/OrderTable.h"
#include "game/units/StateTables.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"
#include "game/units/UnitTypes.h"

#include <cstdlib>

namespace {

// Handles requests concerning a single division, using the quadrant flags and ranked list that the
// corps keeps between calls. RedispatchDivision marks the quadrants of a given box before handing
// over to DispatchDivision, which may first start a fall-back toward them and then picks support,
// an objective or a quadrant, in that order of preference. HandleHelpRequest works apart from the
// grid: it looks for the nearest free division and, failing that, passes the request to the
// superior.
constexpr int kDispatchObjectiveColumn = 4;
constexpr int kDispatchMostRankings = 3;
constexpr int kForwardTag = 6;
constexpr int kHelpTag = 7;
constexpr int kSupportTag = 12;
constexpr int kDispatchObjectiveTag = 13;
constexpr int kDispatchQuadrantTag = 14;
constexpr int kFallBackTag = 15;

FixedVec2 Centre(const FixedBox& box) {
    return {FixedPos::DivInt(box[0] + box[2], 2), FixedPos::DivInt(box[1] + box[3], 2)};
}

// The first other engaged division with a task whose eligible quadrant
// touches the division's; null when none.
CUnitBrig* SupportNeeded(CUnitCorp& corps, const CUnit& division) {
    const auto [qx, qy] = CUnitCorp::QuadrantOf(division.Location());
    for (CUnit* unit : corps.m_subordinates) {
        auto* other = dynamic_cast<CUnitBrig*>(unit);
        if (!other || other == &division || !other->IsEngaged() || other->m_taskKind == 0)
            continue;
        const auto [ox, oy] = CUnitCorp::QuadrantOf(other->Location());
        // Neighbours include diagonals and the same quadrant: from (1, 1), a division in (2, 2)
        // qualifies and one in (1, 3) does not.
        if ((corps.m_quadrantFlags[ox][oy] & CUnitCorp::kQuadEligible) && std::abs(ox - qx) <= 1 &&
            std::abs(oy - qy) <= 1)
            return other;
    }
    return nullptr;
}

// The division of the corps nearest the requester that passes the test.
template <class Test>
CUnitBrig* NearestDivision(const CUnitBrig& corps, const CUnit& requester, Test test) {
    CUnitBrig* best = nullptr;
    FixedPos bestDistance;
    for (CUnit* unit : corps.m_subordinates) {
        auto* division = dynamic_cast<CUnitBrig*>(unit);
        if (!division || division == &requester || !test(*division))
            continue;
        const FixedPos d = FixedVec2::DistanceSq(division->Location(), requester.Location());
        // The null test lets the first match in before bestDistance holds a real value. On equal
        // distances the earlier division stays.
        if (!best || d < bestDistance) {
            best = division;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

void CUnitCorp::DispatchDivision(int unitId, int) {
    // Comes before the ranking because FallBack sends idle divisions their own orders. Once one
    // has started, it is not repeated until ReEvalTactics clears the flag.
    if (!m_fallBackDone)
        FallBack();
    m_bestMajor = -1;
    // Up to three rankings are tried, and each of the first two that finds nothing eligible drops
    // the front entry, so an older list gives way to its next choice. This happens before the unit
    // is looked up, so the list changes even when the id is unknown.
    for (int rankings = 1; !RankQuadrants() && rankings < kDispatchMostRankings; ++rankings) {
        if (!m_ranked.empty())
            m_ranked.erase(m_ranked.begin());
    }
    CUnit* division = TheUnitList.GetUnit(unitId);
    if (!division)
        return;
    // Support is considered only when the ranking turned up no major objective.
    CUnitBrig* support = m_bestMajor < 0 ? SupportNeeded(*this, *division) : nullptr;
    if (support) {
        const auto [sx, sy] = QuadrantOf(support->Location());
        // The entry keeps the list from being empty, so the test below does not end the dispatch
        // when support is the only thing on offer.
        m_ranked.insert(m_ranked.begin(), RankedQuad{sx, sy, 0});
    }
    if (m_ranked.empty())
        return;
    const int draw = StateTables::RandomTablePercent(StyleRow(), kDispatchObjectiveColumn);
    GameCommand command = FreshGameCommand();
    MapLocation* objective = TheMapLocations ? TheMapLocations->At(m_bestMajor) : nullptr;
    if (support) {
        command.arg = 5;
        command.point = support->Location();
        DebugLog("CORP: %s to %s (SENDING TO SUPPORT)", Name(), division->Name());
        // An objective needs both a draw of at least 100 and a location found by the ranking; if
        // either is lacking, the division gets the front quadrant.
        SendTactics(*division, command, kSupportTag);
    } else if (draw >= 100 && objective) {
        command.arg = 1;
        command.aux1 = objective->index;
        SetCommandText(
            command.text,
            UnitRules.orders.NearestByValue(
                (CommandAimValue(*this) + division->AttributeValue(kAttrStyle)) / 2, BranchType()));
        DebugLog("CORP: %s OBJ(%s) to %s", Name(), objective->name.c_str(), division->Name());
        SendTactics(*division, command, kDispatchObjectiveTag);
    } else {
        const RankedQuad quad = m_ranked.front();
        const FixedBox box = QuadrantBox(quad.qx, quad.qy);
        command.arg = 2;
        command.point = {box[0], box[1]};
        command.point2 = {box[2], box[3]};
        m_quadrantFlags[quad.qx][quad.qy] |= kQuadTaken;
        DebugLog("CORP: %s QUAD(%d, %d) to %s", Name(), quad.qx, quad.qy, division->Name());
        SendTactics(*division, command, kDispatchQuadrantTag);
    }
}

void CUnitCorp::RedispatchDivision(int unitId, const FixedBox& box) {
    for (int qx = 0; qx < 4; ++qx) {
        for (int qy = 0; qy < 4; ++qy) {
            // Marked quadrants are left out of the ranking even though they are no longer taken,
            // and they are what FallBack looks for, so this must be done before the dispatch
            // below.
            if (BoxesOverlap(QuadrantBox(qx, qy), box))
                m_quadrantFlags[qx][qy] = (m_quadrantFlags[qx][qy] | kQuadMarked) & ~kQuadTaken;
        }
    }
    DispatchDivision(unitId, 0);
}

void CUnitCorp::FallBack() {
    bool found = false;
    FixedVec2 centre;
    for (int qx = 0; qx < 4; ++qx) {
        for (int qy = 0; qy < 4; ++qy) {
            const int32_t flags = m_quadrantFlags[qx][qy];
            if ((flags & kQuadEligible) && (flags & kQuadMarked)) {
                // The scan does not stop at a match, so the last one counts: with (1, 2) and (3,
                // 0) both marked, the centre of (3, 0) is used.
                centre = Centre(QuadrantBox(qx, qy));
                found = true;
            }
        }
    }
    // Leaving the flag unset here means the next dispatch looks again.
    if (!found)
        return;
    m_fallBackDone = 1;
    MarchAndForm(centre);
    for (CUnit* unit : m_subordinates) {
        auto* division = dynamic_cast<CUnitBrig*>(unit);
        // Only divisions of task kind 0 that are standing still and out of contact follow the
        // corps; the others keep their tasks.
        if (!division || division->m_taskKind != 0 || division->IsMoving(false) ||
            division->IsEngaged())
            continue;
        GameCommand command = FreshGameCommand();
        command.arg = 5;
        command.point = centre;
        SendTactics(*division, command, kFallBackTag);
    }
}

bool CUnitCorp::HandleHelpRequest(CUnit* requester, bool query) {
    // True here means there is nothing for this corps to do, not that help was sent. The same goes
    // for a requester from another side.
    if (IsHumanCommanded() || !requester)
        return true;
    if (m_key.levels[0] != 0 && m_key.levels[0] != requester->m_key.levels[0])
        return true;
    // Kinds 0 and 2 compete on distance alone, so a near division of kind 2 is chosen over a
    // farther one of kind 0.
    CUnitBrig* helper = NearestDivision(*this, *requester, [](const CUnitBrig& d) {
        return !d.IsEngaged() && (d.m_taskKind == 0 || d.m_taskKind == 2);
    });
    // The second search accepts other task kinds but insists that the division is not moving.
    if (!helper) {
        helper = NearestDivision(*this, *requester, [](const CUnitBrig& d) {
            return !d.IsEngaged() && !d.IsMoving(false);
        });
    }
    // A query ends here, before any order is sent or the request is forwarded.
    if (query)
        return helper != nullptr;
    if (!helper) {
        DebugLog("CORP:%s NO HELP TO SEND to %s", Name(), requester->Name());
        if (m_superior) {
            GameCommand help = FreshGameCommand();
            help.code = CmdHelp;
            // The requester's id travels in arg, where CUnitCorp::ExecuteCommand reads it for a
            // help command.
            help.arg = requester->m_id;
            help.point = requester->Location();
            help.unitId = m_superior->m_id;
            SendOrders(kForwardTag, m_superior, 1, &help, false, "");
            DebugLog("CORP:%s FORWARDING HELP REQUEST FOR %s TO ARMY %s", Name(), requester->Name(),
                     m_superior->Name());
        }
        return false;
    }
    const int32_t kind = helper->m_taskKind;
    if (kind != 0)
        DebugLog("CORP:%s SENDING HELP %s to %s", Name(), helper->Name(), requester->Name());
    else
        DebugLog("CORP:%s SENDING RESERVES %s to %s", Name(), helper->Name(), requester->Name());
    GameCommand command = FreshGameCommand();
    // Kind 0 gives 5 and kind 2 gives 4. The remaining 0 belongs to helpers from the second
    // search, since the first would already have taken an unengaged division of kind 0 or 2.
    command.arg = kind == 0 ? 5 : (kind == 2 ? 4 : 0);
    command.point = requester->Location();
    SetCommandText(
        command.text,
        UnitRules.orders.NearestByValue(
            (helper->AttributeValue(kAttrStyle) + CommandAimValue(*this)) / 2, BranchType()));
    SendTactics(*helper, command, kHelpTag);
    return true;
}
