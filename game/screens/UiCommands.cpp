/*
 * Turns a command record into an action. ExecuteCommand derives the parameters once, then offers
 * the record to the lobby, the multiplayer code, the campaign map and finally the command tables,
 * stopping at the first that takes it. Handlers may start another command through RunFollowUp,
 * which re-enters ExecuteCommand before the first one returns. Each derivation writes "$param1"
 * and "$param2" in the shared variable store, so a nested command can overwrite them, while the
 * outer handler keeps its own CommandParams.
 */
#include "game/screens/UiCommands.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/CampaignCommands.h"
#include "game/battle/PeerCommands.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpNetSession.h"
#include "game/screens/ScreenManager.h"
#include "game/units/UnitList.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Codes outside this range never reach the tables, so a handler entered under 264 would not run
// until the upper bound is raised.
constexpr int32_t kFirstTableCode = 70;
constexpr int32_t kLastTableCode = 263;
// This range lies inside the table range: a code the lobby declines can still find a table
// handler.
constexpr int32_t kFirstLobbyCode = 105;
constexpr int32_t kLastLobbyCode = 193;
constexpr size_t kNumberNameLimit = 20;

// A "#" text sets only the argument and leaves the first parameter empty. A literal sets both:
// "12" gives argument 12, while an empty or non-numeric text gives 0, not -1.
void ReadFirstText(const std::string& text, VariableStore& variables, CommandParams& params) {
    if (!text.empty() && text[0] == '$') {
        variables.GetText(text, params.first);
    } else if (!text.empty() && text[0] == '#') {
        params.arg = variables.GetNumber(text);
    } else {
        variables.SetText("$param1", text);
        params.first = text;
        params.arg = std::atoi(text.c_str());
    }
}

void ReadSecondText(const std::string& text, VariableStore& variables, CommandParams& params) {
    // A second text of "-1" overrides the argument taken from the first text.
    if (std::atoi(text.c_str()) == -1)
        params.arg = -1;
    if (!text.empty() && text[0] == '#' && text.size() < kNumberNameLimit &&
        text.find(':') == std::string::npos) {
        params.arg = variables.GetNumber(text);
    } else if (!text.empty() && text[0] == '$') {
        variables.GetText(text, params.second);
        variables.SetText("$param2", params.second);
    } else {
        // A literal is only published; params.second stays empty, so handlers that need it read
        // the record's own text.
        variables.SetText("$param2", text);
    }
}

// The game table is searched first, so it wins if both tables hold the code.
const UiCommand* FindUiCommand(int32_t code) {
    for (const UiCommandTable* table : {&GameCommandTable(), &InterfaceCommandTable()}) {
        if (const auto found = table->find(code); found != table->end())
            return &found->second;
    }
    return nullptr;
}

} // namespace

CommandParams DeriveCommandParams(const GameCommand& command, VariableStore& variables) {
    CommandParams params;
    char restart[CommandTextSize + 8];
    std::snprintf(restart, sizeof restart, "%s.sav", GetLocalizedText("IDS_RESTART"));
    params.restartSave = restart;
    ReadFirstText(CommandTextOf(command.text), variables, params);
    ReadSecondText(CommandTextOf(command.text2), variables, params);
    // Runs after both texts are read, so the part after the first colon replaces whatever the
    // second text gave: "12:7" ends as first "12", second "7", argument 12.
    if (const size_t colon = params.first.find(':'); colon != std::string::npos) {
        params.second = params.first.substr(colon + 1);
        params.first.resize(colon);
        variables.SetText("$param1", params.first);
        variables.SetText("$param2", params.second);
    }
    return params;
}

bool ScreenManager::ExecuteCommand(const GameCommand& command) {
    if (!OobKey::IsEmpty(CommandSenderKey(command)) && !PeerCommandAccepted(TheUnitList, command))
        return true; // refused and logged; nothing else may run it
    if (!App.variables)
        return false;
    if (current_)
        current_->SyncAll(true);
    const CommandParams params = DeriveCommandParams(command, *App.variables);
    if (command.code >= kFirstLobbyCode && command.code <= kLastLobbyCode &&
        LobbyRunCommand(command.code, command, params.first))
        return true;
    if (MpRunCommand(params.first, params.second, command))
        return true;
    if (ActiveGuiServices().IsCampaignMap()) {
        // The campaign handler works on a copy, which keeps the caller's record unchanged for the
        // table lookup below.
        GameCommand copy = command;
        if (ExecCampaignCommand(copy, params.first))
            return true;
    }
    if (command.code < kFirstTableCode || command.code > kLastTableCode)
        return false;
    const UiCommand* run = FindUiCommand(command.code);
    if (!run)
        return false;
    (*run)(*this, command, params);
    return true;
}

void ScreenManager::SwitchToLayout(const std::string& name, int32_t unitId) {
    if (name.empty())
        return;
    PopScreen();
    CancelChatInput();
    SetScreenUnit(unitId);
    if (App.layoutRegistry)
        App.layoutRegistry->SwitchLayout(name);
}

void OpenMainMenu(ScreenManager& manager) {
    manager.SwitchToLayout("mainmenu", -1);
}

// A text that does not parse is dropped silently, and the caller does not learn whether the
// command ran.
void RunFollowUp(ScreenManager& manager, const std::string& text) {
    GameCommand scratch = FreshGameCommand();
    if (ParseCommand(scratch, text, -1, -1))
        manager.ExecuteCommand(scratch);
}

int32_t ReplaceChar(std::string& text, char from, char to) {
    int32_t count = 0;
    for (char& c : text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

void SetMessageStartVars() {
    // Game time counts 360 to the second. Each unit divides the larger ones, so remainders can be
    // taken from the full time: 32444280 gives "1 01:02:03", and below one day the day number is
    // left out.
    constexpr int32_t kDay = 31104000, kHour = 1296000, kMinute = 21600, kSecond = 360;
    const int32_t time = CurrentGameTime;
    const int32_t days = time / kDay;
    char text[64];
    if (days > 0)
        std::snprintf(text, sizeof text, "%d %02d:%02d:%02d", days, time % kDay / kHour,
                      time % kHour / kMinute, time % kMinute / kSecond);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time / kHour, time % kHour / kMinute,
                      time % kMinute / kSecond);
    VariableStore& variables = *App.variables;
    variables.SetLocal("$msgstart", text);
    variables.SetNumberLocal("#msgstartID", time);
    variables.SetLocal("$msgstartID", std::to_string(time));
    const int32_t unit = TheUnitList.currentUnitId;
    variables.SetNumber("#msgrecvID", unit);
    variables.SetText("$msgrecvID", std::to_string(unit));
}
