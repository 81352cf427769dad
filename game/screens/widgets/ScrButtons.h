// Buttons (picture or text caption, with a command), check boxes and radio
// buttons bound to a number variable.
#pragma once

#include "game/screens/widgets/CScrObj.h"

class CScrButt : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    void DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) override;
    bool Update() override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;

    int32_t captionX = 0;
    int32_t captionY = 0;
};

// The shared part of check boxes and radio buttons: on while the bound
// number equals the widget's value.
class CScrToggle : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;

protected:
    virtual int32_t NumberAfterClick(int32_t current) const = 0;
};

class CScrCheck : public CScrToggle {
protected:
    int32_t NumberAfterClick(int32_t current) const override { return current == 0 ? 1 : 0; }
};

class CScrRadio : public CScrToggle {
protected:
    int32_t NumberAfterClick(int32_t) const override { return value; }
};

// Moves the widget 5 pixels inside the top right corner of the screen's
// background, at its own size.
void PlaceInPanelCorner(CScrObj& widget);
// The style placed at (x, y) prints the text, cut at the widget's right edge
// when left-aligned.
void PrintWidgetText(const CScrObj& widget, TextStyle& style, int32_t x, int32_t y,
                     const std::string& text, float depth, POINT& position);
