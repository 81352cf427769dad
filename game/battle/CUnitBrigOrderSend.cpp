// Orders and reports that a headquarters sends: by courier when the
// recipient is 10 yards away or more and a courier is at hand, else at once.
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/UiUtilities.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/BrigadeServices.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/units/CUnitBrig.h"
#include "game/units/UnitList.h"
#include "game/units/UnitServices.h"

#include <algorithm>

namespace {

constexpr int kCourier = kBranchCourier;
// Ticks between the commands of a list that SendOrderList schedules without a courier.
constexpr GameTick kScheduleStep = 360;
// The square of 10, since SendOrders compares squared distances: 9 gives 81 and goes at once, 10
// gives 100 and looks for a courier.
const FixedPos kCourierDistanceSq = FixedPos::FromInt(100);

// The courier whose commander already carries a message from the
// headquarters to the recipient.
bool CourierAlreadyGoing(CUnit* courier, CUnitBrig& hq, CUnit& recipient) {
    // Without a courier the answer is false, so the duplicate check never holds back commands that
    // go directly.
    return courier && courier->m_superior &&
           BrigadeServices.courierOnWay(*courier->m_superior, hq, recipient);
}

// Whether the recipient belongs to the player's own command.
bool IsPlayersCommand(const CUnitBrig& hq, const CUnit& recipient) {
    // In single play this means a unit below the player's key, or the player's own unit unless it
    // is locked. In a multiplayer session it is the player's headquarters or a recipient under
    // local command.
    if (!MpSession) {
        return OobKey::SubordinateDepth(recipient.m_key, App.playerKey) > 0 ||
               (OobKey::Equals(recipient.m_key, App.playerKey) &&
                !(recipient.m_flags & kWorkLocked));
    }
    return IsPlayersUnit(hq) || MpIsLocalCommand(recipient.m_key);
}

} // namespace

// Picks one of three ways: a courier with text, a courier with commands, or the command queue.
// Text takes precedence over commands when a courier rides.
void CUnitBrig::SendOrders(int kind, CUnit* recipient, int count, const GameCommand* commands,
                           bool duplicateCheck, const std::string& text) {
    if (!recipient)
        return;
    MpLog("%d,SENDCOUR,%d,%d,%d\n", CurrentGameTime, kind, m_id, recipient->m_id);
    CUnit* courier = nullptr;
    FixedPos courierDistance;
    // A near recipient leaves courier null, which leads to the queue below just as having no
    // courier at hand does.
    if (SquaredMapDistance(recipient->Location(), Location()) >= kCourierDistanceSq)
        courier = FindNearestSupport(*this, kCourier, Location(), courierDistance);
    if (duplicateCheck && CourierAlreadyGoing(courier, *this, *recipient)) {
        MpLog("%d,NOCOUR,%d,%d,%d\n", CurrentGameTime, kind, m_id, recipient->m_id);
        return;
    }
    if (courier && !text.empty()) {
        BrigadeServices.sendCourierText(*courier, *this, *recipient, text);
    } else if (courier) {
        BrigadeServices.sendCourierData(*courier, *this, *recipient, count, commands);
    } else {
        // Each copy is readdressed to the recipient before it is queued. With a count of 0, as
        // CmdCourier passes, the null command pointer is not touched here.
        for (int i = 0; i < count; ++i) {
            GameCommand copy = commands[i];
            copy.unitId = recipient->m_id;
            App.QueueCommands(1, &copy);
        }
    }
}

// Sends a whole list under one title. A courier is sought whatever the distance; without one the
// commands are put on a timetable.
void CUnitBrig::SendOrderList(const std::vector<GameCommand>& commands, CUnit* recipient,
                              const std::string& title, GameTick time) {
    if (!recipient)
        return;
    MpLog("%d,SENDCOURB,%d,%d\n", CurrentGameTime, m_id, recipient->m_id);
    FixedPos courierDistance;
    CUnit* courier = FindNearestSupport(*this, kCourier, Location(), courierDistance);
    // One command flagged as in command is enough to turn the duplicate check off. An empty list
    // leaves it on, except for a recipient in the player's own command.
    bool duplicateCheck = std::none_of(commands.begin(), commands.end(), [](const GameCommand& c) {
        return (c.flags & CommandFlagInCommand) != 0;
    });
    if (commands.empty() && IsPlayersCommand(*this, *recipient))
        duplicateCheck = false;
    if (duplicateCheck && CourierAlreadyGoing(courier, *this, *recipient)) {
        MpLog("%d,NOCOURB,%d,%d\n", CurrentGameTime, m_id, recipient->m_id);
        return;
    }
    if (courier) {
        BrigadeServices.sendCourierOrders(*this, *recipient, title, time, *courier, commands);
        return;
    }
    // The first command also waits a full step: with time at 1000, two commands run at 1360 and
    // 1720. They keep the unit ids they came with.
    for (size_t i = 0; i < commands.size(); ++i)
        BrigadeServices.addTimedCommand(time + kScheduleStep * static_cast<GameTick>(i + 1),
                                        commands[i]);
}

// Runs only outside multiplayer. The report goes to the selected unit, and is dropped when nothing
// is selected or no courier is found.
void CUnitBrig::ReportToPlayer(const std::string& text) {
    if (MpSession)
        return;
    CUnit* selected = TheUnitList.GetSelectedUnit();
    FixedPos courierDistance;
    CUnit* courier = FindNearestSupport(*this, kCourier, Location(), courierDistance);
    if (!selected || !courier)
        return;
    // Addressed to the selected unit, not to this headquarters, so that the text is added at the
    // receiving end.
    GameCommand report = CommandFor(*selected, CmdAddCourText, 0);
    SetCommandText(report.text, text);
    BrigadeServices.sendCourierData(*courier, *this, *selected, 1, &report);
}
