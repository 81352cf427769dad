// Turning layout rows into screens and widgets: "NEW" opens a screen, every
// other keyword names the kind of one widget of the screen opened last.
#pragma once

#include "game/screens/widgets/ScrScreen.h"

#include <memory>
#include <string>
#include <vector>

// Makes the widget of the keyword from the rest of the row and appends it to
// the screen; null (logged) for a keyword without a kind.
CScrObj* CreateScreenWidget(const std::string& keyword, RECT& screenRect, ScrScreen& screen,
                            std::string& row);

// Reads layout rows into screens; `screenRect` carries the background's
// rectangle from a "NEW" row to the widgets after it.
class ScreenRowReader {
public:
    explicit ScreenRowReader(std::vector<std::unique_ptr<ScrScreen>>& screens)
        : screens_(screens) {}
    // One line of `file`; empty lines and lines opening with a comma are
    // skipped, as are rows before the first "NEW" and unknown keywords
    // (logged with file and line).
    void ReadRow(std::string line, const std::string& file, int32_t lineNumber);

private:
    std::vector<std::unique_ptr<ScrScreen>>& screens_;
    ScrScreen* current_ = nullptr;
    RECT screenRect_{};
};
