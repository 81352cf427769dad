// Two debugging aids of the GUI shell: the statistics panel (the renderer's
// draw calls and vertices, shown with F11) and the focus highlight (frames
// around the widgets with mouse and key focus, shown with F12).
#pragma once

#include <MyGUI_Widget.h>

#include <string>
#include <utility>
#include <vector>

class StatisticPanel {
public:
    StatisticPanel();
    ~StatisticPanel();
    StatisticPanel(const StatisticPanel&) = delete;
    StatisticPanel& operator=(const StatisticPanel&) = delete;

    void SetValues(const std::vector<std::pair<std::string, std::string>>& values);
    const std::string& Text() const { return text_; }
    void SetVisible(bool visible);
    bool IsVisible() const;

private:
    MyGUI::Widget* panel_ = nullptr;
    std::string text_;
};

class FocusHighlight {
public:
    FocusHighlight();
    ~FocusHighlight();
    FocusHighlight(const FocusHighlight&) = delete;
    FocusHighlight& operator=(const FocusHighlight&) = delete;

    // Switched off, both frames are hidden.
    void SetFocusVisible(bool on);
    bool IsFocusVisible() const { return on_; }
    // Follows the focused widgets while switched on.
    void Update();
    MyGUI::Widget* MouseFrame() const { return mouse_; }
    MyGUI::Widget* KeyFrame() const { return key_; }

private:
    MyGUI::Widget* mouse_ = nullptr;
    MyGUI::Widget* key_ = nullptr;
    bool on_ = false;
};
