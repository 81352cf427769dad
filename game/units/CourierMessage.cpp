// What a courier's message says, and where it is shown and logged: the
// courier screen (or the courier sound) for the player, and the message log
// for the players allowed to read it.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/units/Couriers.h"
#include "game/units/OrderTable.h"
#include "game/units/UnitList.h"
#include "game/units/UnitRules.h"

#include <array>

namespace {

// Indexed by the argument of the tactics record, so the order of the words must not change.
constexpr std::array<const char*, 7> kTacticWords = {
    "CTacReserve", "CTacVP", "CTacQuad", "CTacQuadVP", "CTacQuadLoc", "CTacLoc", "CTacHold"};
// Indexed by the code's distance from CmdDoneQuad; the codes up to CmdHelp must stay four in a row
// and in this order.
constexpr std::array<const char*, 4> kDoneWords = {"CDoneQuad", "CDoneVP", "CDoneLoc", "CDoneHelp"};

// Gives "COrders" alone when the order table does not know the text, else the order's own text
// after a colon.
std::string OrderWord(const GameCommand& record) {
    std::string word = "COrders";
    if (const OrderDef* order = UnitRules.orders.Find(CommandTextOf(record.text)))
        word += ":" + order->text;
    return word;
}

// The keyword of one record; empty when the record says nothing.
std::string Keyword(const GameCommand& record, bool onDispatch) {
    const int code = record.code;
    // A change of formation is mentioned when the courier leaves but passed over on arrival, so a
    // message holding nothing else then has no text.
    if (code == CmdForm)
        return onDispatch ? "CFormation" : "";
    if (code == CmdUseRoad)
        return "CUseRoads";
    if (code == CmdOrders)
        return OrderWord(record);
    if (code == CmdTactics)
        return record.arg >= 0 && record.arg < static_cast<int>(kTacticWords.size())
                   ? kTacticWords[static_cast<size_t>(record.arg)]
                   : "";
    if (code >= CmdDoneQuad && code <= CmdHelp)
        return kDoneWords[static_cast<size_t>(code - CmdDoneQuad)];
    if (code == CmdHighGround)
        return "CHighGround";
    if (code == CmdPlyrDest || (code >= CmdForceMove && code <= CmdRoadMarch))
        return "CMoveTo";
    // These records bring their own wording, which is used as it stands in place of a keyword.
    if (code == CmdCourDoc || code == CmdAddCourText)
        return CommandTextOf(record.text);
    return "";
}

// An intercepted message reaches the players of other sides than the
// sender's; any other the sender's side and players with no side. Without
// a sender only players with no side read it.
bool LogVisible(const CUnit* sender, bool intercepted) {
    const int playerSide = App.playerKey.levels[0];
    if (!sender)
        return playerSide == 0;
    const int senderSide = sender->m_key.levels[0];
    return intercepted ? playerSide != senderSide : playerSide == 0 || playerSide == senderSide;
}

// Puts the command on the application's queue instead of running it here. The two texts go into
// separate fields of the command.
void Queue(int code, int arg, const std::string& text, const std::string& text2) {
    GameCommand command = FreshGameCommand();
    command.code = code;
    command.arg = arg;
    SetCommandText(command.text, text);
    SetCommandText(command.text2, text2);
    App.QueueCommands(1, &command);
}

} // namespace

// A title takes the place of everything else. Without one, the carried records are turned into
// keywords, and the message text is parsed as a single command only when there are no records.
std::string CSoldCour1::MessageText(bool onDispatch) const {
    if (!m_title.empty())
        return m_title;
    std::vector<GameCommand> parsed;
    if (m_orders.empty()) {
        GameCommand record = FreshGameCommand();
        // Text that does not parse, or gives a negative code, adds no record; the result is then
        // empty and ShowMessage shows nothing.
        if (ParseCommand(record, m_messageText, m_senderId, m_recipientId) && record.code >= 0)
            parsed.push_back(record);
    }
    const std::vector<GameCommand>& records = m_orders.empty() ? parsed : m_orders;
    std::string text;
    for (const GameCommand& record : records) {
        const std::string word = Keyword(record, onDispatch);
        if (word.empty())
            continue;
        // The colon goes between words only: a road record followed by tactics 1 gives
        // "CUseRoads:CTacVP", and records without a keyword leave no gap.
        if (!text.empty())
            text += ":";
        text += word;
    }
    return text;
}

// Returns false only when the message has no text. True does not mean that something was shown,
// since the player may not be entitled to see it.
bool CSoldCour1::ShowMessage(CSoldCour1& rider, bool intercepted, bool force, bool onDispatch) {
    std::string text = rider.MessageText(onDispatch);
    if (text.empty())
        return false;
    // A titled message carries no names, so its interception mark joins the text itself, as in
    // "T:INTERCEPTED". An untitled one from B to A reads "A:CUseRoads:B-INTERCEPTED", with the
    // mark on the signature.
    const bool titled = !rider.m_title.empty();
    if (intercepted && titled)
        text += ":INTERCEPTED";
    const CUnit* recipient = TheUnitList.GetUnit(rider.m_recipientId);
    const CUnit* sender = TheUnitList.GetUnit(rider.m_senderId);
    const std::string addressed =
        recipient && !titled ? std::string(recipient->Name()) + ":" + text : text;
    const std::string signature =
        sender && !titled ? std::string(":") + sender->Name() + (intercepted ? "-INTERCEPTED" : "")
                          : std::string();
    const std::string screen = GetDefine("CourierScreen", "Defines");
    // On dispatch there is neither screen nor sound, and only the player who is the sender goes on
    // to the log entry.
    if (onDispatch) {
        if (!sender || !OobKey::Equals(sender->m_key, App.playerKey))
            return true;
    } else if (CourierServices.screenTakesMessage() && (OptionValue("autocourmess") || force)) {
        Queue(CmdLoadLayout, 0, screen, addressed + signature);
    } else {
        CourierServices.playCourierSound();
    }
    // The log has its own rule of who may read, applied whether the screen opened or the sound
    // played.
    if (LogVisible(sender, intercepted))
        Queue(CmdLogMsg, onDispatch ? 1 : 0, screen + ":" + addressed + signature, "");
    return true;
}
