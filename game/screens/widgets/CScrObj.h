// The base of every widget of the custom screens: the columns every layout
// row shares, placement relative to the screen's background, visibility and
// enable conditions, the hover modes, the picture and the tool-tip. Kinds
// override the operations they need; every other one keeps the plain
// behaviour here.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/screens/UiCondition.h"
#include "game/screens/fonts/GameFonts.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct GfxSprite;
class ScrScreen;
class VariableStore;

// Results of CScrObj::Click.
enum ScrClickResult : int32_t {
    kClickNotTaken = 0,
    kClickTaken = 1,
    kClickRunCommand = 2,
    kClickTakeFocus = 3,
};

enum ScrHoverMode : uint8_t {
    kHoverNone = 0,
    kHoverWhileHot = 1,
    kHoverWhileCold = 2,
};

// Screens are authored for 1024 x 768.
inline constexpr int32_t kAuthoredWidth = 1024;
inline constexpr int32_t kAuthoredHeight = 768;
// The screen type of a panel shown beside the battle tool bar.
inline constexpr int32_t kPanelScreen = 1;

class CScrObj {
public:
    virtual ~CScrObj() = default;

    virtual void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect);
    virtual bool HitTest(int32_t x, int32_t y, bool playSound);
    virtual bool IsOn(int32_t ticks);
    virtual void OnLoaded() {}
    virtual void DrawContents(float, int32_t, TextStyle*, TextStyle*) {}
    // `source` overrides the widget's own source rectangle.
    virtual void DrawSprite(float depth, GfxSprite* sprite, const RECT* source);
    virtual void SaveModList() {}
    // Loads the picture from "Graphics\Screens\" at the widget's size; the
    // sprite stays its caller's whatever the result.
    virtual bool LoadGraphic(GfxSprite* sprite, const std::string& file);
    virtual void ShowToolTip();
    virtual void OnVariableChanged(const std::string&) {}
    // Refreshes when the screen opens; false when the widget is hidden.
    virtual bool Update();
    virtual void SyncVariable(bool) {}
    virtual void ProcessKeys() {}
    virtual void SelectByKey(std::string& name, const std::string&) { name.clear(); }
    virtual void AddItem(const std::string&, const std::string&) {}
    virtual int32_t RemoveItem(const std::string&, const std::string&) { return -1; }
    virtual int32_t GetItem(int32_t, std::string&) { return -1; }
    virtual void ItemTextByKey(const std::string&, std::string&) {}
    virtual bool UsesSourceRect() { return false; }
    virtual bool IsScrollButton() { return false; }
    virtual bool BeginEdit() { return false; }
    virtual bool RunsOnOpen() { return false; }
    virtual int32_t MoveItem(bool, const std::string&) { return -1; }
    virtual int32_t EndHover(int32_t, int32_t) { return 0; }
    virtual int32_t MouseMove(int32_t, int32_t) { return 0; }
    // A ScrClickResult; `changed` names a variable the click changed.
    virtual int32_t Click(int32_t, int32_t, bool, std::string&) { return kClickNotTaken; }
    virtual int32_t MouseDown(int32_t, int32_t) { return 0; }
    // The record that takes a waiting order when the command map opens; only
    // command maps have one, so no other widget's own command is replaced.
    virtual GameCommand* GetCommandRecord() { return nullptr; }
    virtual bool OnScroll(CScrObj*) { return false; }
    virtual bool ScrollLinked(bool, POINT) { return false; }
    virtual void GetText(std::string&) {}
    // The name of a further variable this widget changed because `changed`
    // did; empty for none.
    virtual std::string TextForName(const std::string&) { return {}; }
    virtual int32_t LastItemIndex() { return 1; }
    virtual void KillFocus() {}
    virtual void SetFocus() {}
    virtual bool UsesName(const std::string&) { return false; }
    // The picture to show; false (and the sprite dropped) for none.
    virtual bool GraphicName(std::string& out);

    bool Contains(int32_t x, int32_t y) const;
    int32_t Width() const { return rect.right - rect.left; }
    int32_t Height() const { return rect.bottom - rect.top; }

    int32_t value = 0;
    uint8_t hoverMode = kHoverNone;
    bool fullSource = false;
    bool hot = false;
    bool visible = false;
    bool stretchWhole = false;
    std::unique_ptr<UiCondition> showCondition;
    std::unique_ptr<UiCondition> enableCondition;
    std::unique_ptr<GameCommand> command;
    RECT rect{};
    // x, y, width, height inside the picture.
    RECT sourceRect{};
    std::string toolTip;
    std::string valueText;
    std::string styleText;
    std::array<std::string, 3> linkedNames;
    std::unique_ptr<TextStyle> textStyle;
    std::string graphicName;
    GfxSprite* sprite = nullptr;
    std::string boundVariable;
    std::string linkName;
    // Set by the manager on widgets it adds itself.
    std::string name;
    std::string displayText;
    ScrScreen* owner = nullptr;

protected:
    // Columns 3 to 12 (graphic to source position).
    void ReadPictureColumns(std::string& row);
    // Columns 13 and 14: the hover keyword or show condition, the enable
    // condition.
    void ReadConditions(std::string& row);
    // The rectangle and source rectangle from the authored ones, offset by
    // the screen's background.
    void Place(const RECT& authored, const RECT& screenRect);
    // Evaluates the show condition again when `changed` is the variable of
    // its first operand.
    void RecheckShown(const std::string& changed);
    bool Enabled();
    RECT authoredRect_{};
};

// The UI variable store the screens work with.
VariableStore& ScreenVariables();
// The command record of the text (code -1 when it names no command).
std::unique_ptr<GameCommand> MakeWidgetCommand(const std::string& text);
// The record when its code is one of the vocabulary's, else null.
std::unique_ptr<GameCommand> KeepValidCommand(std::unique_ptr<GameCommand> command);
// Pops one field of the row.
std::string PopField(std::string& row);
// A row number limited to what placement sums can hold (logged when cut).
int32_t ClampCoordinate(int32_t value);
