// A message box window made from a layout file: a caption, a message text
// that the window is sized to, a row of buttons chosen by style flags and a
// fade-in. Pressing a button reports the button's flag through
// eventMessageBoxResult; the box then deletes itself.
#pragma once

#include <MyGUI_Delegate.h>
#include <MyGUI_UString.h>
#include <MyGUI_Widget.h>

#include <cstdint>
#include <string>
#include <vector>

// Style and result flags: the buttons first, then the icons.
enum MessageBoxStyle : int32_t {
    MessageBoxNone = 0,
    MessageBoxOk = 1 << 0,
    MessageBoxYes = 1 << 1,
    MessageBoxNo = 1 << 2,
    MessageBoxAbort = 1 << 3,
    MessageBoxRetry = 1 << 4,
    MessageBoxIgnore = 1 << 5,
    MessageBoxCancel = 1 << 6,
    MessageBoxIconInfo = 1 << 7,
    MessageBoxIconQuest = 1 << 8,
    MessageBoxIconError = 1 << 9,
    MessageBoxIconWarning = 1 << 10,
};

namespace MyGUI {

class Message {
public:
    // Loads the layout; its first root widget is the box window, its child
    // "Text" the message and its child "Icon" (when present) the icon.
    explicit Message(const std::string& layoutFile);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    void setCaption(const UString& caption);
    void setMessageText(const UString& text);
    // The window starts transparent and fades in.
    void setSmoothShow();
    void setMessageStyle(int32_t style);
    void setWindowModal();
    Widget* getMainWidget() const { return window_; }
    const std::vector<Widget*>& Buttons() const { return buttons_; }
    // What pressing the button of that flag does; false when there is none.
    bool PressButton(int32_t result);

    delegates::CMultiDelegate2<Message*, int32_t> eventMessageBoxResult;

private:
    void NotifyButtonClick(Widget* sender);
    void PlaceButtons();

    VectorWidgetPtr roots_;
    Widget* window_ = nullptr;
    Widget* text_ = nullptr;
    std::vector<Widget*> buttons_;
    std::vector<int32_t> results_;
};

} // namespace MyGUI
