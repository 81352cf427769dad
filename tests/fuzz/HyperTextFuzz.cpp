// Page markup from arbitrary bytes (tags, attributes, stray '<' and '>'),
// added to one page box in two halves so that open elements carry over, then
// laid out at two widths; the second half is also read as a page file name.
#include "game/gui/HyperTextBox.h"
#include "tests/support/HeadlessGui.h"

#include <MyGUI_Gui.h>

#include <string>

namespace {

struct Session {
    Session() : gui("memory") {
        if (gui.Ok()) {
            box = MyGUI::Gui::getInstance().createWidget<MyGUI::HyperTextBox>(
                "HyperTextBox", MyGUI::IntCoord(0, 0, 300, 200), MyGUI::Align::Default, "Back");
        }
    }
    HeadlessGui gui;
    MyGUI::HyperTextBox* box = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    if (!session.box || size > 2048) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t half = text.size() / 2;
    MyGUI::HyperTextBox& box = *session.box;
    box.clear();
    box.addText(text.substr(0, half));
    box.addText(text.substr(half));
    box.updateContent();
    box.setSize(MyGUI::IntSize(120, 400));
    box.setSize(MyGUI::IntSize(300, 200));
    if (box.getParagraphCount() > 0) {
        box.removeItemAt(0);
    }
    box.loadPage(text.substr(half, 64));
    return 0;
}
