// The player's orders on their way to his units: at once, by courier from his
// own headquarters, or through the lockstep of a multiplayer game; and the
// order texts that couriers carry.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/app/shared/MpSession.h"
#include "game/battle/BrigCommandHelpers.h"
#include "game/battle/CourierLevel.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "game/units/UnitList.h"
#include "game/units/UnitOrderCodes.h"
#include "game/units/UnitServices.h"

#include <vector>

namespace {

// Orders that run at once on this peer instead of going into the lockstep.
bool RunsLocallyInMultiplayer(int32_t code) {
    return code == order::kGuard || code == order::kTarget || code == CmdJoinBrig;
}

// The player's headquarters, when the order to the unit must go by courier.
CUnitBrig* CourierSender(const UnitList& list, const GameCommand& command, const CUnit& unit) {
    if (DebugAlphaOmega != 0 || OobKey::Level(App.playerKey) > CourierLevelFor(command.code) ||
        OobKey::Equals(unit.m_key, App.playerKey))
        return nullptr;
    auto* own = dynamic_cast<CUnitBrig*>(list.GetSelectedUnit());
    if (!own || FixedVec2::DistanceSq(own->Location(), unit.Location()) <= CourierDistanceSq())
        return nullptr;
    return own;
}

// The flags of an order the sender's courier carries to the recipient: 0xE
// for a unit under the player's command, 8 for a locked unit of his, else as
// parsed.
void SetCourierOrderFlags(GameCommand& command, const CUnit& sender, const CUnit& recipient) {
    constexpr uint32_t kOwnOrder = CommandFlagDirection | CommandFlagForced | CommandFlagInCommand;
    if (MpSession) {
        if (MpFindPlayerByKey(sender.m_key) || MpIsUnitFreeUnderHq(sender.m_key, recipient.m_key))
            command.flags = kOwnOrder;
    } else if (recipient.PlayerCanCommand()) {
        command.flags = kOwnOrder;
    } else if ((recipient.m_flags & kWorkLocked) &&
               OobKey::SubordinateDepth(recipient.m_key, App.playerKey) != 0) {
        command.flags = CommandFlagInCommand;
    }
}

} // namespace

bool UnitList::IssueUnitCommand(GameCommand& command) {
    GameCommand copy = command;
    copy.spare = -1;
    if (copy.unitId < 0)
        copy.unitId = currentUnitId;
    CUnit* unit = GetUnit(copy.unitId);
    if (!unit)
        return false;
    if (MpSession) {
        if (RunsLocallyInMultiplayer(copy.code))
            return ExecuteCommand(copy);
        MpQueueCommand(*MpSession, copy);
        return true;
    }
    if (CUnitBrig* own = CourierSender(*this, copy, *unit)) {
        copy.spare = own->m_id;
        own->SendOrders(kCourierReasonOrder, unit, 1, &copy, false, "");
        return true;
    }
    return ExecuteCommand(copy);
}

void UnitList::SendCommandTextByCourier(const std::string& text, int32_t senderId,
                                        int32_t recipientId, const std::string& title,
                                        int32_t value) {
    auto* sender = dynamic_cast<CUnitBrig*>(GetUnit(senderId));
    CUnit* recipient = GetUnit(recipientId);
    if (!sender || !sender->IsCommander() || !recipient)
        return;
    std::string titleKey;
    GameMessageTexts().AddGenerated(titleKey, title, false);
    std::vector<GameCommand> dispatch;
    std::string rest = text;
    std::string piece;
    while (!rest.empty()) {
        CsvGetField(rest, '\\', piece, 1);
        GameCommand order = FreshGameCommand();
        if (!ParseCommand(order, piece, sender->m_id, recipient->m_id))
            continue;
        if (dispatch.size() == static_cast<size_t>(kMaxCourierRecords)) {
            Log("Courier orders from %d to %d: more than %d, the rest dropped", sender->m_id,
                recipient->m_id, kMaxCourierRecords);
            break;
        }
        order.spare = sender->m_id;
        SetCourierOrderFlags(order, *sender, *recipient);
        dispatch.push_back(order);
    }
    sender->SendOrderList(dispatch, recipient, titleKey, value);
}
