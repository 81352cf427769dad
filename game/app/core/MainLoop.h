// The heartbeat: the main loop turns wall-clock time into game ticks and
// runs one frame per pass, a menu frame or a battle frame; the host
// callbacks the engine calls while it draws the world (post-draw with the
// simulation tick, HUD, end-render with the GUI); the debug overlay, the
// autosave rule and the end of the two text-entry lines.
#pragma once

#include "engine/core/audio/QVMP3.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

struct GameApp;

// The game's music player.
extern Quorvane::QVMP3 GameMusic;
// The tick count at which the previous frame began.
extern DWORD lastFrameTime;
// Without a display the program closes its window after the first frame.
extern bool CloseAfterFirstFrame;

// The depth 2-D overlays are drawn at: just beyond the active camera's near
// clip.
float NearClipDepth();
// Every queued window message, without waiting; a Ctrl system key is dropped.
void PumpMessages();
// The ticks of a pass that began `now`: real ticks from the milliseconds
// since lastTickCount (wrap counted), frame ticks scaled by the speed
// settings, 0 while paused, the lockstep step in a session.
void AdvanceTicks(GameApp& app, DWORD now);
// One frame: 1 when it ended early (menu, loading, quitting), 0 after a
// whole battle frame.
int WarRender(GameApp& app);
// The autosave countdown of a battle frame.
void RunAutosave(GameApp& app);

void ZelkUnits();
void HUD();
void EndRenderCallback();
void DrawDebugOverlay(GameApp& app);

void EndChatInput(GameApp& app, bool send);
void EndCommandInput(GameApp& app, bool execute);
