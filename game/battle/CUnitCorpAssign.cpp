// The corps's full assignment: every division gets an objective, a place in
// the reserve, a hold position or a quadrant of the task area.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/AiGameState.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationQueries.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/ManoeuvreOps.h"
#include "game/units/OrderTable.h"
#include "game/units/PlanCentre.h"
#include "game/units/StateTables.h"
#include "game/units/UnitRules.h"

#include <numeric>

namespace {

// Gives the divisions of a corps their tasks in one pass. ReEvalTactics settles the task area
// first, since both assignment paths measure against it, and the play option then picks the path.
// AssignHoldAndReserve judges each division by its position alone. AssignDivisions ranks the
// quadrants, shuffles the divisions and walks the shuffled order with a single counter through
// objectives, reserves and quadrants, so a division served by one stage is not reached by the
// next.
constexpr int kReserveColumn = 3;
constexpr int kObjectiveColumn = 4;
constexpr int kMostRankings = 3;
constexpr int kHoldTag = 8;
constexpr int kObjectiveTag = 9;
constexpr int kReserveTag = 10;
constexpr int kQuadrantTag = 11;
constexpr int kObjectiveBonus = 100;
constexpr int kSpreadYards = 100;

FixedPos Eighth() {
    return FixedPos::DivInt(FixedPos::FromInt(GetMapExtent()), 8);
}

FixedBox WholeMap() {
    const FixedPos extent = FixedPos::FromInt(GetMapExtent());
    return {FixedPos{}, FixedPos{}, extent, extent};
}

// The box an eighth of the map wide centred on the point.
FixedBox EighthBoxAround(FixedVec2 point) {
    // Half an eighth goes to each side: on a map 16000 wide the box reaches 1000 from the point in
    // each direction.
    const FixedPos half = FixedPos::DivInt(Eighth(), 2);
    return {point.x - half, point.y - half, point.x + half, point.y + half};
}

MapLocation* FirstOpenMajor() {
    return TheMapLocations ? FirstOpenMajorObjective(*TheMapLocations) : nullptr;
}

// The headquarters of the main list: only they take tasks.
std::vector<CUnitBrig*> Divisions(const CUnitBrig& corps) {
    std::vector<CUnitBrig*> divisions;
    for (CUnit* unit : corps.m_subordinates) {
        if (auto* hq = dynamic_cast<CUnitBrig*>(unit))
            divisions.push_back(hq);
    }
    return divisions;
}

void NameOrder(GameCommand& command, const CUnitBrig& corps, int32_t value) {
    SetCommandText(command.text, UnitRules.orders.NearestByValue(value, corps.BranchType()));
}

bool Draws100(int row, int column) {
    return StateTables::RandomTablePercent(row, column) >= 100;
}

// The shuffled places, the player's own division first when it is there.
std::vector<int> ShuffledPlaces(const std::vector<CUnitBrig*>& divisions) {
    std::vector<int> order(divisions.size());
    // The values are positions in the divisions list, so the list itself keeps its order.
    std::iota(order.begin(), order.end(), 0);
    ShuffleInts(order.data(), static_cast<int>(order.size()));
    if (MpSession)
        return order;
    const OobKey& player = App.playerKey;
    for (size_t place = 1; place < order.size(); ++place) {
        const OobKey& key = divisions[static_cast<size_t>(order[place])]->m_key;
        // A player key with zero at level 0 matches either side; otherwise levels 0 and 3 must
        // both agree.
        if ((player.levels[0] == 0 || key.levels[0] == player.levels[0]) &&
            key.levels[3] == player.levels[3]) {
            // A swap, not a shift: the order 2, 0, 1 with the player's division at 1 becomes 1, 0,
            // 2. Being first matters because AssignDivisions hands out objectives from the front.
            std::swap(order[0], order[place]);
            break;
        }
    }
    return order;
}

} // namespace

void CUnitCorp::ReEvalTactics() {
    // Clearing this lets DispatchDivision try a fall-back again under the new assignment.
    m_fallBackDone = 0;
    m_taskAreaSet = 0;
    const int option = AiGame.playOption;
    FixedBox playBox;
    // An area still covering the whole map is narrowed to the objective box; if there is none, the
    // whole map stands.
    if (m_taskKind == 2 && option == 3 && BoxEquals(m_taskArea, WholeMap())) {
        if (ObjectiveBox(playBox))
            m_taskArea = playBox;
    } else if (!m_superior) {
        // Only a corps without a superior picks its own area; one with a superior keeps the area
        // it was given. Under options 1 and 2 this is a box an eighth of the map wide around the
        // first open major objective.
        if (option == 1 || option == 2) {
            const MapLocation* objective = FirstOpenMajor();
            const FixedVec2 at = objective ? objective->pose.position : FixedVec2{};
            m_taskArea = EighthBoxAround(SnapToMapEighth(at));
        } else {
            m_taskArea = WholeMap();
        }
    }
    if (option == 3)
        AssignHoldAndReserve();
    else
        AssignDivisions();
}

void CUnitCorp::AssignHoldAndReserve() {
    const std::vector<CUnitBrig*> divisions = Divisions(*this);
    const int32_t aim = CommandAimValue(*this);
    for (CUnitBrig* division : divisions) {
        const FixedVec2 at = division->Location();
        // The comparison is exact: a division counts as on the edge only if a coordinate equals
        // that of the box.
        const bool offEdges = at.x != m_taskArea[0] && at.x != m_taskArea[2] &&
                              at.y != m_taskArea[1] && at.y != m_taskArea[3];
        GameCommand command = FreshGameCommand();
        // With fewer than three divisions nobody goes into reserve, and each one holds.
        if (offEdges && divisions.size() >= 3) {
            command.arg = 0;
            DebugLog("CORP: %s RESERVES %s", Name(), division->Name());
        } else {
            const FixedPose anchor = division->FormationAnchor();
            command.arg = 6;
            // The hold point lies an eighth of the map ahead of the formation's anchor along its
            // facing, 2000 on a map 16000 wide.
            command.point = anchor.position + FixedVec2::Scaled(anchor.facing, Eighth());
            DebugLog("CORP: %s HOLD %s", Name(), division->Name());
        }
        NameOrder(command, *this, (aim + division->AttributeValue(kAttrStyle)) / 2);
        SendTactics(*division, command, kHoldTag);
    }
}

void CUnitCorp::AssignDivisions() {
    for (int qx = 0; qx < 4; ++qx) {
        for (int qy = 0; qy < 4; ++qy) {
            int32_t& flags = m_quadrantFlags[qx][qy];
            // Only the eligible bit is recomputed; position, taken and marked bits keep their
            // values.
            flags = BoxesOverlap(QuadrantBox(qx, qy), m_taskArea) ? (flags | kQuadEligible)
                                                                  : (flags & ~kQuadEligible);
        }
    }
    m_ranked.clear();
    m_bestMajor = -1;
    int rankings = 0;
    // Stops at the first ranking that finds an eligible quadrant, or after three attempts. The
    // adjustment below counts the successful one, so success at the first try leaves rankings at
    // 1.
    while (rankings < kMostRankings && !RankQuadrants())
        ++rankings;
    rankings = std::min(rankings + 1, kMostRankings);

    const std::vector<CUnitBrig*> divisions = Divisions(*this);
    const std::vector<int> order = ShuffledPlaces(divisions);
    const int count = static_cast<int>(divisions.size());
    const int row = StyleRow();
    int reserves = Draws100(row, kReserveColumn) ? 1 : 0;
    int objectives = Draws100(row, kObjectiveColumn) ? 1 : 0;
    // Keeps at least one division out of reserve: a lone division drawn as reserve is released,
    // and with no divisions the result is 0, not -1.
    if (count == 0 || reserves >= count)
        reserves = std::max(count - 1, 0);

    const int option = AiGame.playOption;
    MapLocation* objective = nullptr;
    bool holdInPlace = false;
    if (option == 1 || option == 2) {
        objective = FirstOpenMajor();
        // The side whose number equals the option commits nearly everything: five divisions give
        // four objectives and one reserve, three give three and none.
        if (m_key.levels[0] == option) {
            objectives = count >= 4 ? count - 1 : count;
            reserves = count >= 4 ? 1 : 0;
        } else {
            objectives = 1;
            if (objective &&
                BoxEquals(EighthBoxAround(SnapToMapEighth(objective->pose.position)), m_taskArea)) {
                // When the task area is the box around the objective, one division takes the
                // objective and the rest hold where they stand. Asking for count reserves is more
                // than remain, but the loop below ends when the divisions run out.
                reserves = count;
                holdInPlace = true;
            }
        }
        if (objective && objectives < 1)
            objectives = 1;
    }

    const int32_t aim = CommandAimValue(*this);
    // One command serves the whole pass, so fields set for one division carry over to the next. A
    // new branch must set each field it relies on.
    GameCommand command = FreshGameCommand();
    int place = 0;
    // Outside options 1 and 2 objective is null, and this stage is skipped.
    for (int i = 0; objective && i < objectives && place < count; ++i, ++place) {
        CUnitBrig& division = *divisions[static_cast<size_t>(order[static_cast<size_t>(place)])];
        const int32_t style = division.AttributeValue(kAttrStyle);
        // The first division gets the objective itself, and its order is looked up with a value
        // 100 higher than the others would get.
        if (i == 0) {
            command.arg = 1;
            command.aux1 = objective->index;
            NameOrder(command, *this, aim + style + kObjectiveBonus);
        } else {
            FixedVec2 at = objective->pose.position;
            // Later divisions fan out along alternating axes: place 1 moves 100 yards in y, place
            // 2 moves 200 in x, place 3 moves 300 in y. Clamping then brings points near the
            // border back onto the map.
            const FixedPos shift = YardsToUnits(kSpreadYards * place);
            (place % 2 == 0 ? at.x : at.y) += shift;
            ClampToMap(at, FixedPos::FromInt(CameraMargin));
            command.arg = 5;
            command.point = at;
            NameOrder(command, *this, aim + style);
        }
        DebugLog("CORP: %s OBJ(%s) to %s", Name(), objective->name.c_str(), division.Name());
        SendTactics(division, command, kObjectiveTag);
    }
    for (int i = 0; i < reserves && place < count; ++i, ++place) {
        CUnitBrig& division = *divisions[static_cast<size_t>(order[static_cast<size_t>(place)])];
        // Holding needs a point, so the division's present location is supplied; a plain reserve
        // gets none.
        command.arg = holdInPlace ? 6 : 0;
        if (holdInPlace)
            command.point = division.Location();
        NameOrder(command, *this, (aim + division.AttributeValue(kAttrStyle)) / 2);
        DebugLog("CORP: %s RESERVES %s", Name(), division.Name());
        SendTactics(division, command, kReserveTag);
    }
    size_t next = 0;
    bool lastRound = rankings >= kMostRankings;
    while (place < count && !m_ranked.empty()) {
        // When the list is used up it is ranked again and read from the top, so quadrants can be
        // shared. The third ranking allows one more division: with two quadrants and nothing new
        // added, five divisions are served and the others get no quadrant.
        if (next == m_ranked.size()) {
            RankQuadrants();
            lastRound = ++rankings >= kMostRankings;
            next = 0;
        }
        const RankedQuad quad = m_ranked[next++];
        CUnitBrig& division = *divisions[static_cast<size_t>(order[static_cast<size_t>(place++)])];
        const FixedBox box = QuadrantBox(quad.qx, quad.qy);
        command.arg = 2;
        command.point = {box[0], box[1]};
        command.point2 = {box[2], box[3]};
        // Later rankings pass over a taken quadrant.
        m_quadrantFlags[quad.qx][quad.qy] |= kQuadTaken;
        DebugLog("CORP: %s QUAD(%d, %d) to %s", Name(), quad.qx, quad.qy, division.Name());
        SendTactics(division, command, kQuadrantTag);
        if (lastRound)
            break;
    }
}
