// The list widgets: a plain list of a list provider's rows that writes the
// picked row into its variables, a check list with a tick per row (the mod
// list), a list drawn in columns, and a fixed row added to the list above.
#pragma once

#include "game/screens/widgets/CScrObj.h"

#include <vector>

class CScrList : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    void SaveModList() override;
    bool Update() override;
    void SelectByKey(std::string& name, const std::string& key) override;
    void AddItem(const std::string& key, const std::string& text) override;
    int32_t RemoveItem(const std::string& key, const std::string& text) override;
    int32_t GetItem(int32_t index, std::string& key) override;
    void ItemTextByKey(const std::string& key, std::string& text) override;
    int32_t MoveItem(bool up, const std::string& key) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;
    bool OnScroll(CScrObj* source) override;
    std::string TextForName(const std::string& name) override;
    int32_t LastItemIndex() override { return static_cast<int32_t>(texts.size()) - 1; }
    bool UsesName(const std::string& name) override { return linkName == name; }

    int32_t rowHeight = 0;
    int32_t selection = -1;
    std::string idVariable;
    std::vector<std::string> texts;
    std::vector<std::string> keys;

protected:
    // The row under (x, y): -1 above the first or below the last drawn row.
    int32_t RowAt(int32_t y) const;
    // Writes item i into the bound, ID and number ID variables.
    void Select(int32_t index);
    // Rows from the provider for the screen's subject unit.
    void Rebuild();
    // The first item after a rebuild: selected, or the variables emptied.
    void SelectFirst();
    // The colour of row i (the style's own by default).
    virtual void DrawRow(int32_t index, TextStyle& style, float depth);
    TextStyle RowStyle(int32_t index, const TextStyle& style) const;
    int32_t ScreenSubject() const;
};

class CScrChkList : public CScrList {
public:
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    void SaveModList() override;
    bool Update() override;
    int32_t RemoveItem(const std::string& key, const std::string& text) override;
    int32_t MoveItem(bool up, const std::string& key) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;

    std::vector<int> flags;

private:
    void FitFlags() { flags.resize(texts.size(), 0); }
};

class CScrListCol : public CScrList {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;

    std::vector<int32_t> columns;

protected:
    void DrawRow(int32_t index, TextStyle& style, float depth) override;
};

class CScrListTxt : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool Update() override;

    CScrList* ownerList = nullptr;
};
