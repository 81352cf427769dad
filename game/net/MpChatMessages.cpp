/*
 * Sends chat and courier messages beside the lockstep's command stream. Chat goes out and is shown
 * locally at once. A courier message takes two ways: its record, with text and orders, is sent and
 * stored under a key made of player and courier index, while a lockstep command carries just those
 * two numbers and fixes the turn. When that command runs, the record is taken from the store,
 * checked against roster and player list, and handed to the unit list.
 */
#include "game/net/MpChatMessages.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/MpQueueCommand.h"
#include "game/battle/PeerCommands.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/net/MpPlayerList.h"
#include "game/net/MpScreenFacade.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

constexpr uint8_t ChatChannel = 3;
constexpr uint8_t CourierChannel = 2;
constexpr int32_t CmdMultiCourierMessage = 172;

void SendLine(MpNetSession& session, uint8_t id, const std::string& line) {
    BitStream body;
    body.WriteText(line, line.size() + 1);
    MpSendTo(SystemAddress(), session, id, body, ChatChannel);
}

int64_t KeyOf(int32_t courierIndex, int32_t playerIndex) {
    // A negative player is refused before the cast: -1 would become 4294967295 and yield a key
    // that looks valid.
    return playerIndex < 0 ? -1 : MpCourierKey(static_cast<uint32_t>(playerIndex), courierIndex);
}

// Why a courier record must not be sent, or null: its sender must be a unit
// of its player, its recipient on the roster, and every order piece that
// parses a unit order. Every peer holds the same record, player list and
// roster, so every peer decides alike.
const char* CourierRefusal(const MpCourierRecord& record, const MpNetSession& session) {
    const CUnit* sender = TheUnitList.GetUnit(record.senderUnit);
    if (!sender || !TheUnitList.GetUnit(record.recipientUnit))
        return "a unit off the roster";
    const MpPlayer* player = MpPlayerAt(session.players, record.playerIndex);
    if (!player || !UnitAtOrBelowKey(*sender, player->key))
        return "a sender unit not under its player";
    std::string rest = record.order;
    std::string piece;
    // The orders are one text with pieces parted by backslashes, and each pass takes one piece off
    // the front. Each piece is parsed into a fresh command so that nothing carries over from the
    // one before. A piece that does not parse is no reason to refuse; one that parses as another
    // class of command refuses the whole message.
    while (!rest.empty()) {
        CsvGetField(rest, '\\', piece, 1);
        GameCommand order = FreshGameCommand();
        if (ParseCommand(order, piece, sender->m_id, record.recipientUnit) &&
            CommandClassOf(order.code) != CommandClass::UnitOrder)
            return "a piece that is not a unit order";
    }
    return nullptr;
}

} // namespace

int64_t MpCourierKey(uint32_t playerIndex, int32_t courierIndex) {
    if (courierIndex < 0 || courierIndex >= MpCourierIndexLimit)
        return -1;
    // Player 2 with index 5 gives 200005. Index 100000 of player 2 would equal index 0 of player
    // 3, hence the limit. The player index is widened first so that the product cannot overflow 32
    // bits.
    return int64_t{playerIndex} * MpCourierIndexLimit + courierIndex;
}

bool MpSendChat(const std::string& text) {
    MpNetSession* session = TheMpSession;
    if (!session || text.empty())
        return false;
    const std::string line = "<" + session->local.name + "> " + text;
    SendLine(*session, eActChat, line);
    if (App.battleRunning)
        MpScreens().AddMessage(line);
    else
        MpMessage(line);
    return true;
}

bool MpSendTeamChat(const std::string& text) {
    MpNetSession* session = TheMpSession;
    if (!session || text.empty() || !App.battleRunning)
        return false;
    const std::string line = "<TEAM-" + session->local.name + "> " + text;
    // The packet id tells the side, not the text: a top level of 1 selects the first id, and any
    // other value the second.
    const bool firstSide = MpGetLocalKey(*session).levels[0] == 1;
    SendLine(*session, firstSide ? eActTeamChat1 : eActTeamChat2, line);
    MpScreens().AddMessage(line);
    return true;
}

bool MpSendCourierMessage(const std::string& message, int32_t senderUnit, int32_t recipientUnit,
                          const std::string& orders, int32_t thirdUnit) {
    MpNetSession* session = TheMpSession;
    if (!session)
        return false;
    MpCourierRecord record;
    record.id = eActCourMsg;
    record.senderUnit = senderUnit;
    record.recipientUnit = recipientUnit;
    record.thirdUnit = thirdUnit;
    record.courierIndex = session->courierCounter;
    record.playerIndex = session->local.playerIndex;
    record.message = message;
    record.order = orders;
    const int64_t key = MpCourierKey(record.playerIndex, record.courierIndex);
    // Checked before the counter goes up and before anything is sent, so a refused message uses no
    // index and leaves no trace with the peers.
    if (key < 0) {
        Log("Multiplayer: no courier index left for player %u", record.playerIndex);
        return false;
    }
    ++session->courierCounter;
    record.counter = static_cast<int32_t>(session->NextCounter());
    BitStream body;
    MpSerializeCourier(false, body, record);
    MpSendTo(SystemAddress(), *session, eActCourMsg, body, CourierChannel);
    MpLogAlt("<MULTI> Courier Message Initiated Index:%d Plyr:%u Size:%u\n", record.courierIndex,
             record.playerIndex, static_cast<unsigned>(body.Size() + 1));

    // Only the two halves of the key travel in the command: the courier index in arg and the
    // player index as a whole number in amount. They must match what MpDispatchSessionCourier is
    // given.
    GameCommand command{};
    command.code = CmdMultiCourierMessage;
    command.unitId = -1;
    command.arg = record.courierIndex;
    command.amount = FixedPos::FromInt(static_cast<int32_t>(record.playerIndex));
    MpQueueCommand(*session, command);
    // The record is moved away here, so everything that reads it comes earlier. The sender needs
    // its own copy too, because its own turn also asks for the record and dispatches it.
    session->couriers.insert_or_assign(key, std::move(record));
    return true;
}

bool MpHasCourierMessage(int32_t courierIndex, int32_t playerIndex, const MpNetSession& session) {
    const int64_t key = KeyOf(courierIndex, playerIndex);
    return key >= 0 && session.couriers.count(key) != 0;
}

void MpDispatchSessionCourier(int32_t courierIndex, int32_t playerIndex) {
    MpNetSession* session = TheMpSession;
    if (!session || !MpHasCourierMessage(courierIndex, playerIndex, *session)) {
        MpMessage("Error: Courier Message Not Found: " + std::to_string(courierIndex) + "," +
                  std::to_string(playerIndex));
        return;
    }
    const auto found = session->couriers.find(KeyOf(courierIndex, playerIndex));
    // Taken out of the store before the check, so a refused message is forgotten as well, and a
    // second dispatch of the same pair reports it as not found.
    const MpCourierRecord record = std::move(found->second);
    session->couriers.erase(found);
    if (const char* refusal = CourierRefusal(record, *session)) {
        Log("Multiplayer: courier %d of player %d not sent: %s", courierIndex, playerIndex,
            refusal);
        return;
    }
    TheUnitList.SendCommandTextByCourier(record.order, record.senderUnit, record.recipientUnit,
                                         record.message, record.thirdUnit);
}
