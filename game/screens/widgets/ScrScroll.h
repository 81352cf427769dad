// Scroll buttons and thumbs: they move the widget of the same screen that
// carries their link name (a list, a formatted text or a spin). A button
// steps by its value when clicked, repeats while held and serves the wheel;
// a thumb slides in the track between the two buttons of its name and can
// be dragged.
#pragma once

#include "game/screens/widgets/CScrObj.h"

class CScrScroll : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    bool Update() override;
    bool IsScrollButton() override { return true; }
    int32_t Click(int32_t x, int32_t y, bool playSound, std::string& changed) override;
    int32_t MouseDown(int32_t x, int32_t y) override;
    bool ScrollLinked(bool up, POINT point) override;
    std::string TextForName(const std::string& name) override;

    int32_t repeatTimer = 0;
    CScrObj* linked = nullptr;
};

class CScrThumb : public CScrObj {
public:
    void ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) override;
    bool IsOn(int32_t ticks) override;
    bool Update() override;
    int32_t EndHover(int32_t x, int32_t y) override;
    int32_t MouseMove(int32_t x, int32_t y) override;
    int32_t MouseDown(int32_t x, int32_t y) override;
    bool ScrollLinked(bool up, POINT point) override;
    std::string TextForName(const std::string& name) override;

    bool dragging = false;
    int32_t trackLeft = 0;
    int32_t trackStart = 0;
    int32_t trackRight = 0;
    int32_t lastTop = 0;
    CScrObj* linked = nullptr;

private:
    // False without two buttons of its name or a widget to scroll.
    bool HasTrack() const { return linked && hasButtons_; }
    bool hasButtons_ = false;
    int32_t thumbHeight_ = 0;
};

// The wheel through one scroller: its step's sign must match the direction
// and the scrolled widget must be visible under the pointer.
bool ScrollByWheel(CScrObj& scroller, CScrObj* linked, bool up);
