// Clicks on the battle view: picking a unit (or the target of a command that
// waits for one), the current unit's own menu, and ground clicks that become
// move orders.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/SoundEffects.h"
#include "game/battle/CampaignCommands.h"
#include "game/battle/SbcCampaign.h"
#include "game/battle/UnitListCursors.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/BattleMap.h"
#include "game/units/CUnit.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitList.h"

#include <string_view>
#include <vector>

namespace {

// Turns clicks on units and on the ground into GameCommand records. A unit click is hit-tested
// against the candidates, and the nearest hit either fills in the waiting pendingPick or becomes
// the current unit. StartPickCommand must have run before the click for the first case; a unit
// click and a ground click both end the wait and restore the game cursor. Commands are looked up
// by name, then go to the application queue, the multiplayer lockstep or straight to a handler.
GameCommand NamedCommand(std::string_view name) {
    GameCommand command = FreshGameCommand();
    command.code = CommandCodeFromName(name);
    return command;
}

void QueueLayout(const char* layout, const char* extra) {
    GameCommand command = NamedCommand("loadlayout");
    SetCommandText(command.text, layout);
    if (extra)
        SetCommandText(command.text2, extra);
    App.QueueCommands(1, &command);
}

void QueueMenu(int32_t number) {
    GameCommand command = NamedCommand("loadmenu");
    command.arg = number;
    App.QueueCommands(1, &command);
}

// A command the whole game runs: through the lockstep in multiplayer.
void SendToGame(const GameCommand& command) {
    if (MpSession)
        MpQueueCommand(*MpSession, command);
    else
        App.QueueCommands(1, &command);
}

// Drawn in the last frame, so that its flag stands where the player sees it.
bool Pickable(const CUnit* unit) {
    // The zero test is separate so that a unit with mark zero is refused even while frameMark is
    // zero too.
    return unit && unit->IsInPlay() && unit->m_drawnMark != 0 &&
           unit->m_drawnMark == UnitDisplay.frameMark;
}

// On the campaign map the campaign's armies (entries naming no unit are
// passed over); else the units drawn in the last frame.
std::vector<CUnit*> PickCandidates(const UnitList& list) {
    std::vector<CUnit*> candidates;
    if (IsCampaignMap) {
        // With no campaign running the list stays empty, so a click on the campaign map then hits
        // nothing.
        if (RunningSbcCampaign) {
            for (const CampaignArmy& army : RunningSbcCampaign->armies)
                if (CUnit* unit = list.GetUnit(army.unitIndex))
                    candidates.push_back(unit);
        }
        return candidates;
    }
    for (CUnit* unit : list.roster)
        if (Pickable(unit))
            candidates.push_back(unit);
    return candidates;
}

void SetPose(GameCommand& command, const FixedPose& pose) {
    command.point = pose.position;
    command.point2 = pose.facing;
}

} // namespace

void UnitList::StartPickCommand(const GameCommand& command) {
    // Only one pick can wait; a newer command overwrites the older one, which is never sent.
    if (pendingPick)
        *pendingPick = command;
    else
        pendingPick = std::make_unique<GameCommand>(command);
    const std::string_view name = CommandName(command.code);
    // A command with another name waits for its pick just the same, but under the ordinary game
    // cursor.
    const int32_t cursor = name == "targetsel"     ? kTargetCursor
                           : name == "guardsel"    ? kGuardCursor
                           : name == "joinbrigsel" ? kJoinCursor
                                                   : kGameCursor;
    App.SetCursorKind(cursor);
}

bool UnitList::PickUnitAtScreen(int32_t x, int32_t y) {
    const int32_t before = currentUnitId;
    CUnit* winner = nullptr;
    FixedPos best;
    for (CUnit* unit : PickCandidates(*this)) {
        FixedPos distance;
        if (!unit->HitTest(x, y, 0, distance))
            continue;
        // Only a strictly nearer hit replaces the winner, so ties keep the earlier candidate: hits
        // at distances 5, 3 and 3 leave the second one as winner.
        if (winner && !(distance < best))
            continue;
        winner = unit;
        best = distance;
        // Selecting inside the loop means each nearer hit is selected in turn, ending with the
        // winner. While a pick waits, the current unit must stay as it is, because the click names
        // a target instead.
        if (!pendingPick)
            SelectUnit(*unit);
    }
    if (winner && (winner->m_flags & kWorkHoldingFort) && winner->IsPlayerSide())
        QueueLayout("fortscreen", "-1");
    // The command is sent before the reset destroys it. A click that hits no unit drops the
    // command unsent and still ends the wait.
    if (pendingPick) {
        if (winner) {
            pendingPick->arg = winner->m_id;
            SendToGame(*pendingPick);
        }
        pendingPick.reset();
        App.SetCursorKind(kGameCursor);
    }
    if (currentUnitId != before)
        CheckCurrentUnit();
    return winner != nullptr;
}

// Returns whether the point hits the current unit. Opening a layout or menu is a side effect, so
// the result is true even when neither opens.
bool UnitList::HitTestCurrentUnit(int32_t x, int32_t y, bool openMenu) {
    CUnit* unit = CurrentUnit();
    FixedPos distance;
    if (TheMap.cells.empty() || !unit || !unit->HitTest(x, y, 0, distance))
        return false;
    if (openMenu && unit->IsPlayerSide()) {
        if (IsCampaignMap)
            QueueLayout("SBCOob", nullptr);
        else if (unit->PlayerCanCommand() && OptionValue("hidemenus") == 0)
            QueueMenu(CUnitBrig::ActivityState(*unit));
    }
    return true;
}

bool UnitList::OrderMoveToPoint(const FixedPose& pose, uint32_t flags, bool addWaypoint) {
    // This runs before the unit is checked, so a ground click cancels the waiting pick even when
    // no move order follows.
    if (pendingPick) {
        pendingPick.reset();
        App.SetCursorKind(kGameCursor);
    }
    CUnit* unit = CurrentUnit();
    if (!unit || !unit->PlayerCanCommand())
        return false;
    if (IsCampaignMap) {
        GameCommand command = NamedCommand("sbcsetdest");
        command.arg = unit->m_id;
        SetPose(command, pose);
        // Campaign destinations return here and so skip the flags, the lockstep and the click
        // sound used for battle moves.
        ExecCampaignCommand(command);
        return true;
    }
    GameCommand command = NamedCommand(addWaypoint ? "addwaypoint" : "movedir");
    command.unitId = unit->m_id;
    SetPose(command, pose);
    // Pass-down is stripped, and forced and in-command are added whatever the caller passed.
    // Direction is then cleared for the player's own unit; for others it is set, unless the
    // wheel-destination flag is present, when the caller's direction bit stays as it came.
    command.flags = (flags & ~CommandFlagPassDown) | CommandFlagForced | CommandFlagInCommand;
    if (App.IsPlayerKey(unit->m_key))
        command.flags &= ~CommandFlagDirection;
    else if (!(flags & CommandFlagWheelDest))
        command.flags |= CommandFlagDirection;
    if (MpSession)
        MpQueueCommand(*MpSession, command);
    else
        HandleUserCommand(command, true);
    PlayBuiltinSfx(std::nullopt, kSfxButtonClick, 0.0f);
    if (!addWaypoint && OptionValue("hidemenus") == 0)
        QueueMenu(0);
    return true;
}
