// What the start-up, the main loop, the keys and the camera ask of other parts
// of the game: the custom screens (the screen manager), the battle's unit list,
// the battle script and saved games, the campaign and the multiplayer
// session. The defaults answer for a game with none of them and log every
// call that needs one; the game installs its own services once those parts
// exist, and tests install recording doubles. The session, terrain, campaign
// and input-mode questions are GuiServices'.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/foundation/fixed/FixedVec.h"
#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <string>
#include <vector>

class FrameServices {
public:
    virtual ~FrameServices() = default;

    // --- Custom screens ---
    virtual void LoadScreens(bool menu);
    virtual void PopScreen();
    virtual void UnloadScreens();
    // The frame mode of the current custom screen without the layout
    // fallback: 0 none, 1 a menu screen, 2 a flagged or game screen, 3 a
    // screen of type 2.
    virtual int32_t ScreenFrameMode();
    // True when the screen took this pass's keys.
    virtual bool HandleScreenKeys();
    virtual void DrawLoadingFrame(float depth, int32_t realTicks, int32_t mode,
                                  const std::string& text);
    virtual void DrawToolTip(float depth);
    virtual void DrawMessagePanel(const std::vector<std::string>& lines, float depth,
                                  int32_t ticks);
    virtual void AddWidgetItem(const std::string& widget, const std::string& text);
    virtual void AddMessage(const std::string& prefix, const std::string& text);
    virtual void ScreenMouseDown(int32_t x, int32_t y);
    virtual void ScreenClickAt(int32_t x, int32_t y);
    virtual void ScreenHover(int32_t x, int32_t y);

    // --- Battle ---
    virtual void UpdateUnits(int32_t frameTicks, bool paused);
    virtual bool DriveSelectedUnit(int32_t realTicks);
    virtual void UpdateFollowCamera(int32_t unitId);
    virtual void ShowCurrentTargeting();
    virtual std::string SelectionDebugLine();
    virtual int32_t CurrentUnitId();
    virtual std::string UnitName(int32_t unitId);
    virtual void PickUnitAtScreen(int32_t x, int32_t y);
    virtual void CheckCurrentUnit(int32_t x, int32_t y);
    virtual void OrderMoveToPoint(FixedVec2 target, FixedVec2 facing, uint32_t flags,
                                  bool alternate);
    virtual void RenderMapDecals(int32_t realTicks);
    virtual void UpdateEffects(int32_t realTicks);
    virtual void DrawEffects();
    virtual void RenderLand(int32_t frameTicks);

    // --- Battle script, saved games and campaign ---
    virtual void RunDueEvents();
    virtual bool SaveGame(const std::string& name);
    virtual void DrawMapLocations(int32_t realTicks);
    virtual bool CampaignOpen();
    // The campaign town under the screen point and its map position; false
    // when none is there.
    virtual bool TownAtScreen(int32_t x, int32_t y, FixedVec2& position);
    virtual bool CampaignCanResume();
    // "#carryNNenable" of the built-in scenarios from their result files.
    virtual void UpdateCarryOverFlags();

    // --- Multiplayer ---
    virtual void ReceivePackets();
    virtual int32_t LockstepStep();
    virtual void SendChat(const std::string& text, bool team);
    virtual bool SessionPlayerHolds(const OobKey& key);
    virtual std::string LockstepStatusLine();
};

FrameServices& ActiveFrameServices();
// Makes `services` the active ones (null restores the defaults); returns the
// ones that were active.
FrameServices* InstallFrameServices(FrameServices* services);
