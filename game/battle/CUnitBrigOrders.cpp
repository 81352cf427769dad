// How a headquarters takes a command: what it does itself, and how the
// command reaches the units under it.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "game/units/UnitPlacement.h"
#include "game/units/UnitTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// CmdTcOfficers is passed further down only by headquarters whose key level is at most this.
constexpr int kLevelDivision = 3;
// Split sizes are read within this bound so that doubling never overflows.
constexpr long kMostSplitUnits = 1L << 20;

// What one command does to the headquarters and what its units get.
struct CommandRun {
    // The caller's own command, which the unit's handling may change. relayed is a copy taken
    // beforehand, so the units below get the command as it arrived, apart from edits made to
    // relayed on purpose.
    GameCommand& command;
    GameCommand relayed;
    bool passDown = false;
    bool result = false;
};

// A hidden headquarters refuses every other code in ExecuteCommand, and so does not relay it
// either.
bool RunsWhileHidden(int32_t code) {
    return code == CmdShowUnit || code == CmdAltStart || code == CmdAltForm;
}

bool IsMoveOrder(int32_t code) {
    switch (code) {
    case CmdForceMove:
    case CmdMoveTo:
    case CmdMoveDir:
    case CmdMovePath:
    case CmdRoadMarch:
    case CmdAddWaypoint:
        return true;
    default:
        return false;
    }
}

// Commands meant for every unit, the player's too, and the wagons.
bool IsForEveryone(const GameCommand& command) {
    // In PassCommandToSubs these also reach units the player commands and the ammunition wagons.
    // The forced flag gives any other code the same reach.
    switch (command.code) {
    case CmdShowUnit:
    case CmdHideUnit:
    case CmdTcOn:
    case CmdTcOff:
    case CmdTcOfficers:
        return true;
    default:
        return (command.flags & CommandFlagForced) != 0;
    }
}

void CopyLabel(char (&label)[24], const char (&text)[CommandTextSize]) {
    const std::string bounded = BoundedCommandText(text);
    const size_t length = std::min(bounded.size(), sizeof label - 1);
    // At most 23 characters are kept so that the terminator fits: a text of 30 loses its last 7.
    std::memcpy(label, bounded.data(), length);
    label[length] = '\0';
}

// The four position values of a command as a task area.
FixedBox AreaOf(const GameCommand& command) {
    const FixedVec2 first = CommandPoint(command);
    const FixedVec2 second = CommandPoint2(command);
    return {first.x, first.y, second.x, second.y};
}

int32_t SplitCount(const GameCommand& command) {
    // Text that does not start with a number gives 0. "12" gives 12, while "5000000" is cut to
    // 1048576, whose double still fits in 32 bits.
    const long count = std::strtol(BoundedCommandText(command.text).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp(count, -kMostSplitUnits, kMostSplitUnits));
}

// The units' own handling, for the headquarters' own figures.
bool RunAsUnit(CUnitBrig& hq, GameCommand& command) {
    // The qualified call goes straight to the base class; a plain call would come back to
    // CUnitBrig::ExecuteCommand and recurse.
    return hq.CUnit::ExecuteCommand(command);
}

// The order's objective moves to the point: phase 0 again.
void SetOrderPoint(CUnitBrig& hq, FixedVec2 point) {
    hq.m_flags |= kWorkOrderDestination;
    hq.m_orderPose.position = point;
    hq.m_orderPhase = 0;
    // Comes after the phase is set, because the personality is read from the entry for the current
    // phase.
    hq.ChoosePersonality();
}

// Places the headquarters at the command's point at once.
void StartAt(CUnitBrig& hq, FixedVec2 point) {
    // The first man is moved before the anchor is read, and that anchor then serves as both
    // objective and destination.
    if (!hq.m_men.empty())
        hq.m_men[0].pose.position = point;
    hq.m_orderPose = hq.FormationAnchor();
    hq.PlaceDestination(hq.m_orderPose, true);
    hq.ChangeSpriteState(1);
}

// The tactical task commands; false for any other command.
bool RunTaskCommand(CUnitBrig& hq, const GameCommand& command) {
    // True means that the code belongs here, even when bad arguments left the task unchanged; it
    // keeps the later handlers from seeing the command.
    MapLocationInfo location;
    const int32_t code = command.code;
    switch (code) {
    case CmdTactics: {
        const int32_t kind = command.arg;
        const bool named = kind == 1 || kind == 3;
        // The location is checked before anything is written, so an unknown one leaves kind,
        // index, point and label as they were.
        if (named && !BrigadeServices.mapLocation(CommandLocationIndex(command), location))
            return true;
        hq.m_taskKind = kind;
        if (named) {
            hq.m_taskIndex = CommandLocationIndex(command);
            hq.m_taskPoint = location.position;
        } else if (kind >= 4 && kind <= 6) {
            hq.m_taskPoint = CommandPoint(command);
        } else if (kind == 2) {
            hq.m_taskArea = AreaOf(command);
            hq.m_taskAreaSet = 1;
        }
        CopyLabel(hq.m_taskLabel, command.text);
        return true;
    }
    case CmdTacOrders:
        CopyLabel(hq.m_taskLabel, command.text);
        return true;
    case CmdTacReserve:
        hq.m_taskKind = 0;
        hq.m_taskPoint = CommandPoint(command);
        CopyLabel(hq.m_taskLabel, command.text);
        return true;
    case CmdTacVp:
    case CmdTacQuadVp:
        // Location 0 and anything at or past the count are ignored, and the old task stays. The
        // label is not touched by these two codes.
        if (command.arg > 0 && command.arg < BrigadeServices.mapLocationCount() &&
            BrigadeServices.mapLocation(CommandLocationIndex(command), location)) {
            hq.m_taskKind = code == CmdTacVp ? 1 : 3;
            hq.m_taskIndex = command.arg;
            hq.m_taskPoint = location.position;
        }
        return true;
    case CmdTacQuad:
        hq.m_taskKind = 2;
        hq.m_taskArea = AreaOf(command);
        hq.m_taskAreaSet = 1;
        return true;
    case CmdTacQuadLoc:
    case CmdTacLoc:
    case CmdTacHold:
        // Relies on the three codes being consecutive in this order, giving kinds 4, 5 and 6.
        // TaskDone treats them differently: 4 becomes an area task, 5 ends, 6 stays.
        hq.m_taskKind = 4 + (code - CmdTacQuadLoc);
        hq.m_taskPoint = CommandPoint(command);
        CopyLabel(hq.m_taskLabel, command.text);
        return true;
    default:
        return false;
    }
}

void JoinSelected(CUnitBrig& hq, const GameCommand& command) {
    // The name is tried first and the id in arg second. The unit found joins this headquarters,
    // not the other way round; a unit that is no brigade, or the headquarters itself, is ignored.
    CUnit* target = TheUnitList.FindUnitByName(BoundedCommandText(command.text));
    if (!target)
        target = TheUnitList.GetUnit(command.arg);
    auto* brigade = dynamic_cast<CUnitBrig*>(target);
    if (brigade && brigade != &hq)
        brigade->JoinBrigade(hq.m_id);
}

// Who commands: taking command, officers, loss, split and join; false for
// any other command.
bool RunCommandChange(CUnitBrig& hq, CommandRun& run) {
    GameCommand& command = run.command;
    switch (command.code) {
    case CmdTakeCommand:
    case CmdTcOn:
    case CmdTcOff:
        // A change of command drops the standing order together with its personality, so
        // ReEvaluate does nothing until a new order is taken.
        hq.m_order = nullptr;
        hq.m_orderPersonality = nullptr;
        // In a multiplayer session the change stays with this headquarters, whatever the pass-down
        // flag says.
        run.passDown = run.passDown && !MpSession;
        run.result = RunAsUnit(hq, command);
        return true;
    case CmdTcOfficers:
        hq.m_order = nullptr;
        hq.m_orderPersonality = nullptr;
        // Sets passDown from the level, ignoring the command's own flag. Headquarters that receive
        // the relayed command make the same test, so it stops by itself lower down.
        run.passDown = !MpSession && OobKey::Level(hq.m_key) <= kLevelDivision;
        hq.IssueCommand(CmdTcOn, 0, false);
        return true;
    case CmdKillOff:
        hq.LoseCommander(nullptr);
        return true;
    case CmdSplitBrig:
        hq.SplitBrigade(SplitCount(command));
        return true;
    case CmdJoinBrig: {
        // Only starts the choice of a unit; the joining is done when CmdJoinBrigSel comes back
        // with the one picked.
        const GameCommand pick = CommandFor(hq, CmdJoinBrigSel, 0);
        BrigadeServices.startPickCommand(pick);
        return true;
    }
    case CmdJoinBrigSel:
        JoinSelected(hq, command);
        return true;
    case CmdImmortal:
        hq.m_flags |= kWorkImmortal;
        return true;
    case CmdMortal:
        hq.m_flags &= ~kWorkImmortal;
        return true;
    default:
        return false;
    }
}

void MoveForward(CUnitBrig& hq, const GameCommand& command) {
    hq.ReleaseCommandTiles();
    FixedPose target;
    hq.AdvancePoint(target.position, CommandAmount(command), command.arg != 0);
    target.facing = hq.Facing();
    // With the direction flag the objective moves along with the headquarters, and phase 0 begins
    // again. Unlike SetOrderPoint, this does not set kWorkOrderDestination.
    if (command.flags & CommandFlagDirection) {
        hq.m_orderPose.position = target.position;
        hq.m_orderPhase = 0;
        hq.ChoosePersonality();
    }
    hq.SetDestination(1, false, (command.flags & CommandFlagForced) != 0, target);
}

void RunFormType(CUnitBrig& hq, CommandRun& run) {
    const int32_t entry = run.command.arg;
    // An entry outside the class's formation table does nothing, and the result stays false. The
    // sign is tested before the cast, which would turn a negative entry into a huge index.
    if (!hq.m_classType || entry < 0 ||
        static_cast<size_t>(entry) >= hq.m_classType->formations.size())
        return;
    hq.IssueCommand(CmdForm, hq.m_classType->formations[static_cast<size_t>(entry)], run.passDown);
    run.result = true;
}

void RunStop(CUnitBrig& hq, CommandRun& run) {
    const bool direction = (run.command.flags & CommandFlagDirection) != 0;
    // Stopping with the direction flag makes the present spot the objective, already reached,
    // hence phase 1 rather than 0.
    if (direction) {
        hq.m_orderPose.position = hq.Location();
        hq.m_orderPhase = 1;
        hq.ChoosePersonality();
    }
    hq.m_tacticsCountdown = 0;
    run.result = RunAsUnit(hq, run.command);
    // Runs after the halt, with force: the headquarters is at its objective in phase 1, so unless
    // a target calls for phase 2 the formation for phase 1 is requested again.
    if (direction)
        hq.SetOrder(nullptr, true);
}

// Orders, movement and the rest; what no case takes the figures handle.
void RunOrderCommand(CUnitBrig& hq, CommandRun& run) {
    GameCommand& command = run.command;
    const int32_t code = command.code;
    if (IsMoveOrder(code)) {
        // The objective follows the move only when the spot is free; the move itself is carried
        // out either way.
        if ((command.flags & CommandFlagDirection) && SpotIsFree(CommandPoint(command), hq, true))
            SetOrderPoint(hq, CommandPoint(command));
        hq.m_tacticsCountdown = 0;
        run.result = RunAsUnit(hq, command);
        return;
    }
    switch (code) {
    case CmdStop:
        RunStop(hq, run);
        break;
    case CmdUseRoad:
        hq.UpdatePath((command.flags & CommandFlagForced) ? 1 : 0);
        // Forcing applies to the headquarters' own path only. Left on, the flag would also make
        // IsForEveryone true and send the command to the player's units and the wagons.
        run.relayed.flags &= ~CommandFlagForced;
        break;
    case CmdOrders:
        // Here the forced flag lets the new order replace one marked keepOnNewOrder.
        hq.SetOrder(&command, (command.flags & CommandFlagForced) != 0);
        run.result = true;
        break;
    case CmdFightForm:
        hq.IssueCommand(CmdForm, hq.PreferredFormationId(), run.passDown);
        run.result = true;
        break;
    case CmdCourier:
        if (CUnit* recipient = TheUnitList.GetUnit(command.arg))
            hq.SendOrders(1, recipient, 0, nullptr, false, BoundedCommandText(command.text));
        break;
    case CmdSafePlace:
        hq.m_safePlace = CommandPoint(command);
        break;
    case CmdOrderDest:
        if ((command.flags & CommandFlagDirection) || hq.IsHumanCommanded())
            SetOrderPoint(hq, CommandPoint(command));
        break;
    // The headquarters itself does nothing for these, but they still go down to its units when the
    // pass-down flag is set.
    case CmdTakeCover:
    case CmdOnlyLayDown:
    case CmdOnlyRiseUp:
        break;
    case CmdAltStart:
        StartAt(hq, CommandPoint(command));
        break;
    case CmdAltForm:
        StartAt(hq, CommandPoint(command));
        // For this code the pass-down flag means placing the whole formation at once, which is why
        // ExecuteCommand does not relay it.
        if (command.flags & CommandFlagPassDown)
            hq.PlaceFormationNow();
        break;
    case CmdMoveFwd:
    case CmdMoveFormFwd:
        MoveForward(hq, command);
        break;
    case CmdFormType:
        RunFormType(hq, run);
        break;
    default:
        run.result = RunAsUnit(hq, command);
        break;
    }
}

} // namespace

// Offers the command to the task handler, then the command-change handler, then the rest, and
// relays it last, after the headquarters has acted. False does not mean ignored: task commands are
// carried out and still return false.
bool CUnitBrig::ExecuteCommand(GameCommand& command) {
    if (command.code < 0 || command.code >= CommandCount)
        return false;
    if (m_hidden && !RunsWhileHidden(command.code))
        return false;
    CommandRun run{command, command, (command.flags & CommandFlagPassDown) != 0, false};
    if (!RunTaskCommand(*this, command) && !RunCommandChange(*this, run))
        RunOrderCommand(*this, run);
    if (command.code != CmdAltForm && run.passDown) {
        // Codes with the pass-down mark go to the units as they are; the others are turned into
        // orders for the formation slots.
        if (CommandHasPassDownMark(command.code))
            PassCommandToSubs(run.relayed);
        else
            OrderFormationSlots(run.relayed);
    }
    return run.result;
}

void CUnitBrig::PassCommandToSubs(const GameCommand& command) {
    const bool everyone = IsForEveryone(command);
    // Detached units are reached through the queue, each copy carrying the unit's own id, while
    // the loops below run the command directly.
    if (command.code == CmdAttach) {
        for (size_t i = 0; i < m_detachedUnits.size(); ++i) {
            GameCommand copy = command;
            copy.unitId = m_detachedUnits[i]->m_id;
            App.QueueCommands(1, &copy);
        }
    }
    const auto runOn = [&command](CUnit* unit) {
        // Each unit gets a fresh copy, because ExecuteCommand takes a changeable reference and one
        // unit's edits must not reach the next.
        GameCommand copy = command;
        unit->ExecuteCommand(copy);
    };
    // By index, the size read again each step: a unit may leave its list
    // while it runs the command.
    for (auto* list : {&m_subordinates, &m_artillery}) {
        for (size_t i = 0; i < list->size(); ++i) {
            CUnit* unit = (*list)[i];
            // Units that have been taken over, or that are the player's, keep their own orders
            // unless the command is for everyone.
            if (everyone || !(unit->m_takeCommand || IsPlayersUnit(*unit)))
                runOn(unit);
        }
    }
    if (!everyone)
        return;
    for (size_t i = 0; i < m_supportUnits.size(); ++i) {
        // Of the support units only the ammunition wagons are included; couriers and other
        // branches are passed over.
        if (m_supportUnits[i]->BranchType() == kBranchAmmunition)
            runOn(m_supportUnits[i]);
    }
}
