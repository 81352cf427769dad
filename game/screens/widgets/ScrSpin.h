// A number variable shown as a number, or as the text of the list item its
// value picks, stepped by the scroll buttons of its name and held in the
// range its row gives ("(1:5)"; "(0:0)" for none).
#pragma once

#include "game/screens/widgets/CScrObj.h"

#include <vector>

class CScrSpin : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    bool Update() override;
    bool OnScroll(CScrObj* source) override;
    bool UsesName(const std::string& name) override { return linkName == name; }

    // The text shown for the variable's number; empty when a list has no
    // item for it.
    std::string ShownText();

    bool listMode = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    std::vector<std::string> texts;
    std::vector<std::string> keys;

private:
    int32_t Limited(int32_t number) const;
    void ReadRange();
};
