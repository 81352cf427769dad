// What the GUI platform and the layout registry read of parts of the game
// that are not here yet: the battle's unit list, the current custom screen,
// the multiplayer session, the battlefield map and the campaign map. The
// defaults answer for a game with none of them (no battle, no session, no
// custom screen) and log the calls that need one; the game installs its own
// services once those parts exist, and tests install doubles.
#pragma once

#include "game/app/shared/GameCommand.h"

#include <cstdint>
#include <string>

class GuiServices {
public:
    virtual ~GuiServices() = default;
    // Whether the battle's current unit lies under the screen point; with
    // `openMenu` the unit's menu is asked for.
    virtual bool HitTestCurrentUnit(int32_t x, int32_t y, bool openMenu);
    // The interaction mode of the current custom screen; without one, when
    // asked, the layout registry's UI mode, else 0.
    virtual int32_t CurrentInputMode(bool consultRegistry);
    virtual bool InMultiplayerSession();
    // Whether the battlefield map has its terrain.
    virtual bool BattleTerrainLoaded();
    // Whether the loaded map is the campaign map.
    virtual bool IsCampaignMap();
    // The unit a window may command for its owner unit; -1 when none.
    virtual int32_t CommandableUnitId(int32_t ownerId);
    // The current unit's side as seen by the player: 1 own or commandable,
    // 2 same side, 3 other side or none.
    virtual int32_t CurrentUnitAllegiance();
    // The command level of the unit's order-of-battle key: 0 a top commander
    // down to 5; -1 with no battle.
    virtual int32_t CommandLevelOf(int32_t unitId);
    virtual void SelectUnitById(int32_t unitId);
    // The battle view's handling of a command a widget gave.
    virtual void HandleUserCommand(const GameCommand& command);
    // The text with its variable references ("<VAR=" and "<NVAR=" ... ">")
    // replaced by the variables' values.
    virtual std::string ExpandVarMarkup(const std::string& text);
};

GuiServices& ActiveGuiServices();
// Makes `services` the active ones (null restores the defaults); returns the
// ones that were active.
GuiServices* InstallGuiServices(GuiServices* services);
