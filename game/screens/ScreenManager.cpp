/*
 * Builds screens from table rows and keeps one of them current. Tables are parsed once into named
 * screens; opening one closes the last, binds it to a unit, then prepares its widgets, runs their
 * opening commands and fetches pictures from a shared cache. Closing frees that cache only when no
 * covered screen is left, and brings the covered screen back. When no screen is current, several
 * queries go to the layout registry instead. Loading expects earlier screens to have been
 * unloaded.
 */
#include "game/screens/ScreenManager.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/FrameServices.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LayoutRegistry.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/tables/TextLines.h"
#include "game/map/GfxSprite.h"
#include "game/screens/CourierMenus.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"
#include "game/units/UnitList.h"

#include <cstdio>

ScreenManager TheScreens;

namespace {

constexpr int kScreenUnitVariable = 104;
constexpr const char* kVersion = "1.0106";

// Reads every match of the name in search order. ReadRow replaces a screen whose name comes up
// again, so a later file redefines the screens of an earlier one. The path is passed along for the
// log lines.
void ReadTableFile(ScreenManager& manager, const char* name) {
    FileSearch search;
    MakeFileSearch(nullptr, name, search, "Logistics\\", 0);
    CWMemFile file;
    while (search.NextFile(file, false, nullptr)) {
        std::string text(file.Size(), '\0');
        file.Read(text.data(), static_cast<uint32_t>(text.size()));
        manager.ReadScreenTable(text, search.LastPath());
        file.Close();
    }
}

} // namespace

void CancelChatInput() {
    App.messageInput.clear();
    App.chatMode = 0;
    App.chatText.clear();
}

// An id of 0 or below means the current unit. The id actually used is returned, so the caller can
// store it in place of the placeholder.
int32_t SetScreenUnit(int32_t unitId) {
    const int32_t unit = unitId > 0 ? unitId : TheUnitList.currentUnitId;
    if (App.variables)
        App.variables->SetNumberByIndex(kScreenUnitVariable, unit);
    TheUnitList.UpdateUnitVars(unit, true);
    return unit;
}

void RunWidgetCommand(const GameCommand& command, bool forced) {
    // The flag is set on a copy, so the record held by the widget stays as it was read.
    GameCommand copy = command;
    if (forced)
        copy.flags |= CommandFlagForced;
    ActiveGuiServices().HandleUserCommand(copy);
}

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager() = default;

void ScreenManager::LoadScreens(bool menu) {
    current_ = nullptr;
    if (App.variables)
        LoadCourierMenus(*App.variables);
    // The old fonts are released before the new set is built, so the two do not exist side by
    // side.
    fonts.reset();
    fonts = std::make_unique<GameFonts>();
    // The campaign map reads no screen table, so screens_ gains nothing there.
    if (!ActiveGuiServices().IsCampaignMap())
        ReadTableFile(*this, menu ? "mscreens.csv" : "gscreens.csv");
}

void ScreenManager::UnloadScreens() {
    // The open screen has to be closed while it still exists; the loop below destroys the screens
    // themselves.
    PopScreen();
    for (auto& [name, screen] : screens_) {
        // While a screen's destructor runs, current_ points at that screen.
        current_ = screen.get();
        screen.reset();
    }
    // The last screen visited is gone by now, so the pointer must not outlive the loop.
    current_ = nullptr;
    screens_.clear();
    fonts.reset();
    // The lists go with the screens; LoadScreens reads the courier lists again.
    if (App.variables)
        App.variables->ResetLists();
}

void ScreenManager::ReadScreenTable(const std::string& text, const std::string& file) {
    reading_ = nullptr;
    readRect_ = {};
    size_t start = text.find('\n');
    for (int32_t line = 2; start != std::string::npos && start + 1 <= text.size(); ++line) {
        const size_t end = text.find('\n', start + 1);
        // The last row may lack a line break; its length is then npos, which takes the rest of the
        // text. A closing break yields one empty row, which ReadRow ignores.
        std::string row = text.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        ReadRow(row, file, line);
        start = end;
    }
    // Rows of the next table must not be added to the last screen of this one.
    reading_ = nullptr;
}

// The line is taken by value because each PopField removes its front field; what remains is handed
// to the widget factory.
void ScreenManager::ReadRow(std::string line, const std::string& file, int32_t lineNumber) {
    if (line.empty() || line[0] == ',')
        return;
    const std::string keyword = PopField(line);
    if (keyword == "NEW") {
        const std::string name = UpperText(PopField(line));
        auto& slot = screens_[name];
        // A screen already stored under this name is destroyed and replaced.
        slot = std::make_unique<ScrScreen>(name);
        reading_ = slot.get();
    } else if (!reading_) {
        Log("%s line %d: %s before the first NEW row skipped", file.c_str(), lineNumber,
            keyword.c_str());
        return;
    }
    // The NEW row itself also goes to the factory, with the rest of its fields, before any other
    // row of the screen.
    if (!CreateScreenWidget(keyword, readRect_, *reading_, line)) {
        Log("%s line %d: unknown screen widget %s skipped", file.c_str(), lineNumber,
            keyword.c_str());
        return;
    }
    if (keyword != "NEW")
        return;
    if (strcasecmp(reading_->name.c_str(), GetDefine("MainScreen", "Defines")) == 0)
        AddVersionText(*reading_, "-L-0-0-0,,,0,0,", readRect_);
    if (reading_->name.compare(0, 6, "SPLASH") == 0) {
        // The rectangle moves down by the difference between the window's height and the authored
        // height, so the fixed placement follows the taller or shorter window.
        readRect_.top = App.height - kAuthoredHeight;
        AddVersionText(*reading_, "-C-0-0-0,,,512,758,", readRect_);
    }
}

void ScreenManager::AddVersionText(ScrScreen& screen, const char* placement, RECT& screenRect) {
    std::string title = "VuxKT";
    LocalizeText(title, false, true);
    char text[512];
    // The text imitates the rest of a TEXT row after its keyword: an empty field, the title with
    // the version, then the font joined directly to the placement string.
    std::snprintf(text, sizeof text, ",%s %s,", title.c_str(), kVersion);
    const char* font = fonts ? fonts->versionFontName.c_str() : "";
    std::string row = text + std::string(font) + placement;
    CScrObj* widget = CreateScreenWidget("TEXT", screenRect, screen, row);
    // The placement with 'C' is the one passed for splash screens. The name lets DrawScreen put
    // the loading text in place of the version.
    if (widget && placement[1] == 'C')
        widget->name = "SPLASH";
}

// Names are stored in upper case, so any spelling finds the screen.
ScrScreen* ScreenManager::Find(const std::string& name) const {
    const auto found = screens_.find(UpperText(name));
    return found == screens_.end() ? nullptr : found->second.get();
}

std::vector<std::string> ScreenManager::ScreenNames() const {
    std::vector<std::string> names;
    for (const auto& [name, screen] : screens_)
        names.push_back(name);
    return names;
}

GfxSprite* ScreenManager::Picture(const std::string& name) const {
    const auto found = pictures_.find(UpperText(name));
    return found == pictures_.end() ? nullptr : found->second.get();
}

void ScreenManager::OpenScreen(const std::string& name, int32_t unitId) {
    // An empty name returns before anything is closed. An unknown one is noticed only after
    // PopScreen, so the previous screen is closed by then.
    if (name.empty())
        return;
    PopScreen();
    CancelChatInput();
    ScrScreen* screen = Find(name);
    if (!screen) {
        if (!screens_.empty())
            Log("Screen not Found: %s", name.c_str());
        return;
    }
    current_ = screen;
    // Cleared so that PrepareWidget gives the focus to the first widget that edits, not to the one
    // left from the last opening.
    screen->focus = nullptr;
    screen->subjectUnit = SetScreenUnit(unitId);
    for (const auto& widget : screen->widgets)
        PrepareWidget(*screen, *widget);
    // A session with other players is not paused by a screen.
    if (screen->type == kPausingScreen && !ActiveGuiServices().InMultiplayerSession())
        App.paused = true;
}

void ScreenManager::PrepareWidget(ScrScreen& screen, CScrObj& widget) {
    widget.Update();
    if (widget.RunsOnOpen() && widget.command) {
        // The copy keeps the code and text tested below the same as those that were run, even if
        // the command alters the widget's record.
        const GameCommand command = *widget.command;
        RunWidgetCommand(command, false);
        widget.OnLoaded();
        if (command.code == 104)
            screen.NotifyVariable(CommandTextOf(command.text));
    }
    if (!screen.focus && widget.BeginEdit())
        screen.focus = &widget;
    // The widget only borrows its sprite; the cache owns it, and widgets naming the same picture
    // share one.
    std::string picture;
    if (widget.GraphicName(picture))
        widget.sprite = TakePicture(widget, UpperText(picture));
}

// A picture enters the cache only once it loaded, so a failed one is
// deleted here once and never handed out.
GfxSprite* ScreenManager::TakePicture(CScrObj& widget, const std::string& name) {
    if (const auto found = pictures_.find(name); found != pictures_.end())
        return found->second.get();
    auto picture = std::make_unique<GfxSprite>();
    if (!widget.LoadGraphic(picture.get(), name)) {
        Log("ERROR LOADING %s", name.c_str());
        return nullptr;
    }
    return (pictures_[name] = std::move(picture)).get();
}

// Settings are saved and the top layout is closed even when no screen is open; the result tells
// only whether a screen was closed.
bool ScreenManager::PopScreen() {
    if (!SettingsFilePath.empty())
        SaveIni(GameSettings, SettingsFilePath);
    if (App.layoutRegistry)
        App.layoutRegistry->CloseTopLayout();
    if (!current_)
        return false;
    // Screens are kept and opened again, so a fade left marked would start closing this one at its
    // next opening.
    current_->closing = false;
    current_->Close();
    // Covered screens still draw with pictures from the shared cache, so it is emptied only when
    // none is waiting.
    if (stacked.empty())
        FreePictures();
    current_ = nullptr;
    // The pause key's pause outlasts the screen.
    if (!(ActiveGuiServices().IsCampaignMap() && !ActiveFrameServices().CampaignCanResume()))
        App.paused = App.keyPause;
    if (!stacked.empty()) {
        // The covered screen returns as it was: its widgets are not prepared again and its opening
        // commands do not run a second time.
        current_ = stacked.front();
        stacked.pop_front();
    }
    return true;
}

void ScreenManager::FreePictures() {
    for (auto& [name, picture] : pictures_) {
        // When the game is quitting the frames are not freed one by one, but the sprite objects
        // are still deleted by the clear below.
        if (!App.quitRequested)
            GfxSprite::FreeFrames(picture.get());
    }
    pictures_.clear();
}

void ScreenManager::ShowSplash() {
    const std::string base = GetDefine("SplashScreen", "Defines");
    int32_t count = 0;
    // Counts numbered screens without a gap: with 1, 2 and 4 present the count is 2, and 4 is not
    // chosen.
    while (Find(base + std::to_string(count + 1)))
        ++count;
    std::string name = base;
    if (count == 1)
        name += "1";
    else if (count > 1)
        name += std::to_string(QV.math.GetRand() % count + 1);
    OpenScreen(UpperText(name), -1);
    if (current_)
        current_->fullScreen = true;
}

void ScreenManager::OpenBattleBars() {
    PopScreen();
    CancelChatInput();
    SetScreenUnit(TheUnitList.currentUnitId);
    if (LayoutRegistry* layouts = App.layoutRegistry.get()) {
        if (ActiveGuiServices().IsCampaignMap()) {
            layouts->OpenToolBar("campbar");
        } else if (App.replayMode) {
            layouts->OpenToolBar("replaybar");
        } else {
            layouts->OpenToolBar("toolbar");
            if (ActiveGuiServices().InMultiplayerSession())
                layouts->OpenToolBar("MPStars");
        }
    }
    // The screens loaded so far are dropped and the battle set is read in their place.
    UnloadScreens();
    LoadScreens(false);
}

bool ScreenManager::OpenCommandMap(const GameCommand& command) {
    GameCommand open = FreshGameCommand();
    const std::string text = std::string("loadscreen:") + GetDefine("CommandMap", "Defines");
    if (!ParseCommand(open, text, -1, -1))
        return false;
    ScrScreen* screen = Find(CommandTextOf(open.text));
    if (screen) {
        for (const auto& widget : screen->widgets) {
            // Every widget of the map screen that holds a command record receives the waiting
            // command. It no longer asks for a point, so it can run once the screen supplies one.
            if (GameCommand* held = widget->GetCommandRecord()) {
                *held = command;
                held->flags = (held->flags & ~CommandFlagNeedsPoint) | CommandFlagForced;
            }
        }
    }
    // The screen opens after its widgets hold the command. The opening command runs even when the
    // screen was not found, and the result reports that case.
    RunWidgetCommand(open, false);
    return screen != nullptr;
}

// Only marks the screen. It stays current while DrawLoadingFrame lowers the level, and is popped
// there when the level reaches 0.
void ScreenManager::BeginFadeOut() {
    if (!current_)
        return;
    current_->fadeLevel = 255;
    current_->closing = true;
    current_->fadeTimer = 6;
}

int32_t ScreenManager::CurrentInputMode(bool askLayouts) {
    if (!current_)
        return askLayouts && App.layoutRegistry ? GetUiMode(*App.layoutRegistry) : 0;
    // Tested before the screen's type, so a pausing screen that is fading out reports 2 and not 3.
    if (current_->closing ||
        (ActiveGuiServices().InMultiplayerSession() && ActiveGuiServices().BattleTerrainLoaded()))
        return 2;
    if (current_->type == kPanelScreen)
        return 2;
    return current_->type == kPausingScreen ? 3 : 1;
}

int32_t ScreenManager::ScreenUnit() {
    if (!current_)
        return App.layoutRegistry ? App.layoutRegistry->UpdateTopLayoutUnit() : -1;
    // The resolved unit is stored back, so the next call starts from it and not from the unit the
    // screen was opened with.
    current_->subjectUnit = ActiveGuiServices().CommandableUnitId(current_->subjectUnit);
    return current_->subjectUnit;
}
