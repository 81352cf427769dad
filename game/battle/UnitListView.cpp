// The battle view's own commands (camera jumps, selection steps, pause,
// zoom, field of view, HUD and display switches, game speed, quick
// selection, chat) and the player's command queue. Every other command goes
// to the screen interpreter or, for a unit the player commands, out as that
// unit's order.
#include "engine/scene/QVCamera.h"
#include "game/app/shared/CommandMap.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/PanelVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/map/MapDecor.h"
#include "game/units/CUnit.h"
#include "game/units/UnitDraw.h"
#include "game/units/UnitList.h"
#include "platform/win32/VirtualKeys.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr int32_t kLastTreeMode = 3;
constexpr int32_t kLastHudMode = 3;
constexpr int32_t kLastFollowMode = 2;
constexpr int32_t kMaxSpeed = 6;
constexpr int32_t kQuickSlots = 10;
constexpr float kRadiansPerDegree = 0.01745329f;
// This is 60 degrees in radians; the two zoomed values below are about 28.6 and 5.7 degrees.
constexpr float kDefaultFov = 1.0471976f;
constexpr float kZoomedFov = 0.5f;
constexpr float kFarZoomedFov = 0.1f;
// Fields of view outside these degrees make no usable projection.
constexpr int32_t kMinFovDegrees = 1;
constexpr int32_t kMaxFovDegrees = 179;

bool ScreenExecute(const GameCommand& command) {
    return App.commandQueue.Consumers().ScreenExecute(command);
}

// Offers a record that nothing else would run to the screen interpreter; one
// it declines is logged.
void ScreenExecuteOnly(const GameCommand& command) {
    if (!ScreenExecute(command))
        LogUnrunCommand(command);
}

// Runs through 0 to last inclusive and wraps: with last 3, 2 gives 3 and 3 gives 0. A mode beyond
// last also gives 0.
int32_t NextMode(int32_t mode, int32_t last) {
    return mode >= last ? 0 : mode + 1;
}

void SetFieldOfView(float radians) {
    if (!TheMap.camera)
        return;
    TheMap.camera->SetFieldOfView(radians);
    TheMap.camera->SetActive();
}

// TogglePauseKey may leave the state as it was, so the state is compared before and after. Without
// that test a refused key during a pause would save the pause text over the weather text that
// resuming has to restore.
void TogglePause(UnitList& list) {
    const bool was = App.paused;
    App.TogglePauseKey();
    if (App.paused == was || !App.variables)
        return;
    std::string text;
    if (App.paused) {
        App.variables->GetText("$weather", list.savedWeatherText);
        text = "#{IDS_Paused}";
        LocalizeText(text, true, false);
    } else {
        text = list.savedWeatherText;
    }
    App.variables->SetTextByIndex(kVarWeather, text);
}

void Zoom() {
    if (!TheMap.camera)
        return;
    const float fov = TheMap.camera->fieldOfView;
    // From the default 1.047 the steps are 0.5, 0.1 and the default again. Other values up to 1.0
    // return to the default: 40 degrees from setfov is about 0.698 and gives 60 degrees, while 90
    // degrees, about 1.571, gives 0.5.
    SetFieldOfView(fov > 1.0f ? kZoomedFov : fov == kZoomedFov ? kFarZoomedFov : kDefaultFov);
}

// With a debug level the HUD runs through modes 0 to 3. Otherwise it alternates between 1 and 2,
// and other modes join that pair: 0 gives 2, 3 gives 1.
void ToggleHud() {
    if (DebugLevel != 0)
        TheMap.hudMode = NextMode(TheMap.hudMode, kLastHudMode);
    else
        TheMap.hudMode = TheMap.hudMode <= 1 ? 2 : 1;
}

void SetSpeed(int32_t speed) {
    if (OptionRow* row = FindOption("timewarp"))
        row->value = speed;
}

// Does nothing during a multiplayer session; otherwise 5 gives 6, and 6 stays 6.
void SpeedUp() {
    if (!MpSession)
        SetSpeed(std::min(OptionValue("timewarp") + 1, kMaxSpeed));
}

void StartChat(int32_t mode) {
    App.chatMode = mode;
    App.chatText.clear();
}

void SetFov(int32_t degrees) {
    if (degrees < kMinFovDegrees || degrees > kMaxFovDegrees) {
        Log("setfov %d: the field of view must lie between %d and %d degrees", degrees,
            kMinFovDegrees, kMaxFovDegrees);
        return;
    }
    SetFieldOfView(static_cast<float>(degrees) * kRadiansPerDegree);
}

// With Ctrl held and a current unit, the slot stores that unit's id. In all other cases, Ctrl
// without a current unit included, the slot's unit is selected, provided it is on the player's
// side or has m_seen set.
void QuickSelect(UnitList& list, int32_t slot) {
    if (slot < 0 || slot >= kQuickSlots)
        return;
    int32_t& id = App.unitHotkeys[static_cast<size_t>(slot)];
    const CUnit* current = list.CurrentUnit();
    if (GetKeyState(VK_CONTROL) < 0 && current) {
        id = current->m_id;
        return;
    }
    CUnit* unit = list.GetUnit(id);
    if (unit && (unit->IsPlayerSide() || unit->m_seen))
        list.SelectUnit(*unit);
}

struct ViewCommand {
    std::string_view name;
    void (*run)(UnitList& list, const GameCommand& command);
};

// A command named here is finished in HandleUserCommand and does not reach PassOnUserCommand. The
// lambdas must capture nothing, or they would not convert to the plain function pointer.
constexpr ViewCommand kViewCommands[] = {
    {"goto", [](UnitList& list, const GameCommand&) { list.CameraToUnit(0); }},
    {"gotosel", [](UnitList& list, const GameCommand&) { list.CameraToUnit(1); }},
    {"setgroup", [](UnitList&, const GameCommand&) {}},
    {"rankup", [](UnitList& list, const GameCommand& c) { list.StepSelection(c.code); }},
    {"rankdown", [](UnitList& list, const GameCommand& c) { list.StepSelection(c.code); }},
    {"ranknext", [](UnitList& list, const GameCommand& c) { list.StepSelection(c.code); }},
    {"rankprev", [](UnitList& list, const GameCommand& c) { list.StepSelection(c.code); }},
    {"toggletrees",
     [](UnitList&, const GameCommand&) {
         TreeDisplayMode = NextMode(TreeDisplayMode, kLastTreeMode);
     }},
    {"pause", [](UnitList& list, const GameCommand&) { TogglePause(list); }},
    {"zoom", [](UnitList&, const GameCommand&) { Zoom(); }},
    {"togglehud", [](UnitList&, const GameCommand&) { ToggleHud(); }},
    {"speedup", [](UnitList&, const GameCommand&) { SpeedUp(); }},
    {"speeddown", [](UnitList&, const GameCommand&) { SetSpeed(1); }},
    {"chat", [](UnitList&, const GameCommand&) { StartChat(1); }},
    {"teamchat", [](UnitList&, const GameCommand&) { StartChat(2); }},
    {"setfov", [](UnitList&, const GameCommand& c) { SetFov(c.arg); }},
    {"quicksel", [](UnitList& list, const GameCommand& c) { QuickSelect(list, c.arg); }},
    {"toggleflags",
     [](UnitList&, const GameCommand&) { UnitDisplay.flagsOn = !UnitDisplay.flagsOn; }},
    {"flushcommqueue", [](UnitList& list, const GameCommand&) { list.commQueue.clear(); }},
};

const ViewCommand* FindViewCommand(int32_t code) {
    const std::string_view name = CommandName(code);
    for (const ViewCommand& command : kViewCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// Both queue requests are stripped of their flag before the queue is touched, so a removal request
// can compare equal to the record stored earlier.
GameCommand WithoutFlag(const GameCommand& command, uint32_t flag) {
    GameCommand copy = command;
    copy.flags &= ~flag;
    return copy;
}

// The mode runs 0, 1, 2, 0, but #followmode tells only off from on: modes 1 and 2 both give 1.
void CycleFollowMode() {
    App.followUnit = NextMode(App.followUnit, kLastFollowMode);
    if (App.variables)
        App.variables->SetNumber("#followmode", App.followUnit != 0 ? 1 : 0);
}

} // namespace

// The order of the tests matters. Without map cells only the screen is offered the command. The
// queue flags come before the view table, so a flagged view command is queued or removed, not run.
// These branches all return true; only PassOnUserCommand can return false.
bool UnitList::HandleUserCommand(const GameCommand& command, bool check) {
    if (TheMap.cells.empty()) {
        ScreenExecuteOnly(command);
        return true;
    }
    if (command.flags & CommandFlagAddToQueue) {
        GameCommand copy = WithoutFlag(command, CommandFlagAddToQueue);
        // A form order goes ahead of what is already queued: adding a, b and then form sends form,
        // a, b.
        if (CommandName(copy.code) == "form")
            commQueue.push_front(copy);
        else
            commQueue.push_back(copy);
        return true;
    }
    if (command.flags & CommandFlagRemoveFromQueue) {
        const GameCommand copy = WithoutFlag(command, CommandFlagRemoveFromQueue);
        // Only the first equal record is removed, so an order queued twice stays once; without a
        // match nothing changes.
        const auto found =
            std::find_if(commQueue.begin(), commQueue.end(),
                         [&](const GameCommand& q) { return GameCommandEquals(q, copy); });
        if (found != commQueue.end())
            commQueue.erase(found);
        return true;
    }
    if (const ViewCommand* view = FindViewCommand(command.code)) {
        view->run(*this, command);
        return true;
    }
    return PassOnUserCommand(command, check);
}

// Returns false when the game is paused or no unit is current, even if the screen ran the command.
// A command that needs a point is taken before that test and returns true.
bool UnitList::PassOnUserCommand(const GameCommand& command, bool check) {
    if (command.flags & CommandFlagNeedsPoint) {
        OpenCommandMapFor(command);
        return true;
    }
    CUnit* unit = CurrentUnit();
    if (App.paused || !unit) {
        if (ScreenExecute(command))
            return false;
        if (!MpSession && App.paused)
            App.QueueCommands(1, &command);
        else
            LogUnrunCommand(command);
        return false;
    }
    // Without check the order goes out whether or not the player may command the unit. With check,
    // a refused command is offered to the screen if text2 is empty, the menu has the input or the
    // unit is on the player's side; otherwise it is dropped unlogged, still with true.
    if (!check || unit->PlayerCanCommand()) {
        IssueOwnCommand(command);
    } else if (CommandTextEmpty(command.text2) ||
               App.commandQueue.Consumers().CurrentInputMode() == MenuScreenInputMode ||
               unit->IsPlayerSide()) {
        ScreenExecuteOnly(command);
    }
    return true;
}

// The screen is asked before anything becomes an order, except for camfollow, which is settled
// first. Sending the queue does not empty it here, so the same orders can be sent again until
// flushcommqueue clears them.
void UnitList::IssueOwnCommand(const GameCommand& command) {
    const std::string_view name = CommandName(command.code);
    if (name == "camfollow") {
        CycleFollowMode();
        return;
    }
    if (ScreenExecute(command))
        return;
    if (name == "sendcommqueue") {
        // A queued order may itself change the queue.
        const std::list<GameCommand> queued = commQueue;
        for (GameCommand order : queued)
            IssueUnitCommand(order);
        return;
    }
    GameCommand order = command;
    IssueUnitCommand(order);
}
