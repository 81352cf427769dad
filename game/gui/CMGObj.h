// The wrapper base of a bound layout widget: what the widget's user strings
// say about the variables it follows, when it is shown, enabled or selected,
// and its answers to the offers of its layout. Kinds of widget replace the
// offers they take part in; the base answers none of them.
#pragma once

#include "game/screens/UiCondition.h"

#include <MyGUI_Widget.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SLayout;

// Values of CMGObj::ownership.
inline constexpr int32_t OwnershipNone = 0;
inline constexpr int32_t OwnershipMe = 1;
inline constexpr int32_t OwnershipFriend = 2;

// Values of CMGObj::special.
inline constexpr int32_t SpecialNone = -1;
inline constexpr int32_t SpecialCompass = 1;
inline constexpr int32_t SpecialCancel = 2;

class CMGObj {
public:
    CMGObj(MyGUI::Widget* widget, SLayout* layout);
    virtual ~CMGObj() = default;
    CMGObj(const CMGObj&) = delete;
    CMGObj& operator=(const CMGObj&) = delete;

    // Reads the keys every kind shares.
    virtual void Bind();
    // The variable that changed by selecting `value` in the list `name`;
    // empty when this wrapper does not take it.
    virtual std::string SelectListItem(const std::string& name, const std::string& value);
    virtual int32_t RemoveListItem(const std::string& list, const std::string* key,
                                   const std::string* text);
    virtual void AddListItem(const std::string& list, const std::string& key,
                             const std::string* text);
    // The index after `index` in the officer tree `list`, with its key; -1
    // when this wrapper holds no such tree.
    virtual int32_t QueryOfficerTree(const std::string& list, int32_t index, std::string& key);
    virtual void SetOfficerTree(const std::string& list, const std::string& officer,
                                std::string& name);
    virtual void RefreshVar(const std::string& name);
    // Visibility from the draw condition and the ownership filter.
    virtual void Update();
    virtual bool GetListItems(const std::string& list, std::vector<std::string>& keys,
                              std::vector<int32_t>& states);
    // The variable that changes in turn when `name` changes; empty for none.
    virtual std::string DependentNames(const std::string& name);

    MyGUI::Widget* Widget() const { return widget; }
    SLayout* Layout() const { return layout; }
    bool PerFrame() const { return perFrame; }
    int32_t Special() const { return special; }
    int32_t Ownership() const { return ownership; }
    UiCondition* DrawCondition() const { return drawCondition.get(); }
    UiCondition* ExecCondition() const { return execCondition.get(); }
    UiCondition* CheckCondition() const { return checkCondition.get(); }
    const std::string& DependencyName(size_t n) const { return dependencies.at(n); }
    bool Visible() const { return visible; }
    void SetVisible(bool value) { visible = value; }

protected:
    // Shows or hides the widget to match `visible` when it differs.
    void MatchVisibility();
    // Whether `name` is one of the dependency names (an empty name never is).
    bool Watches(const std::string& name) const;

    SLayout* layout;
    int32_t ownership = OwnershipNone;
    MyGUI::Widget* widget;
    bool visible = true;
    bool perFrame = false;
    int32_t special = SpecialNone;
    std::unique_ptr<UiCondition> drawCondition;
    std::unique_ptr<UiCondition> execCondition;
    std::unique_ptr<UiCondition> checkCondition;
    std::array<std::string, 3> dependencies;
};

// The condition on the game's variable store; no condition, or no store, is true.
bool EvaluateWidgetCondition(UiCondition* condition);

// The text of a variable in the game's store; empty without a store.
std::string VariableText(const std::string& name);
// The number of a variable in the game's store; 0 without a store.
int32_t VariableNumber(const std::string& name);
// A variable's number as a position or index of the GUI, which has no
// negative ones: they become 0.
size_t GuiPosition(int64_t value);
// Logs a caption whose language tag the GUI's tables did not replace.
void LogMissingLanguageTag(MyGUI::Widget* widget);

// The wrapper for the widget's kind, none for a widget of no known kind.
std::unique_ptr<CMGObj> CreateWidgetWrapper(MyGUI::Widget* widget, SLayout* layout);
