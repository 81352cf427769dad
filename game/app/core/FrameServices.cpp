/*
 * Forwards what the frame code asks for to the screens, the units, the map, the campaign and the
 * network session, so that the callers need not know those parts. They reach it through
 * ActiveFrameServices, which refers to the built-in object until InstallFrameServices puts another
 * in its place. The methods hold no state of their own; they read the global objects at each call.
 * Where a session, campaign or map object may be absent, the answer is a neutral value or nothing
 * is done.
 */
#include "game/app/shared/FrameServices.h"

#include "game/app/core/GameAppScenario.h"
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/input/MainWnd.h"
#include "game/app/shared/GameApp.h"

#include "game/app/shared/MapSettings.h"
#include "game/app/shared/WorldFrame.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecals.h"
#include "game/map/MapDecor.h"
#include "game/map/MapEffects.h"
#include "game/net/MpChatMessages.h"
#include "game/net/MpFrameStep.h"
#include "game/net/MpPlayerList.h"
#include "game/scenario/CampaignMapDraw.h"
#include "game/scenario/MapLocationDraw.h"
#include "game/scenario/save/SavedGame.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/fonts/MessagePanel.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/units/BattleScript.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

namespace {

FrameServices defaults;
// Never null, since installing null selects `defaults`; ActiveFrameServices can therefore
// dereference it without a test.
FrameServices* active = &defaults;

} // namespace

void FrameServices::LoadScreens(bool menu) {
    TheScreens.LoadScreens(menu);
}
void FrameServices::PopScreen() {
    TheScreens.PopScreen();
}
void FrameServices::UnloadScreens() {
    TheScreens.UnloadScreens();
}
// HUD draws a screen frame for 2 and 3, and DrawDebugOverlay shows its message panel only for 0,
// so these values are shared with the callbacks.
int32_t FrameServices::ScreenFrameMode() {
    return TheScreens.CurrentInputMode(false);
}
// Reads the shared key state, wheel count and mouse position at the moment of the call, not a copy
// made at the start of the frame.
bool FrameServices::HandleScreenKeys() {
    return TheScreens.HandleKeys(TheMap.keyState.data(), WheelNotches, {gameMouse.x, gameMouse.y});
}
// Mode 2 draws over the battle's frame; the others make a whole frame.
void FrameServices::DrawLoadingFrame(float depth, int32_t realTicks, int32_t mode,
                                     const std::string& text) {
    // Empty text is passed as null, so the screens can tell "no text" from a line to show. The
    // pointer refers to the caller's string and is good for this call.
    TheScreens.DrawLoadingFrame(text.empty() ? nullptr : &text, depth, realTicks, mode != 2,
                                {gameMouse.x, gameMouse.y});
}
// The leading :: in the body picks the free function of the same name; without it the method would
// call itself. The other forwarders written this way need it for the same reason.
void FrameServices::DrawToolTip(float depth) {
    ::DrawToolTip(depth);
}
void FrameServices::DrawMessagePanel(const std::vector<std::string>& lines, float depth,
                                     int32_t ticks) {
    ::DrawMessagePanel(lines, depth, ticks);
}
void FrameServices::AddWidgetItem(const std::string& widget, const std::string& text) {
    // The same string is given for both text arguments of the widget item.
    TheScreens.AddWidgetItem(widget, text, text);
}
void FrameServices::AddMessage(const std::string& prefix, const std::string& text) {
    ::AddMessage(prefix, text);
}
void FrameServices::ScreenMouseDown(int32_t x, int32_t y) {
    TheScreens.MouseDownAt(x, y);
}
void FrameServices::ScreenClickAt(int32_t x, int32_t y) {
    TheScreens.ClickAt(x, y);
}
void FrameServices::ScreenHover(int32_t x, int32_t y) {
    TheScreens.HoverAt(x, y);
}

void FrameServices::UpdateUnits(int32_t frameTicks, bool paused) {
    TheUnitList.Update(frameTicks, paused);
}
bool FrameServices::DriveSelectedUnit(int32_t realTicks) {
    return TheUnitList.DriveSelectedUnit(realTicks);
}
void FrameServices::UpdateFollowCamera(int32_t mode) {
    TheUnitList.UpdateFollowCamera(mode);
}
void FrameServices::ShowCurrentTargeting() {
    TheUnitList.ShowCurrentTargeting();
}
std::string FrameServices::SelectionDebugLine() {
    std::string line;
    TheUnitList.FormatSelectionDebug(line);
    return line;
}
int32_t FrameServices::CurrentUnitId() {
    return TheUnitList.currentUnitId;
}
std::string FrameServices::UnitName(int32_t unitId) {
    // An id without a unit still gives a readable name: 7 becomes "Unit 7".
    const CUnit* unit = TheUnitList.GetUnit(unitId);
    return unit ? std::string(unit->Name()) : "Unit " + std::to_string(unitId);
}
void FrameServices::PickUnitAtScreen(int32_t x, int32_t y) {
    TheUnitList.PickUnitAtScreen(x, y);
}
// The coordinates are ignored; the unit list works out the current unit by itself.
void FrameServices::CheckCurrentUnit(int32_t, int32_t) {
    TheUnitList.CheckCurrentUnit();
}
void FrameServices::OrderMoveToPoint(FixedVec2 target, FixedVec2 facing, uint32_t flags,
                                     bool alternate) {
    // Target and facing travel as two vectors up to here and are joined into one pose for the unit
    // list, in that order.
    TheUnitList.OrderMoveToPoint(FixedPose{target, facing}, flags, alternate);
}
void FrameServices::RenderMapDecals(int32_t realTicks) {
    ::RenderMapDecals(realTicks);
}
void FrameServices::UpdateEffects(int32_t realTicks) {
    ::UpdateEffects(realTicks);
}
void FrameServices::DrawEffects() {
    ::DrawEffects();
}
void FrameServices::RenderLand(int32_t frameTicks) {
    ::RenderLand(frameTicks);
}

void FrameServices::RunDueEvents() {
    TheBattleScript.RunDueEvents();
}
bool FrameServices::SaveGame(const std::string& name) {
    return SerializeSavedGame(App, name, true);
}
void FrameServices::DrawMapLocations(int32_t realTicks) {
    // The two drawings are independent: locations need only their list, while the campaign map
    // needs both the map flag and a running campaign, which is dereferenced.
    if (TheMapLocations)
        ::DrawMapLocations(*TheMapLocations, realTicks);
    if (IsCampaignMap && RunningSbcCampaign)
        DrawCampaignMap(*RunningSbcCampaign);
}
bool FrameServices::CampaignOpen() {
    return RunningSbcCampaign != nullptr;
}
bool FrameServices::TownAtScreen(int32_t x, int32_t y, FixedVec2& out) {
    // TownTipAt also reports a distance, which callers of this method do not get. Without map
    // decor the result is false and `out` is left as it was.
    FixedPos distance;
    return TheUnitList.mapDecor &&
           TheUnitList.mapDecor->TownTipAt(out, distance, false, POINT{x, y});
}
bool FrameServices::CampaignCanResume() {
    // With no campaign running nothing can hold the game back, so the answer is true.
    // GameApp::SetPaused asks this before it lets a pause end.
    return !RunningSbcCampaign || RunningSbcCampaign->CanResume();
}
void FrameServices::UpdateCarryOverFlags() {
    ::UpdateCarryOverFlags(App);
}

void FrameServices::ReceivePackets() {
    // ZelkUnits calls this through Pump several times a frame, so it has to do nothing when the
    // session has gone.
    if (TheMpSession)
        MpReceivePackets(*TheMpSession, 0);
}
int32_t FrameServices::LockstepStep() {
    // Zero is also the answer when there is no session.
    return TheMpSession ? MpFrameStep(*TheMpSession) : 0;
}
void FrameServices::SendChat(const std::string& text, bool team) {
    if (team)
        MpSendTeamChat(text);
    else
        MpSendChat(text);
}
bool FrameServices::SessionPlayerHolds(const OobKey& key) {
    // The null argument says that the found player is not wanted, only whether one holds the key.
    return MpSessionFindPlayerByKey(key, nullptr);
}
std::string FrameServices::LockstepStatusLine() {
    return TheMpSession ? MpDebugStatusLine(*TheMpSession) : std::string();
}

FrameServices& ActiveFrameServices() {
    return *active;
}

// Returns the object that was active, so a caller can put it back later by passing it in again.
// The object is not owned: it must outlive its time as the active one.
FrameServices* InstallFrameServices(FrameServices* services) {
    FrameServices* previous = active;
    active = services ? services : &defaults;
    return previous;
}
