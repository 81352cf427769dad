// The army and side headquarters: a battle plan for the corps, the army's
// map quarter, help requests passed to the nearest able corps, and sending a
// unit to secure a box.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/AiGameState.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/HqClasses.h"
#include "game/units/UnitRules.h"

namespace {

constexpr GameTick kArmyInterval = 9000;
constexpr int kArmyTag = 1131;
constexpr GameTick kSideInterval = 10800;
constexpr int kSideTag = 112;
// These two go to SendOrders as the kind of message, while the army and side tags above label
// random draws.
constexpr int kHelpTag = 5;
constexpr int kSendToTag = 4;

} // namespace

void CUnitArmy::LoadFromOob(const std::string& row) {
    CUnitCorp::LoadFromOob(row);
    // Set after the base loader so that these values stand. The random first countdown keeps
    // armies loaded together from all coming due at once.
    m_aiInterval = kArmyInterval;
    m_aiCountdown = LoggedRand(0, kArmyInterval, kArmyTag);
}

void CUnitArmy::InfoPanel() {
    CUnitDiv::InfoPanel();
    // Runs after the division has filled the panel, since it blanks one of the panel's variables.
    App.variables->SetTextByIndex(kVarName3, "");
}

void CUnitArmy::ReEvalTactics() {
    // The old plan, quarter and objectives go before the play option is tested, so options 1, 2
    // and 3 leave the army without a plan.
    m_taskAreaSet = 0;
    m_plan = nullptr;
    m_quarter = 0;
    m_objectiveList.clear();
    const int option = AiGame.playOption;
    if (option == 1 || option == 2 || option == 3)
        return;
    m_plan = UnitRules.battlePlans.RandomPlan(CommandAimValue(*this),
                                              App.unitAttributes->LevelValue(kAttrStyle, kTopLevel),
                                              static_cast<int32_t>(m_subordinates.size()));
    const FixedPos half = FixedPos::DivInt(FixedPos::FromInt(GetMapExtent()), 2);
    const FixedVec2 at = Location();
    // Bit 0 marks the upper half in x, bit 1 the upper half in y. On a map 1000 wide, (700, 300)
    // gives 1, (300, 700) gives 2 and (700, 700) gives 3; a position exactly at 500 counts as
    // upper.
    m_quarter = (at.x < half ? 0 : 1) | (at.y < half ? 0 : 2);
}

bool CUnitArmy::HandleHelpRequest(CUnit* requester, bool query) {
    // A human-commanded army answers yes without choosing a corps or sending an order, even for a
    // null requester.
    if (IsHumanCommanded())
        return true;
    if (!requester)
        return false;
    CUnitCorp* best = nullptr;
    FixedPos bestDistance;
    for (CUnit* unit : m_subordinates) {
        // The requester cannot be its own helper, and each other corps is asked as a query before
        // its distance counts.
        auto* corps = dynamic_cast<CUnitCorp*>(unit);
        if (!corps || corps == requester || !corps->HandleHelpRequest(requester, true))
            continue;
        const FixedPos d = FixedVec2::DistanceSq(corps->Location(), requester->Location());
        // Squared distances rank the same as real ones. The strict comparison keeps the earlier
        // corps on a tie.
        if (!best || d < bestDistance) {
            best = corps;
            bestDistance = d;
        }
    }
    if (query || !best)
        return best != nullptr;
    GameCommand help = FreshGameCommand();
    help.code = CmdHelp;
    help.arg = requester->m_id;
    help.point = requester->Location();
    help.unitId = best->m_id;
    // Without the duplicate check the order goes out even while a courier is already carrying a
    // message to that corps.
    SendOrders(kHelpTag, best, 1, &help, false, "");
    return true;
}

void CUnitSide::LoadFromOob(const std::string& row) {
    CUnitArmy::LoadFromOob(row);
    // Replaces the interval and countdown that the army loader has just set.
    m_aiInterval = kSideInterval;
    m_aiCountdown = LoggedRand(0, kSideInterval, kSideTag);
}

void SendUnitToBox(CUnitBrig& hq, CUnit& unit, const FixedBox& box) {
    GameCommand command = FreshGameCommand();
    command.code = CmdTactics;
    command.arg = 2;
    command.unitId = unit.m_id;
    // The box travels as two corners: {10, 20, 50, 60} becomes (10, 20) and (50, 60).
    command.point = {box[0], box[1]};
    command.point2 = {box[2], box[3]};
    hq.SendOrders(kSendToTag, &unit, 1, &command, false, "");
}
