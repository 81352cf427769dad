/*
 * Passes the session's interface requests on to the game: widgets and officer names to the screen
 * manager, texts to the message functions, variables to the App's store. Without a variable store,
 * reads give an empty string or 0 and writes do nothing. Command strings are parsed first and then
 * either queued or run at once. The session reaches all this through MpScreens(), whose object
 * InstallMpScreens can swap.
 */
#include "game/net/MpScreenFacade.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GameCommand.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/fonts/MessagePanel.h"

namespace {

// A string that does not parse is logged with its text, and the callers then neither queue nor run
// it.
bool ParseCommandString(const std::string& text, GameCommand& command) {
    if (ParseCommand(command, text, -1, -1))
        return true;
    Log("Multiplayer: cannot parse the command \"%s\"", text.c_str());
    return false;
}

// Holds the default facade from first use on; InstallMpScreens replaces null, so MpScreens can
// dereference it.
std::unique_ptr<MpScreenFacade>& Installed() {
    static std::unique_ptr<MpScreenFacade> facade = std::make_unique<MpScreenFacade>();
    return facade;
}

} // namespace

void MpScreenFacade::SetWidgetValue(const std::string& name, const std::string& value) {
    TheScreens.SetWidgetValue(name, value);
}

void MpScreenFacade::AddWidgetItem(const std::string& name, const std::string& key,
                                   const std::string& text) {
    TheScreens.AddWidgetItem(name, key, text);
}

void MpScreenFacade::ClearWidgetItems(const std::string& name) {
    TheScreens.ClearWidgetItems(name);
}

void MpScreenFacade::RemoveWidgetItem(const std::string& name, const std::string& key) {
    TheScreens.RemoveWidgetItem(name, key);
}

void MpScreenFacade::GetOfficerName(const std::string& mapKey, std::string& name) {
    TheScreens.GetOfficerName(mapKey, name);
}

int32_t MpScreenFacade::NextOfficer(int32_t index, std::string& mapKey) {
    return TheScreens.NextOfficer(index, mapKey);
}

void MpScreenFacade::ShowMessage(const std::string& text) {
    ::ShowMessage(text);
}

void MpScreenFacade::AddMessage(const std::string& text) {
    ::AddMessage("", text);
}

std::string MpScreenFacade::GetVariable(const std::string& name) {
    std::string value;
    if (App.variables)
        App.variables->GetText(name, value);
    return value;
}

std::string MpScreenFacade::GetShownVariable(const std::string& name) {
    return App.variables ? App.variables->GetTextOrComputed(name) : std::string();
}

int32_t MpScreenFacade::GetNumber(const std::string& name) {
    return App.variables ? App.variables->GetNumber(name) : 0;
}

void MpScreenFacade::SetVariableLocal(const std::string& name, const std::string& value) {
    if (App.variables)
        App.variables->SetLocal(name, value);
}

void MpScreenFacade::SetNumberLocal(const std::string& name, int32_t value) {
    if (App.variables)
        App.variables->SetNumberLocal(name, value);
}

void MpScreenFacade::SetVariable(const std::string& name, const std::string& value) {
    if (App.variables)
        App.variables->SetText(name, value);
}

void MpScreenFacade::QueueCommand(const std::string& text) {
    GameCommand command = FreshGameCommand();
    if (ParseCommandString(text, command))
        App.QueueCommands(1, &command);
}

// The command has run by the time this returns, unlike with QueueCommand, so the caller's next
// line already sees its effects.
void MpScreenFacade::RunCommandNow(const std::string& text) {
    GameCommand command = FreshGameCommand();
    if (ParseCommandString(text, command))
        TheScreens.ExecuteCommand(command);
}

void MpScreenFacade::OpenDefinedScreen(const std::string& define) {
    const char* name = GetDefine(define.c_str(), "Defines");
    if (!name || !*name) {
        Log("Multiplayer: no screen is defined as \"%s\"", define.c_str());
        return;
    }
    // A define with the value "abc" runs "popscreen:abc"; an absent or empty one has returned
    // above.
    RunCommandNow(std::string("popscreen:") + name);
}

MpScreenFacade& MpScreens() {
    return *Installed();
}

// References taken from MpScreens() before the swap belong to the returned facade and last only as
// long as the caller keeps it.
std::unique_ptr<MpScreenFacade> InstallMpScreens(std::unique_ptr<MpScreenFacade> facade) {
    std::unique_ptr<MpScreenFacade> previous = std::move(Installed());
    Installed() = facade ? std::move(facade) : std::make_unique<MpScreenFacade>();
    return previous;
}
