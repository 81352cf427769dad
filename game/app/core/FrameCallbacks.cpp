// What the engine calls back while it draws the battle: the post-draw step
// with the simulation tick, the HUD with the debug overlay, and the GUI at
// the end of the frame; and the lines the frame collects.
#include "engine/core/CBench.h"
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "game/app/core/MainLoop.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "platform/win32/Clock.h"

#include <cstdarg>
#include <cstdio>

namespace {

FrameServices& Services() {
    return ActiveFrameServices();
}

// Called between the stages of ZelkUnits, so that packets are taken in several times a frame and
// not only once; outside a session it does nothing.
void Pump() {
    if (ActiveGuiServices().InMultiplayerSession()) {
        Services().ReceivePackets();
    }
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and still terminated.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

void AddOverlayLines(GameApp& app) {
    float x = 0.0f;
    float z = 0.0f;
    // Without a camera the position stays 0,0 and the ground height is taken there.
    if (TheMap.camera) {
        x = TheMap.camera->position.x;
        z = TheMap.camera->position.z;
    }
    FixedPos ground;
    GroundHeightAt(TheMap, ground, FixedVec2{FixedPos::FromFloat(x), FixedPos::FromFloat(z)});
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const DWORD sinceTick = GetTickCount() - app.lastTickCount;
    app.toolTipLines.push_back(
        Format("FPS:%02d AI:%02d(%02d) PT(%.2f,%.2f,%.2f) %d(%d):SPRITES %d:UNITS (%d)", app.fps,
               app.aiCount, app.aiCountMax, static_cast<double>(x),
               static_cast<double>(FixedPos::ToFloat(ground)), static_cast<double>(z),
               app.pathCount, app.pathCount2, 0, app.frameTicks));
    app.toolTipLines.push_back(
        Format("fpsticks:%d frameticks:%d updates:%d lastticks:%u dips:%u los:%d/%d", app.fpsTicks,
               app.realTicks, app.framesCounted, sinceTick, static_cast<unsigned>(QV.drawCallCount),
               app.losCount, 0));
    if (!app.replayMode) {
        app.toolTipLines.push_back(Services().SelectionDebugLine());
    }
    if (ActiveGuiServices().InMultiplayerSession()) {
        app.toolTipLines.push_back(Services().LockstepStatusLine());
    }
}

} // namespace

// Draws in layers: decals, effects, units, then map locations. The simulation advances in the
// middle, through UpdateUnits, so effects are drawn before the units' step of this frame and map
// locations after it. In the plain view effects and locations are left out, but the units are
// still updated.
void ZelkUnits() {
    CBench all("ZelkUnits,--ALL--");
    Services().RenderMapDecals(App.realTicks);
    QV.RenderAlphaPolys(1);
    QV.spriteEffectOn = 1;
    QV.gameEngine.SetFogging();
    Pump();
    {
        CBench bench("ZelkUnits,WorldRender");
        if (!TheMap.plainView) {
            Services().DrawEffects();
        }
    }
    Pump();
    {
        CBench bench("ZelkUnits,UnitDraw");
        // Game time drives the units, while decals and map locations take realTicks. The pause
        // flag is passed on, so the call is made in a paused battle as well.
        Services().UpdateUnits(App.frameTicks, App.paused);
    }
    Pump();
    CBench bench("ZelkUnits,GameDraw");
    // Fogging is set again after the units and once more after the map locations, so each
    // following stage starts from the engine's fog setting and not from what the drawing before it
    // left.
    QV.gameEngine.SetFogging();
    if (!TheMap.plainView) {
        Services().DrawMapLocations(App.realTicks);
    }
    QV.gameEngine.SetFogging();
    Pump();
}

void HUD() {
    CBench all("HUD,--ALL--");
    // Each overlay layer takes a depth 0.01 below the last. Starting from 1.00, the screen frame
    // gets 0.99, this function's second step gives 0.98, and DrawDebugOverlay uses 0.97 for the
    // message panel and 0.96 for the tooltip. A new layer needs its own step in that order.
    App.overlayDepth -= 0.01f;
    if (App.followUnit) {
        Services().UpdateFollowCamera(App.followUnit);
    }
    if (!TheMap.plainView) {
        // A game screen, beside the tool bar (mode 2) or pausing the battle
        // (mode 3), is drawn over the battle's frame.
        const int32_t mode = Services().ScreenFrameMode();
        if (mode == 2 || mode == 3) {
            // Both modes pass 2 here, which keeps the battle's picture; another value would make a
            // whole frame over it.
            Services().DrawLoadingFrame(App.overlayDepth, App.realTicks, 2, std::string());
        } else {
            Services().ShowCurrentTargeting();
        }
    }
    {
        CBench bench("HUD,RenderAlpha");
        // Flushes the transparent polygons collected so far, before the message panel and the
        // tooltip are drawn.
        QV.RenderAlphaPolys(1);
    }
    App.overlayDepth -= 0.01f;
    if (!TheMap.plainView) {
        DrawDebugOverlay(App);
    }
}

void EndRenderCallback() {
    // The registry is absent before StartEngine makes it and after Shutdown has released it.
    if (App.layoutRegistry) {
        App.layoutRegistry->DrawGui();
    }
}

void DrawDebugOverlay(GameApp& app) {
    // Frames are counted until 360 ticks have added up. At 6 ticks a frame, 59 frames reach 354;
    // the next one reaches 360, publishes 59 and starts again from zero, dropping any ticks above
    // 360.
    app.fpsTicks += app.realTicks;
    if (app.fpsTicks < 360) {
        ++app.framesCounted;
    } else {
        app.fps = app.framesCounted;
        app.framesCounted = 0;
        app.fpsTicks = 0;
    }
    const int32_t mode = Services().ScreenFrameMode();
    if (DebugLevel >= 1 && mode == 0 && (app.sightMode == 0 || app.sightMode == 3)) {
        AddOverlayLines(app);
    }
    app.overlayDepth -= 0.01f;
    if (mode == 0) {
        Services().DrawMessagePanel(app.toolTipLines, app.overlayDepth, app.frameTicks);
    }
    // Raised after the lines were built, so the peak in brackets on the overlay is that of the
    // earlier frames.
    app.aiCountMax = std::max(app.aiCountMax, app.aiCount);
    app.overlayDepth -= 0.01f;
    Services().DrawToolTip(app.overlayDepth);
}

void GameApp::AddDebugLine(const char* format, ...) {
    // A null format leaves the single blank, which is then added as an empty-looking line.
    char buffer[512] = " ";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
    }
    debugLines.emplace_back(buffer);
    ActiveFrameServices().AddWidgetItem("&listdebugtxt", buffer);
    // The finished text goes through "%s", so percent signs in it are not read as a format again.
    Log("%s", buffer);
}

// Closes the chat line whether or not it is sent. The text must be used before the clearing below,
// and chatMode 2 selects the team's chat in a session.
void EndChatInput(GameApp& app, bool send) {
    app.messageInput.clear();
    if (send) {
        if (ActiveGuiServices().InMultiplayerSession()) {
            Services().SendChat(app.chatText, app.chatMode == 2);
        } else {
            Services().AddMessage("Officer", app.chatText);
        }
    }
    app.chatMode = 0;
    app.chatText.clear();
}

void EndCommandInput(GameApp& app, bool execute) {
    app.messageInput.clear();
    if (execute) {
        GameCommand command{};
        command.unitId = -1;
        // Text that does not parse, or parses to a negative code, is shown as a plain message
        // instead of being run; empty text does nothing.
        if (ParseCommand(command, app.consoleText, -1, -1) && command.code >= 0) {
            ActiveGuiServices().HandleUserCommand(command);
        } else if (!app.consoleText.empty()) {
            Services().AddMessage("", app.consoleText);
        }
    }
    app.commandInput = false;
    app.consoleText.clear();
}
