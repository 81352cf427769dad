/*
 * Builds a message box from a layout, fills it, and turns a button click into a result event
 * followed by the object's own deletion. setMessageStyle creates the buttons and stores each one's
 * flag at the same index in results_, which is how PressButton and NotifyButtonClick get from flag
 * to button and back. setMessageText and setMessageStyle both end in PlaceButtons, so they work in
 * either order. When the layout gave no window, the setters do nothing.
 */
#include "game/app/gui/Message.h"

#include "game/foundation/log/GameLog.h"

#include <MyGUI_Button.h>
#include <MyGUI_ControllerFadeAlpha.h>
#include <MyGUI_ControllerManager.h>
#include <MyGUI_Gui.h>
#include <MyGUI_ImageBox.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LanguageManager.h>
#include <MyGUI_LayoutManager.h>
#include <MyGUI_TextBox.h>
#include <MyGUI_Window.h>

#include <algorithm>

namespace MyGUI {
namespace {

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kMargin = 12;
constexpr int kMinTextWidth = 240;
constexpr float kFadeCoefficient = 3.0f;

struct ButtonKind {
    int32_t flag;
    const char* caption;
};

constexpr ButtonKind kButtons[] = {
    {MessageBoxOk, "#{MessageBox_Ok}"},        {MessageBoxYes, "#{MessageBox_Yes}"},
    {MessageBoxNo, "#{MessageBox_No}"},        {MessageBoxAbort, "#{MessageBox_Abort}"},
    {MessageBoxRetry, "#{MessageBox_Retry}"},  {MessageBoxIgnore, "#{MessageBox_Ignore}"},
    {MessageBoxCancel, "#{MessageBox_Cancel}"}};

Widget* FindChild(Widget* root, const std::string& name) {
    return root ? root->findWidget(name) : nullptr;
}

} // namespace

Message::Message(const std::string& layoutFile) {
    roots_ = LayoutManager::getInstance().loadLayout(layoutFile);
    window_ = roots_.empty() ? nullptr : roots_.front();
    text_ = FindChild(window_, "Text");
    if (!window_) {
        Log("GUI: message box layout '%s' holds no window", layoutFile.c_str());
    }
}

Message::~Message() {
    // The manager singletons are tested because the GUI may already be shut down when the box is
    // deleted. The modal entry goes first, while window_ still points to a live widget;
    // unloadLayout then destroys the whole widget tree, buttons included.
    if (!roots_.empty() && LayoutManager::getInstancePtr()) {
        if (InputManager::getInstancePtr()) {
            InputManager::getInstance().removeWidgetModal(window_);
        }
        LayoutManager::getInstance().unloadLayout(roots_);
    }
}

void Message::setCaption(const UString& caption) {
    // castType(false) gives null instead of throwing when the window is of another type, so such a
    // layout simply keeps its own caption.
    if (auto* box = window_ ? window_->castType<TextBox>(false) : nullptr) {
        box->setCaption(caption);
    }
}

void Message::setMessageText(const UString& text) {
    auto* box = text_ ? text_->castType<TextBox>(false) : nullptr;
    if (!box || !window_) {
        return;
    }
    box->setCaption(text);
    // The text must be set before it is measured. Only the width has a minimum: a text 180 by 60
    // gives a text widget of 240 by 60.
    const IntSize textSize = box->getTextSize();
    const int textWidth = std::max(textSize.width, kMinTextWidth);
    // The slack is the space the layout leaves around the text, so it has to be taken before
    // either widget is resized. A 300 by 200 window with a 260 by 100 text has a slack of 40 by
    // 100, and a 240 by 60 text then gives a 280 by 160 window.
    const IntSize slack(window_->getWidth() - text_->getWidth(),
                        window_->getHeight() - text_->getHeight());
    text_->setSize(textWidth, textSize.height);
    window_->setSize(textWidth + slack.width, textSize.height + slack.height);
    const IntSize view = window_->getParentSize();
    window_->setPosition((view.width - window_->getWidth()) / 2,
                         (view.height - window_->getHeight()) / 2);
    PlaceButtons();
}

void Message::setSmoothShow() {
    if (!window_) {
        return;
    }
    window_->setAlpha(0.0f);
    window_->setVisible(true);
    auto* fade = ControllerManager::getInstance()
                     .createItem(ControllerFadeAlpha::getClassTypeName())
                     ->castType<ControllerFadeAlpha>();
    fade->setAlpha(1.0f);
    fade->setCoef(kFadeCoefficient);
    fade->setEnabled(true);
    // From here the controller manager owns the controller and raises the alpha step by step from
    // the 0 set above, so nothing here deletes it.
    ControllerManager::getInstance().addItem(window_, fade);
}

void Message::setMessageStyle(int32_t style) {
    if (!window_) {
        return;
    }
    Widget* client = window_->getClientWidget() ? window_->getClientWidget() : window_;
    for (const ButtonKind& kind : kButtons) {
        // Buttons appear in the order of kButtons, whatever the order in which the flags were
        // combined. Each call appends, so a second call adds to the buttons already there.
        if (!(style & kind.flag)) {
            continue;
        }
        auto* button = client->createWidget<Button>(
            "Button", IntCoord(0, 0, kButtonWidth, kButtonHeight), Align::Bottom | Align::Left);
        button->setCaption(LanguageManager::getInstance().replaceTags(kind.caption));
        button->eventMouseButtonClick += newDelegate(this, &Message::NotifyButtonClick);
        buttons_.push_back(button);
        results_.push_back(kind.flag);
    }
    if (Widget* icon = FindChild(window_, "Icon")) {
        // Clearing the bits below MessageBoxIconInfo (128 - 1 = 127) leaves only the icon flags.
        // Style 1 (Ok) gives 0 and hides the icon; 129 (Ok with the info icon) gives 128 and shows
        // it.
        icon->setVisible((style & ~(MessageBoxIconInfo - 1)) != 0);
    }
    PlaceButtons();
}

void Message::PlaceButtons() {
    if (buttons_.empty()) {
        return;
    }
    Widget* client = buttons_.front()->getParent();
    // There is one margin fewer than there are buttons. Two buttons need 2 * 108 - 12 = 204
    // pixels, so in a client 300 wide they start at 48 and 156.
    const int row = static_cast<int>(buttons_.size()) * (kButtonWidth + kMargin) - kMargin;
    int left = (client->getWidth() - row) / 2;
    const int top = client->getHeight() - kButtonHeight - kMargin / 2;
    for (Widget* button : buttons_) {
        button->setPosition(left, top);
        left += kButtonWidth + kMargin;
    }
}

void Message::setWindowModal() {
    if (window_) {
        InputManager::getInstance().addWidgetModal(window_);
    }
}

bool Message::PressButton(int32_t result) {
    const auto found = std::find(results_.begin(), results_.end(), result);
    if (found == results_.end()) {
        return false;
    }
    // The box is deleted inside this call, so no member may be used after it, and the caller must
    // not use the box once true is returned.
    NotifyButtonClick(buttons_[static_cast<size_t>(found - results_.begin())]);
    return true;
}

void Message::NotifyButtonClick(Widget* sender) {
    const auto found = std::find(buttons_.begin(), buttons_.end(), sender);
    const int32_t result = found == buttons_.end()
                               ? MessageBoxNone
                               : results_[static_cast<size_t>(found - buttons_.begin())];
    // Listeners run while the box and its widgets still exist, so they may read them, but they
    // must not delete the box.
    eventMessageBoxResult(this, result);
    // This requires that the box was created with new and that its other holders have dropped
    // their pointers by now; MsgBoxMgr does so in OnBoxResult.
    delete this;
}

} // namespace MyGUI
