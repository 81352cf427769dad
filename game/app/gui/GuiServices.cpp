/*
 * Answers the GUI's questions about the game and passes on its commands by forwarding to the unit
 * list, the screens and the game's globals. Callers reach it through ActiveGuiServices, so another
 * object can be put in place with InstallGuiServices.
 */
#include "game/app/shared/GuiServices.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/text/ScreenText.h"
#include "game/units/UnitList.h"

namespace {

GuiServices defaults;
GuiServices* active = &defaults;

} // namespace

bool GuiServices::HitTestCurrentUnit(int32_t x, int32_t y, bool openMenu) {
    return TheUnitList.HitTestCurrentUnit(x, y, openMenu);
}

int32_t GuiServices::CurrentInputMode(bool consultRegistry) {
    return TheScreens.CurrentInputMode(consultRegistry);
}

bool GuiServices::InMultiplayerSession() {
    return MpSession != nullptr;
}

bool GuiServices::BattleTerrainLoaded() {
    return App.levelReady && BattleMapLoaded;
}

bool GuiServices::IsCampaignMap() {
    // Without the leading :: the name would mean this member function itself, not the global.
    return ::IsCampaignMap != 0;
}

int32_t GuiServices::CommandableUnitId(int32_t ownerId) {
    return TheUnitList.CommandableUnitId(ownerId);
}

int32_t GuiServices::CurrentUnitAllegiance() {
    return TheUnitList.CurrentUnitAllegiance();
}

int32_t GuiServices::CommandLevelOf(int32_t unitId) {
    return TheUnitList.CommandLevelOf(unitId);
}

void GuiServices::SelectUnitById(int32_t unitId) {
    TheUnitList.SelectUnitById(unitId);
}

// The battle view takes it; without a battle map it goes to the screen
// interpreter.
void GuiServices::HandleUserCommand(const GameCommand& command) {
    TheUnitList.HandleUserCommand(command, true);
}

std::string GuiServices::ExpandVarMarkup(const std::string& text) {
    // Before the variables exist the text comes back unchanged.
    return App.variables ? ::ExpandVarMarkup(text, *App.variables) : text;
}

GuiServices& ActiveGuiServices() {
    return *active;
}

// Null brings the default object back, so active is never null. The installed object is not owned
// and must outlive its use; keep the returned pointer to restore the earlier one.
GuiServices* InstallGuiServices(GuiServices* services) {
    GuiServices* previous = active;
    active = services ? services : &defaults;
    return previous;
}
