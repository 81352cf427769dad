/*
 * Keeps the list of open message boxes and acts on their results. OpenBox builds and fills a box,
 * then TrackBox lists it and subscribes OnBoxResult, which runs the window's commands on Ok or Yes
 * and takes the box off the list. A box that is answered deletes itself; one that is still open is
 * deleted by DropBoxes.
 */
#include "game/app/gui/MsgBoxMgr.h"

#include "game/app/gui/Message.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/gui/SLayout.h"

#include <algorithm>

namespace tools {

MYGUI_SINGLETON_DEFINITION(MsgBoxMgr);

MsgBoxMgr::MsgBoxMgr() : mSingletonHolder(this) {}

MsgBoxMgr::~MsgBoxMgr() = default;

MyGUI::Message* MsgBoxMgr::OpenBox(const MyGUI::UString& caption, const MyGUI::UString& text,
                                   int32_t style) {
    if (!boxes_.empty()) {
        Log("GUI: message box dropped while another is open: %s", text.asUTF8_c_str());
        return nullptr;
    }
    auto* box = new MyGUI::Message("MessageBox3.layout");
    if (!box->getMainWidget()) {
        delete box;
        return nullptr;
    }
    // An empty caption or text is not applied, so the layout's own stays; an empty text also
    // leaves the window at its layout size.
    if (!caption.empty()) {
        box->setCaption(caption);
    }
    if (!text.empty()) {
        box->setMessageText(text);
    }
    box->setSmoothShow();
    box->setMessageStyle(style);
    box->setWindowModal();
    TrackBox(box);
    return box;
}

void MsgBoxMgr::TrackBox(MyGUI::Message* box) {
    boxes_.push_back(box);
    box->eventMessageBoxResult += MyGUI::newDelegate(this, &MsgBoxMgr::OnBoxResult);
}

void MsgBoxMgr::OnBoxResult(MyGUI::Message* box, int32_t result) {
    if (result == MessageBoxOk || result == MessageBoxYes) {
        std::string changed;
        RunWidgetCommands(box->getMainWidget(), "OnClick", changed);
    }
    // Only the pointer is dropped here. The box deletes itself as soon as this handler returns, so
    // deleting it here would free it twice.
    boxes_.remove(box);
}

void MsgBoxMgr::DropBoxes() {
    while (!boxes_.empty()) {
        // Deleting a box directly raises no result event, so OnBoxResult does not change the list
        // during this loop.
        delete boxes_.front();
        boxes_.pop_front();
    }
}

} // namespace tools

void OpenMessageBox() {
    std::string text;
    if (App.variables) {
        App.variables->GetText("$msgtxt", text);
    }
    const std::string translated = TranslateTagsToUString(MyGUI::UString(text)).asUTF8();
    // Expansion comes after translation so that variable references contained in a translated text
    // are replaced too.
    const std::string expanded = ActiveGuiServices().ExpandVarMarkup(translated);
    if (tools::MsgBoxMgr* manager = tools::MsgBoxMgr::getInstancePtr()) {
        manager->OpenBox(MyGUI::UString(), MyGUI::UString(expanded), MessageBoxOk);
    }
}

int32_t OpenMessageBoxCount() {
    const tools::MsgBoxMgr* manager = tools::MsgBoxMgr::getInstancePtr();
    return manager ? static_cast<int32_t>(manager->Boxes().size()) : 0;
}
