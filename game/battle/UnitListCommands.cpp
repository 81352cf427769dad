// The battle command executor: records from keys, widgets, scripts and peers
// become unit orders; the battle-wide commands (weather, replay speed, unit
// menus, the player's reports to his superior) run here.
#include "game/app/shared/CommandMap.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpCourierMessages.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/CourierLevel.h"
#include "game/battle/MapLocation.h"
#include "game/battle/PeerCommands.h"
#include "game/foundation/tables/NumberText.h"
#include "game/map/BattleMap.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The predefined variables "weather" (number and text).
constexpr int kMenusPerClass = 4;
// A headquarters at this level sends no reports through ReportToSuperior.
constexpr int kCompanyLevel = 5;
// Tactical modes of a headquarters' assignment.
constexpr int32_t kTaskNone = 0;
constexpr int32_t kTaskQuadrant = 2;
constexpr int32_t kTaskQuadrantLocation = 4;
constexpr int32_t kTaskLocation = 5;

int32_t LeadingInt(const GameCommand& command) {
    return DecimalToInt(CommandTextOf(command.text).c_str());
}

int32_t SaturatedAdd(int32_t a, int32_t b) {
    // The sum is taken in 64 bits and then clamped, so 2147483647 plus 1 stays 2147483647 instead
    // of overflowing.
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Queues the layout of the unit class's menu `number`.
void QueueUnitMenu(const CUnit& unit, int number) {
    // Menu numbers run from 0 to 3; any other number, or a unit without a class, queues nothing.
    if (!unit.m_classType || number < 0 || number >= kMenusPerClass)
        return;
    GameCommand load = FreshGameCommand();
    load.code = CmdLoadLayout;
    SetCommandText(load.text, unit.m_classType->texts[static_cast<size_t>(number)]);
    // The layout is loaded when the queued command is run, not during this call.
    App.QueueCommands(1, &load);
}

// Fills the report from the headquarters' assignment and ends it; false when
// the headquarters has nothing of that kind to report.
bool FillReport(CUnitBrig& hq, GameCommand& report) {
    // Each report must match the assignment as it stands. A quadrant or location report needs a
    // negative task index, a "done" report for an index needs one of 0 or more, and a mismatch
    // returns before anything is changed.
    switch (report.code) {
    case CmdDoneQuad:
        if (hq.m_taskKind != kTaskQuadrant || hq.m_taskIndex >= 0)
            return false;
        report.point = FixedVec2{hq.m_taskArea[0], hq.m_taskArea[1]};
        report.point2 = FixedVec2{hq.m_taskArea[2], hq.m_taskArea[3]};
        break;
    case CmdDoneVp:
        if (hq.m_taskKind == kTaskNone || hq.m_taskIndex < 0)
            return false;
        report.aux1 = hq.m_taskIndex;
        // The index is cleared along with the task kind below, so the same objective cannot be
        // reported twice.
        hq.m_taskIndex = -1;
        break;
    case CmdDoneLoc:
        if ((hq.m_taskKind != kTaskQuadrantLocation && hq.m_taskKind != kTaskLocation) ||
            hq.m_taskIndex >= 0)
            return false;
        break;
    case CmdHelp:
        report.point = hq.Location();
        // A call for help leaves the assignment running, so it returns before the task kind is
        // cleared.
        return true;
    default:
        return false;
    }
    hq.m_taskKind = kTaskNone;
    return true;
}

// "mycourier": the player's headquarters reports to its superior.
void ReportToSuperior(UnitList& list, const GameCommand& command) {
    // The checks come first and the report is filled last, because FillReport ends the
    // headquarters' assignment as it fills in the record.
    if (MpSession)
        return;
    auto* own = dynamic_cast<CUnitBrig*>(list.GetSelectedUnit());
    if (!own || OobKey::Level(own->m_key) == kCompanyLevel || !own->m_superior)
        return;
    CUnit* superior = own->m_superior;
    GameCommand report = FreshGameCommand();
    if (!ParseCommand(report, CommandTextOf(command.text), own->m_id, superior->m_id))
        return;
    // With the pass-down flag cleared, the report is not marked to go on to the units below the
    // superior.
    report.flags &= ~CommandFlagPassDown;
    // The sender and the addressee are set after parsing, so they replace whatever the text put in
    // these fields.
    report.arg = own->m_id;
    report.unitId = superior->m_id;
    if (FillReport(*own, report))
        own->SendOrders(kCourierReasonReport, superior, 1, &report, false, "");
}

// "tcallon" / "tcalloff": the player takes or gives up direct command of
// every unit under his own.
void TakeCommandOfAll(UnitList& list, bool on) {
    CUnit* own = list.GetSelectedUnit();
    if (MpSession || !own)
        return;
    GameCommand order = FreshGameCommand();
    order.code = on ? order::kTakeCommandOn : order::kTakeCommandOff;
    // One order to the player's own unit is enough; the pass-down flag carries it to the units
    // below.
    order.flags = CommandFlagPassDown;
    order.unitId = own->m_id;
    list.HandleUserCommand(order, false);
}

// A lockstep order from a human player whose headquarters stands beyond the
// courier distance of the unit goes by courier from that headquarters.
bool SendPeerOrderByCourier(UnitList& list, const GameCommand& command, CUnit& unit) {
    const OobKey sender = CommandSenderKey(command);
    // The order goes on directly, without a courier, outside a session, when there is no sender,
    // when the sender addresses himself, when his level number is above the courier level for this
    // command, or when the key is not a player's.
    if (!MpSession || OobKey::IsEmpty(sender) || OobKey::Equals(sender, unit.m_key) ||
        OobKey::Level(sender) > CourierLevelFor(command.code) || !App.IsPlayerKey(sender))
        return false;
    auto* hq = dynamic_cast<CUnitBrig*>(list.FindUnitByKey(sender));
    // Both sides are squared distances, so no root is needed. A unit exactly at the courier
    // distance still gets its order directly.
    if (!hq || FixedVec2::DistanceSq(hq->Location(), unit.Location()) <= CourierDistanceSq())
        return false;
    // Only the copy is changed. Its sender key is wiped and the headquarters' id goes into spare,
    // while the caller's record keeps the key it came with.
    GameCommand copy = command;
    std::fill(std::begin(copy.senderKey), std::end(copy.senderKey), uint8_t{0});
    copy.spare = hq->m_id;
    hq->SendOrders(kCourierReasonOrder, &unit, 1, &copy, false, "");
    return true;
}

bool RunUnitOrder(UnitList& list, GameCommand& command) {
    // In a session a negative id is not replaced by the current unit, which is this player's own
    // choice; it finds no unit below and is logged.
    if (command.unitId < 0 && !MpSession) {
        // An order the player gave while the game stood still: it addresses
        // the current unit, if he may command it.
        CUnit* current = list.CurrentUnit();
        if (!current || !current->PlayerCanCommand()) {
            LogUnrunCommand(command);
            return false;
        }
        return list.IssueUnitCommand(command);
    }
    CUnit* unit = list.GetUnit(command.unitId);
    if (!unit) {
        LogUnrunCommand(command);
        return false;
    }
    // True here means that a courier has taken the order, not that the unit has carried it out.
    if (SendPeerOrderByCourier(list, command, *unit))
        return true;
    return unit->ExecuteCommand(command);
}

} // namespace

// Runs one command through a fixed chain. The peer check comes first, so a refused command changes
// nothing. Location commands are tried next, then commands still waiting for a map point, then the
// battle-wide codes; whatever is left is treated as an order to a unit.
bool UnitList::ExecuteCommand(GameCommand& command) {
    if (!PeerCommandAccepted(*this, command))
        return false;
    if (TheMapLocations && ExecLocationCommand(command, *TheMapLocations))
        return true;
    // The command has not run yet: the map is opened for the player to give the point, and false
    // is returned.
    if (command.flags & CommandFlagNeedsPoint) {
        OpenCommandMapFor(command);
        return false;
    }
    switch (command.code) {
    case CmdWeather:
        SetWeather(LeadingInt(command));
        return true;
    case CmdReplayPlay:
        replayStep = LeadingInt(command);
        return true;
    case CmdReplayFrame:
        // The text is an offset from the current snapshot, so 10 with a text of 5 gives 15. The
        // play step is set to 0 along with it.
        replaySnapshot = SaturatedAdd(replaySnapshot, LeadingInt(command));
        replayStep = 0;
        return true;
    case CmdLoadMenu:
        if (const CUnit* unit = CurrentUnit())
            QueueUnitMenu(*unit, command.arg);
        return true;
    case CmdShowMenu:
        if (const CUnit* unit = CurrentUnit(); unit && unit->PlayerCanCommand())
            QueueUnitMenu(*unit, CUnitBrig::ActivityState(*unit));
        return true;
    case CmdMyCourier:
        ReportToSuperior(*this, command);
        return true;
    case CmdTcAllOn:
    case CmdTcAllOff:
        TakeCommandOfAll(*this, command.code == CmdTcAllOn);
        return true;
    case CmdMultiCourMsg:
        MpDispatchCourierMessage(command.arg,
                                 static_cast<int32_t>(FixedPos::ToInt(command.amount)));
        return true;
    default:
        return RunUnitOrder(*this, command);
    }
}

void UnitList::SetWeather(int32_t level) {
    const int levels = App.unitAttributes->LevelCount(kAttrWeather);
    // With four levels a request for 7 becomes 3 and a negative one becomes 0. The inner max keeps
    // the upper bound at 0 when the table has no levels.
    level = std::clamp(level, 0, std::max(levels - 1, 0));
    const int yards = App.unitAttributes->LevelValue(kAttrWeather, level);
    if (App.variables) {
        App.variables->SetNumberByIndex(kVarWeather, level);
        const char* name = App.unitAttributes->LevelName(level, kAttrWeather, false);
        App.variables->SetTextByIndex(kVarWeather, name ? name : "");
    }
    // The map, this list and each unit hold their own copy of the weather's range, so all of them
    // must be changed together. The square is worked out once here for tests that compare squared
    // distances.
    TheMap.visibility = static_cast<float>(yards);
    visibility = FixedPos::FromInt(yards);
    visibilitySq = FixedMul(visibility, visibility);
    for (CUnit* unit : roster) {
        // Units whose attribute tables are still empty are passed over, as indexing them would
        // read outside the vectors.
        if (!unit || unit->m_attrLevel.empty() || unit->m_attrValue.empty())
            continue;
        unit->m_attrLevel[kAttrWeather] = static_cast<int16_t>(level);
        unit->m_attrValue[kAttrWeather] = static_cast<int16_t>(yards);
    }
}
