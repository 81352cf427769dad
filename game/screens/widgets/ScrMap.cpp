/*
 * Shows the minimap and turns clicks on it into map points. The camera map and the command map
 * share one conversion from screen to map; the first then moves the camera, the second collects
 * points for an order or a courier message. The icon widget draws nothing but leaves its sheet in
 * the owning screen, where DrawOverlays picks it up. MouseMove likewise only stores the pointer,
 * which the next draw uses to find a tool-tip.
 */
#include "game/screens/widgets/ScrMap.h"

#include "game/app/shared/Camera.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocation.h"
#include "game/battle/MapLocationViews.h"
#include "game/battle/OrderOverlays.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/GfxSprite.h"
#include "game/map/GroundHeight.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrListMenu.h"
#include "game/screens/widgets/ScrScreen.h"
#include "game/units/UnitList.h"
#include "platform/win32/VirtualKeys.h"

namespace {

constexpr int32_t kPanelInset = 5;
constexpr int32_t kPanelTopInset = 30;
constexpr double kCameraLift = 200.0;
constexpr int32_t kAddWaypointCode = 63;

bool ControlHeld() {
    // The high bit says the key is down; the low bit only tells its toggle state.
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// A ".DDS" picture carries its pixel size in the row; any other is drawn at
// the widget's size.
bool IsDdsName(const std::string& file) {
    return file.size() > 1 && file.find(".DDS", 1) != std::string::npos;
}

RECT ToRect(const SpriteRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

void CScrMap::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    graphicName = TheMap.minimapFile;
    stretchWhole = true;
    if (screen.type == kPanelScreen)
        rect = {screenRect.left + kPanelInset, screenRect.top + kPanelTopInset,
                screenRect.right - kPanelInset, screenRect.bottom - kPanelInset};
}

bool CScrMap::GraphicName(std::string& out) {
    if (graphicName.empty()) {
        sprite = nullptr;
        return false;
    }
    out = graphicName;
    return true;
}

// For a ".DDS" file the row's source columns hold the picture's width and height, so
// sourceRect.left and top are sizes here, not a position.
bool CScrMap::LoadGraphic(GfxSprite* picture, const std::string& file) {
    const bool dds = IsDdsName(file);
    GfxSprite::InitScreenSprite(picture, file, dds ? sourceRect.left : Width(),
                                dds ? sourceRect.top : Height(), 1, 1);
    return GfxSprite::Load(picture, "Maps\\");
}

// The axes are swapped between screen and map. On a 200 by 200 widget and a map of size 8000, a
// click 50 from the left and 100 from the top gives x = 4000 and y = 2000. The cast to double
// keeps the division from dropping the fraction.
bool CScrMap::MapPointAt(int32_t x, int32_t y, FixedVec2& point) const {
    if (MapSize <= 0 || Width() <= 0 || Height() <= 0)
        return false;
    const double size = MapSize;
    point.x = FixedPos::FromDouble(static_cast<double>(y - rect.top) / Height() * size);
    point.y = FixedPos::FromDouble(static_cast<double>(x - rect.left) / Width() * size);
    return true;
}

int32_t CScrMap::Click(int32_t x, int32_t y, bool playSound, std::string&) {
    FixedVec2 point;
    if (!HitTest(x, y, playSound) || !MapPointAt(x, y, point))
        return kClickNotTaken;
    FixedPos ground;
    GroundHeightAt(TheMap, ground, point);
    MoveCameraTo(point, static_cast<float>(FixedPos::ToDouble(ground) + kCameraLift));
    return kClickTaken;
}

int32_t CScrMap::MouseMove(int32_t x, int32_t y) {
    pointer_ = {x, y};
    return 0;
}

// The tip text and its rectangle go through both the order overlays and the objectives, and
// whatever they leave is queued once at the end. An empty text queues nothing.
void CScrMap::DrawOverlays(float depth, bool commandMap, const std::vector<FixedVec2>* waypoints) {
    OrderOverlayRequest request;
    request.icons = owner ? owner->mapIcons : nullptr;
    request.showDestinations = commandMap;
    request.depth = depth;
    request.widget = {rect.left, rect.top, rect.right, rect.bottom};
    request.mouse = pointer_;
    request.waypoints = waypoints;
    std::string tip;
    SpriteRect tipRect;
    TheUnitList.DrawOrderOverlays(request, tip, tipRect);
    if (TheMapLocations)
        ObjectiveTipAt(request.icons, tip, *TheMapLocations, depth, request.widget, tipRect,
                       pointer_);
    if (!tip.empty() && CurrentGameFonts)
        SetPendingToolTip(tip, *CurrentGameFonts, ToRect(tipRect));
}

void CScrMap::DrawContents(float depth, int32_t, TextStyle*, TextStyle*) {
    DrawOverlays(depth, false, nullptr);
}

void CScrCmdMap::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrMap::ParseRow(screen, row, screenRect);
    if (courier) {
        command = MakeWidgetCommand(PopField(row));
        for (std::string& linked : linkedNames)
            linked = PopField(row);
    } else {
        command = MakeWidgetCommand("close");
    }
    record.reset();
}

// Points are dropped before the base runs, so they go even when it returns false.
bool CScrCmdMap::Update() {
    points.clear();
    return CScrMap::Update();
}

// Asking for the record creates it, and an existing record is what makes the next finishing click
// post an order. Do not call this just to see whether an order is waiting.
GameCommand* CScrCmdMap::GetCommandRecord() {
    if (!record)
        record = std::make_unique<GameCommand>(FreshGameCommand());
    return record.get();
}

int32_t CScrCmdMap::EndHover(int32_t x, int32_t y) {
    return visible && courier && !HitTest(x, y, false) ? 1 : 0;
}

// With Ctrl held, the point is stored and the widget waits for more. A click without Ctrl stores
// the last point, then posts the order if there is a record, queues the courier texts on a courier
// map, and asks for the command to run.
int32_t CScrCmdMap::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    FixedVec2 point;
    if (!HitTest(x, y, playSound) || !MapPointAt(x, y, point))
        return kClickNotTaken;
    points.push_back(point);
    if (ControlHeld())
        return kClickTaken;
    if (record)
        PostOrder();
    if (courier) {
        changed = linkedNames[0];
        QueueCourierPoints();
    }
    return kClickRunCommand;
}

// The order goes to the first point and follows the further points as
// "addwaypoint" orders. The record is dropped afterwards, so that a map
// opened later without an order posts nothing.
void CScrCmdMap::PostOrder() {
    // Click has just added a point, so front() is valid. Three points give one order at the first
    // and two waypoint orders at the others.
    record->point = points.front();
    RunWidgetCommand(*record, true);
    record->code = kAddWaypointCode;
    for (size_t i = 1; i < points.size(); ++i) {
        record->point = points[i];
        RunWidgetCommand(*record, true);
    }
    record.reset();
}

// The pair being composed takes each point's text ("x-y" in whole map
// units) in place of its "%s".
void CScrCmdMap::QueueCourierPoints() {
    VariableStore& store = ScreenVariables();
    if (store.PendingNames().empty() || store.PendingValues().empty()) {
        Log("Courier map: no pending message pair for the clicked points");
        return;
    }
    // Name and value are copied, because dropping the pending pair would leave references to it
    // dangling. The pair serves as a template: two points replace it with two filled pairs.
    const std::string name = store.PendingNames().back();
    const std::string value = store.PendingValues().back();
    store.DropLastAssignment();
    for (const FixedVec2& point : points) {
        const std::string text = std::to_string(FixedPos::ToInt(point.x)) + "-" +
                                 std::to_string(FixedPos::ToInt(point.y));
        store.QueueAssignment(ApplyMenuPattern(name, text), ApplyMenuPattern(value, text));
    }
}

void CScrCmdMap::DrawContents(float depth, int32_t, TextStyle*, TextStyle*) {
    DrawOverlays(depth, true, &points);
}

// Only the variable in the show condition's first operand matters. When it hides a courier map,
// the points collected so far are forgotten; the second linked name is returned either way.
std::string CScrCmdMap::TextForName(const std::string& name) {
    if (!showCondition || showCondition->firstOperand != name)
        return {};
    RecheckShown(name);
    if (!courier)
        return {};
    if (!visible)
        points.clear();
    return linkedNames[1];
}

// The row's x and y are the sheet's direction and variant counts, so the
// background does not move them.
void CScrMapIcons::ParseRow(ScrScreen& screen, std::string& row, RECT&) {
    RECT unplaced{};
    CScrObj::ParseRow(screen, row, unplaced);
}

bool CScrMapIcons::LoadGraphic(GfxSprite* picture, const std::string& file) {
    GfxSprite::InitScreenSprite(picture, file, Width(), Height(), rect.left, rect.top);
    return GfxSprite::Load(picture, "Graphics\\Screens\\");
}

// The sheet is handed over as a side effect of the visibility check, and the false result keeps
// this widget from being drawn.
bool CScrMapIcons::IsOn(int32_t) {
    if (owner)
        owner->mapIcons = sprite;
    return false;
}
