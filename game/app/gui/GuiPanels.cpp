/*
 * Shows renderer figures and the current input focus through plain MyGUI widgets on one layer.
 * Both classes create their widgets hidden in the constructor, so the Gui must exist first, and
 * destroy them only if it still does. The focus frames move only when Update is called.
 */
#include "game/app/gui/GuiPanels.h"

#include <MyGUI_Gui.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_TextBox.h>

namespace {

constexpr const char* kLayer = "Statistic";

MyGUI::Widget* MakeWidget(const char* type, const char* skin, int width, int height) {
    MyGUI::Widget* widget = MyGUI::Gui::getInstance().createWidgetT(
        type, skin, MyGUI::IntCoord(0, 0, width, height), MyGUI::Align::Default, kLayer);
    widget->setVisible(false);
    // If the frames could take focus, they would themselves become the widgets that Update
    // follows.
    widget->setNeedMouseFocus(false);
    widget->setNeedKeyFocus(false);
    return widget;
}

void Follow(MyGUI::Widget* frame, MyGUI::Widget* focus) {
    frame->setVisible(focus != nullptr);
    if (focus) {
        // A focused widget may be nested in others, so its absolute position is needed for a frame
        // that sits at the top level.
        frame->setCoord(focus->getAbsoluteCoord());
    }
}

} // namespace

StatisticPanel::StatisticPanel() : panel_(MakeWidget("TextBox", "TextBox", 200, 40)) {}

StatisticPanel::~StatisticPanel() {
    if (MyGUI::Gui::getInstancePtr()) {
        MyGUI::Gui::getInstance().destroyWidget(panel_);
    }
}

void StatisticPanel::SetValues(const std::vector<std::pair<std::string, std::string>>& values) {
    text_.clear();
    for (const auto& [name, value] : values) {
        text_ += (text_.empty() ? "" : "\n") + name + ": " + value;
    }
    panel_->castType<MyGUI::TextBox>()->setCaption(text_);
}

void StatisticPanel::SetVisible(bool visible) {
    panel_->setVisible(visible);
}

bool StatisticPanel::IsVisible() const {
    return panel_->getVisible();
}

FocusHighlight::FocusHighlight()
    : mouse_(MakeWidget("Widget", "FocusRect", 1, 1)),
      key_(MakeWidget("Widget", "FocusRect", 1, 1)) {}

FocusHighlight::~FocusHighlight() {
    if (MyGUI::Gui::getInstancePtr()) {
        MyGUI::Gui::getInstance().destroyWidget(mouse_);
        MyGUI::Gui::getInstance().destroyWidget(key_);
    }
}

// Switching on shows nothing by itself; the frames appear at the next Update.
void FocusHighlight::SetFocusVisible(bool on) {
    on_ = on;
    if (!on) {
        mouse_->setVisible(false);
        key_->setVisible(false);
    }
}

void FocusHighlight::Update() {
    if (on_) {
        Follow(mouse_, MyGUI::InputManager::getInstance().getMouseFocusWidget());
        Follow(key_, MyGUI::InputManager::getInstance().getKeyFocusWidget());
    }
}
