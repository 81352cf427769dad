// The GUI message boxes: one open at a time; confirming a box (Ok or Yes)
// runs the "OnClick" commands of its window widget.
#pragma once

#include <MyGUI_Singleton.h>
#include <MyGUI_UString.h>

#include <cstdint>
#include <list>

namespace MyGUI {
class Message;
}

namespace tools {

class MsgBoxMgr {
    MYGUI_SINGLETON_DECLARATION(MsgBoxMgr);

public:
    MsgBoxMgr();
    virtual ~MsgBoxMgr();
    MsgBoxMgr(const MsgBoxMgr&) = delete;
    MsgBoxMgr& operator=(const MsgBoxMgr&) = delete;

    // A box from "MessageBox3.layout"; none while another box is open.
    MyGUI::Message* OpenBox(const MyGUI::UString& caption, const MyGUI::UString& text,
                            int32_t style);
    void TrackBox(MyGUI::Message* box);
    void OnBoxResult(MyGUI::Message* box, int32_t result);
    const std::list<MyGUI::Message*>& Boxes() const { return boxes_; }
    // Deletes the open boxes without a result (the GUI is going away).
    void DropBoxes();

private:
    std::list<MyGUI::Message*> boxes_;
};

} // namespace tools

// Shows the text of the UI variable "$msgtxt", translated and with its
// variable references expanded, in a box with one OK button.
void OpenMessageBox();
// The number of open message boxes; 0 without a manager.
int32_t OpenMessageBoxCount();
