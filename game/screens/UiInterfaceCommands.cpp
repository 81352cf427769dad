// Screens, layouts, messages, the program, music, options, the sky and the
// composition and sending of courier messages.
#include "engine/core/CBench.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/ShowMessage.h"
#include "game/app/shared/SoundEffects.h"
#include "game/app/shared/VariableStore.h"
#include "game/app/shared/WorldFrame.h"
#include "game/foundation/files/ContentSources.h"
#include "game/map/BattleMap.h"
#include "game/map/SpriteTables.h"
#include "game/net/LobbyClient.h"
#include "game/net/MpChatMessages.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/UiCommands.h"
#include "game/units/UnitList.h"

namespace {

using Params = CommandParams;
using Manager = ScreenManager;
using Record = GameCommand;

// The limit covers the whole queued line, so the 11 characters of "addcourtxt:" leave 244 for the
// courier's text.
constexpr size_t kCourierLineLimit = 255;

// The text stored in the record itself, as opposed to p.first. The chat commands need both: this
// one names the variable to empty, while p.first is the line to send.
std::string First(const Record& c) {
    return CommandTextOf(c.text);
}
std::string Second(const Record& c) {
    return CommandTextOf(c.text2);
}
VariableStore& Vars() {
    return *App.variables;
}
// A borrowed pointer, null while App holds no registry. It is looked up at each call rather than
// kept.
LayoutRegistry* Layouts() {
    return App.layoutRegistry.get();
}
bool LayoutGuiActive() {
    return Layouts() && GetUiMode(*Layouts()) != 0;
}

void CloseLayoutsAnd(Manager& m, const Record&, const Params&) {
    m.PopScreen();
}

// Only raises a flag. GameFonts::Clear reads the same flag and then leaves the engine fonts
// unreleased.
void Quit(Manager&, const Record&, const Params&) {
    App.quitRequested = true;
}

void LoadScreen(Manager& m, const Record&, const Params& p) {
    m.OpenScreen(p.first, p.arg);
}

// The layout gets c.arg, the number in the record, where LoadScreen and LoadCourier pass on p.arg.
void LoadLayout(Manager& m, const Record& c, const Params& p) {
    m.SwitchToLayout(p.first, c.arg);
}

void PushLayout(Manager&, const Record&, const Params& p) {
    if (Layouts())
        Layouts()->PushLayout(p.first);
}

void LoadBar(Manager&, const Record&, const Params& p) {
    if (Layouts())
        Layouts()->OpenToolBar(p.first);
}

void CloseBars(Manager&, const Record&, const Params&) {
    if (Layouts())
        Layouts()->CloseToolBars();
}

// Queues the same command a second time under the code CmdLogMsg, with its other fields unchanged.
// The record is const, so the code is changed on a copy.
void QueueLogCopy(const Record& c) {
    Record copy = c;
    copy.code = CmdLogMsg;
    App.QueueCommands(1, &copy);
}

void LoadCourier(Manager& m, const Record& c, const Params& p) {
    QueueLogCopy(c);
    m.SwitchToLayout(p.first, p.arg);
}

void LoadBarCourier(Manager& m, const Record& c, const Params& p) {
    QueueLogCopy(c);
    LoadBar(m, c, p);
}

// An empty parameter text falls back to the text in the record.
void MessageBox(Manager&, const Record& c, const Params& p) {
    ShowMessage(p.first.empty() ? First(c) : p.first);
}

// The record names a variable whose content is the command line to run. The line is echoed to the
// debug list before it is parsed, so it shows there whatever the parse makes of it.
void ParseAndRun(Manager& m, const Record& c, const Params&) {
    std::string text;
    Vars().GetText(First(c), text);
    m.AddWidgetItem("&listdebugtxt", text, text);
    Record parsed = FreshGameCommand();
    ParseCommand(parsed, text, -1, -1);
    RunWidgetCommand(parsed, true);
}

// A number of 0 or more wins over the text. With -1 and the text "12" unit 12 is selected; with a
// negative number and no text the selection stays as it is.
void NewSelection(Manager&, const Record&, const Params& p) {
    if (p.arg >= 0)
        TheUnitList.SelectUnitById(p.arg);
    else if (!p.first.empty())
        TheUnitList.SelectUnitById(std::atoi(p.first.c_str()));
}

void GoToUnit(Manager& m, const Record&, const Params& p) {
    // A negative id leaves the screen open and the selection untouched.
    if (p.arg < 0)
        return;
    m.PopScreen();
    TheUnitList.SelectUnitById(p.arg);
    TheUnitList.CameraToUnit(1);
}

void SetVars(Manager& m, const Record&, const Params& p) {
    int32_t unit = p.arg;
    // -1 stands for the unit the open screen is about. With no screen open, -1 itself is passed
    // on.
    if (unit == -1 && m.Current())
        unit = m.Current()->subjectUnit;
    TheUnitList.UpdateUnitVars(unit, false);
}

void SetLeaders(Manager&, const Record& c, const Params&) {
    TheUnitList.SetSideCommanderVars(First(c), Second(c));
}

void SetVar(Manager&, const Record& c, const Params&) {
    Vars().SetText(First(c), Second(c));
}

void FlushVars(Manager&, const Record& c, const Params&) {
    Vars().ResetIndexed(First(c));
}

// The open screen, or without one the open layouts, re-read the variable.
void NotifyCleared(Manager& m, const std::string& name) {
    // Only one side is told: the layouts are refreshed just when no screen is open.
    if (m.Current())
        m.Current()->NotifyVariable(name);
    else if (Layouts())
        Layouts()->RefreshEdits(name);
}

// Empties the chat line's variable before its text is sent.
void ClearChatLine(Manager& m, const Record& c) {
    Vars().SetText(First(c), "");
    // Must follow the SetText, so that whoever re-reads the variable finds it empty.
    NotifyCleared(m, First(c));
}

// The variable can be emptied first because p.first carries the line separately. LobbySendRoom and
// MultiSendChat work the same way with another destination.
void LobbySend(Manager& m, const Record& c, const Params& p) {
    ClearChatLine(m, c);
    LobbySendLobbyLine(p.first);
}

void LobbySendRoom(Manager& m, const Record& c, const Params& p) {
    ClearChatLine(m, c);
    LobbySendRoomLine(p.first);
}

void MultiSendChat(Manager& m, const Record& c, const Params& p) {
    ClearChatLine(m, c);
    MpSendChat(p.first);
}

void FillServer(Manager& m, const Record&, const Params& p) {
    Vars().SetText("$gameport", p.second);
    Vars().SetText("$serverip", p.first);
    // The pop comes before the two notifications, so they go to whatever is open afterwards and
    // not to the screen being closed.
    m.PopScreen();
    NotifyCleared(m, "$gameport");
    NotifyCleared(m, "$serverip");
}

void ToggleBench(Manager&, const Record&, const Params&) {
    gbBench = gbBench ? 0 : 1;
}

void ToggleUnitsOnly(Manager&, const Record&, const Params&) {
    TheMap.plainView = TheMap.plainView ? 0 : 1;
}

void PlayMusic(Manager&, const Record& c, const Params&) {
    App.PlayMusic(First(c), false);
}

void StopMusic(Manager&, const Record&, const Params&) {
    App.StopMusic();
}

void CloseNoMusic(Manager& m, const Record&, const Params&) {
    App.StopMusic();
    m.PopScreen();
}

void StopSounds(Manager&, const Record&, const Params&) {
    StopAllSfx(Sfx, false);
}

// The running command's first text names the follow-up, which gets the
// second text as its own first text.
void OptionsFollowUp(Manager& m, const Record& c) {
    Record scratch = FreshGameCommand();
    // A first text that does not parse, or gives a negative code, means no follow-up. The caller's
    // own work on the options is already done by then and stays.
    if (!ParseCommand(scratch, First(c), -1, -1) || scratch.code < 0)
        return;
    // Replaces any text the parse put there. If the first text parses to some command and the
    // second is "main", that command runs at once with "main" as its text.
    SetCommandText(scratch.text, Second(c));
    m.ExecuteCommand(scratch);
}

void SaveOptions(Manager& m, const Record& c, const Params&) {
    ApplyOptions(true);
    OptionsFollowUp(m, c);
}

void LoadOptions(Manager& m, const Record& c, const Params&) {
    ApplyOptions(false);
    OptionsFollowUp(m, c);
}

// Sets the option variables only. Unlike SaveOptions and LoadOptions, it does not call
// ApplyOptions itself.
void DefaultOptions(Manager& m, const Record& c, const Params&) {
    OptionDefaultsToVariables();
    OptionsFollowUp(m, c);
}

// The mod check list of the top layout becomes the mod settings and the GUI
// starts again on the named layout; without that list the named screen opens.
void SaveMods(Manager& m, const Record& c, const Params& p) {
    // Cursor kind 1 holds for the whole job and kind 0 is set at its end. Both branches run
    // through to that line; an early return added between them would leave the cursor at 1.
    App.SetCursorKind(1);
    std::vector<std::string> names;
    std::vector<int32_t> flags;
    const std::string next = Second(c);
    // The "&" is added here, so a record text of "mods" asks for the list "&mods". A null registry
    // and a failed list lookup both lead to the else branch.
    if (Layouts() && Layouts()->GetListItems("&" + First(c), names, flags)) {
        SaveModSettings(names, flags);
        // The settings are saved before the GUI starts again, and the registry is looked up anew
        // after it, because a pointer taken earlier could belong to the old GUI.
        RestartGui(App);
        if (!next.empty())
            Layouts()->SwitchLayout(next);
    } else if (!next.empty()) {
        m.OpenScreen(next, p.arg);
    }
    App.SetCursorKind(0);
}

void MoveItem(Manager& m, const Record& c, bool up) {
    // Only the open screen's widgets are reached; without a screen nothing moves.
    if (m.Current())
        m.Current()->MoveWidgetItem(First(c), up, Second(c));
}

void MoveUp(Manager& m, const Record& c, const Params&) {
    MoveItem(m, c, true);
}

void MoveDown(Manager& m, const Record& c, const Params&) {
    MoveItem(m, c, false);
}

void Sunrise(Manager&, const Record&, const Params&) {
    // All three sky commands change the battle map, so they do nothing unless a battle is running.
    if (App.battleRunning)
        BeginSunrise(TheMap);
}

void Sunset(Manager&, const Record&, const Params&) {
    if (App.battleRunning)
        BeginSunset(TheMap);
}

void Night(Manager&, const Record&, const Params&) {
    if (App.battleRunning)
        SetNightSky(TheMap);
}

void StartMessage(Manager&, const Record&, const Params&) {
    SetMessageStartVars();
}

void AddCourierText(Manager&, const Record& c, const Params&) {
    const std::string first = First(c);
    // A leading '$' marks the text as a variable's name, whose content is then the courier text;
    // anything else is the text itself.
    const bool named = !first.empty() && first[0] == '$';
    std::string text = first;
    if (named)
        Vars().GetText(first, text);
    // The colon separates the command word from its text in the line built next, so colons in the
    // text become underscores: "Hold: wait" gives "addcourtxt:Hold_ wait". Done after the prefix
    // is added, this would destroy the prefix's own colon.
    ReplaceChar(text, ':', '_');
    std::string line = "addcourtxt:" + text;
    if (line.size() > kCourierLineLimit)
        line.resize(kCourierLineLimit);
    // The assignment is filed under the full text, while its value is the line cut to the limit.
    // An empty text queues nothing.
    if (!text.empty())
        Vars().QueueAssignment(text, line);
    // The source variable is emptied even when nothing was queued, ready for the next line.
    if (named)
        Vars().SetText(first, "");
}

void PopCourierLine(Manager&, const Record& c, const Params&) {
    // The last line is dropped in any case; only the refresh depends on an active layout GUI.
    Vars().DropLastAssignment();
    if (LayoutGuiActive())
        Layouts()->RefreshDependents(First(c), {});
}

void ClearCourierLines(Manager& m, const Record&, const Params&) {
    m.ScreenUnit();
    Vars().ClearAssignments();
}

// The "<VAR=" tags of the text replaced by the variables they name.
std::string ExpandVarTags(std::string text) {
    static const std::string kTag = "<VAR=";
    std::string out;
    // Each pass moves the text before the tag and the variable's value to out, then keeps only
    // what follows the tag. With $way holding "north", "Go ", a tag for $way and " now" become "Go
    // north now". Values are never searched again, so a tag inside a value stays as it is and
    // cannot cause an endless loop.
    for (size_t at = text.find(kTag); at != std::string::npos; at = text.find(kTag)) {
        out += text.substr(0, at);
        const size_t close = text.find('>', at);
        const size_t nameAt = at + kTag.size();
        // Without a closing '>' the count is huge and substr stops at the end of the text, so all
        // the rest is taken as the name and nothing is left over.
        out += Vars().GetTextOrComputed(text.substr(nameAt, close - nameAt));
        text = close == std::string::npos ? std::string() : text.substr(close + 1);
    }
    return out + text;
}

void SendCourierMessage(Manager& m, const Record&, const Params&) {
    // The sender comes from the manager, so an open screen or an active layout GUI is required.
    if (!m.Current() && !LayoutGuiActive())
        return;
    const int32_t sender = m.ScreenUnit();
    std::string message;
    GameMessageTexts().Lookup("CourMsg", message);
    message = ExpandVarTags(message);
    std::string orders;
    // These are the lines queued by AddCourierText. They are not cleared here; ClearCourierLines
    // is a command of its own.
    Vars().JoinPendingValues(orders);
    const int32_t recipient = Vars().GetNumber("#msgrecvID");
    const int32_t start = Vars().GetNumber("#msgstartID");
    // In a running multiplayer battle the message goes through the session, otherwise straight to
    // the unit list. The two calls take the message and the orders in different positions.
    if (MpSession && App.battleRunning)
        MpSendCourierMessage(message, sender, recipient, orders, start);
    else
        TheUnitList.SendCommandTextByCourier(orders, sender, recipient, message, start);
}

// The dump commands ignore their parameters and hand the work straight on.
void DumpLocations(Manager&, const Record&, const Params&) {
    TheUnitList.WriteStartLocations();
}
void DumpDead(Manager&, const Record&, const Params&) {
    TheUnitList.WriteCasualtyEffects();
}
void DumpUnused(Manager&, const Record&, const Params&) {
    WriteUnusedSprites();
}
void DumpResults(Manager&, const Record&, const Params&) {
    TheUnitList.WriteBattleResults();
}
void DumpSandbox(Manager&, const Record&, const Params&) {
    TheUnitList.SaveSandboxOob();
}
void DumpPositions(Manager&, const Record&, const Params&) {
    TheUnitList.SaveScenarioPositions();
}

} // namespace

// Maps command codes to the handlers above, which have internal linkage and so can be reached from
// other sources only through this table. Each handler keeps the common signature even when it uses
// none of its parameters. PushLayout and Quit each serve two codes. The table is built on the
// first call and lives until the program ends, so the reference can be kept.
const UiCommandTable& InterfaceCommandTable() {
    static const UiCommandTable table = {
        {76, LoadScreen},
        {78, CloseLayoutsAnd},
        {223, LoadLayout},
        {77, PushLayout},
        {226, PushLayout},
        {253, LoadBar},
        {254, CloseBars},
        {255, LoadCourier},
        {260, LoadBarCourier},
        {227, MessageBox},
        {259, ParseAndRun},
        {236, NewSelection},
        {168, GoToUnit},
        {80, SetVars},
        {90, SetLeaders},
        {104, SetVar},
        {241, FlushVars},
        {108, LobbySend},
        {109, LobbySendRoom},
        {117, MultiSendChat},
        {182, FillServer},
        {79, Quit},
        {186, Quit},
        {263, ToggleBench},
        {217, ToggleUnitsOnly},
        {88, PlayMusic},
        {94, StopMusic},
        {100, CloseNoMusic},
        {178, StopSounds},
        {91, SaveOptions},
        {98, LoadOptions},
        {99, DefaultOptions},
        {134, SaveMods},
        {132, MoveUp},
        {133, MoveDown},
        {126, Sunrise},
        {127, Sunset},
        {128, Night},
        {219, StartMessage},
        {199, AddCourierText},
        {169, PopCourierLine},
        {170, ClearCourierLines},
        {171, SendCourierMessage},
        {162, DumpLocations},
        {163, DumpDead},
        {159, DumpUnused},
        {188, DumpResults},
        {189, DumpSandbox},
        {191, DumpPositions},
    };
    return table;
}
