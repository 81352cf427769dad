// Chooses the wrapper kind of a widget. The type test accepts derived
// classes, so the order matters: a menu item is a button, a combo box an edit
// box, a window a text box. Other widgets take the plain base, which still
// reads the shared keys.
#include "game/foundation/log/GameLog.h"
#include "game/gui/CMGButt.h"
#include "game/gui/CMGCheckList.h"
#include "game/gui/CMGCombo.h"
#include "game/gui/CMGEdit.h"
#include "game/gui/CMGHyper.h"
#include "game/gui/CMGImage.h"
#include "game/gui/CMGList.h"
#include "game/gui/CMGMulti.h"
#include "game/gui/CMGObj.h"
#include "game/gui/CMGProg.h"
#include "game/gui/CMGScroll.h"
#include "game/gui/CMGText.h"
#include "game/gui/CMGTree.h"
#include "game/gui/CheckList.h"
#include "game/gui/HyperTextBox.h"
#include "game/gui/SLayout.h"
#include "game/gui/TreeControl.h"

#include <MyGUI_Button.h>
#include <MyGUI_ComboBox.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_Exception.h>
#include <MyGUI_ImageBox.h>
#include <MyGUI_ListBox.h>
#include <MyGUI_MultiListBox.h>
#include <MyGUI_ProgressBar.h>
#include <MyGUI_ScrollBar.h>
#include <MyGUI_TextBox.h>

namespace {

using Maker = std::unique_ptr<CMGObj> (*)(MyGUI::Widget*, SLayout*);

std::unique_ptr<CMGObj> MakePlain(MyGUI::Widget* widget, SLayout* layout) {
    return std::make_unique<CMGObj>(widget, layout);
}

// A widget that names a check list's layout; none otherwise. A layout that
// cannot make the list leaves the widget a plain one and the window open.
std::unique_ptr<CMGObj> MakeCheckList(MyGUI::Widget* widget, SLayout* layout) {
    const std::string name = GetWidgetUserString(widget, "CheckList");
    if (name.empty()) {
        return nullptr;
    }
    try {
        return std::make_unique<CMGCheckList>(
            widget, layout, std::make_unique<MyGUI::CheckListWindow>(name, widget));
    } catch (const MyGUI::Exception& error) {
        Log("Layout %s: no check list from '%s': %s", layout->fileName.c_str(), name.c_str(),
            error.getDescription().c_str());
        return MakePlain(widget, layout);
    }
}

template <typename T> std::unique_ptr<CMGObj> Make(MyGUI::Widget* widget, SLayout* layout) {
    return std::make_unique<T>(widget, layout);
}

std::unique_ptr<CMGObj> MakeTextOrCheckList(MyGUI::Widget* widget, SLayout* layout) {
    std::unique_ptr<CMGObj> list = MakeCheckList(widget, layout);
    return list ? std::move(list) : Make<CMGText>(widget, layout);
}

struct Kind {
    bool (*matches)(MyGUI::Widget*);
    Maker make;
};

template <typename T> bool Is(MyGUI::Widget* widget) {
    return widget->isType<T>();
}

constexpr Kind kKinds[] = {
    {Is<MyGUI::Button>, Make<CMGButt>},        {Is<MyGUI::TreeControl>, Make<CMGTree>},
    {Is<MyGUI::ListBox>, Make<CMGList>},       {Is<MyGUI::ProgressBar>, Make<CMGProg>},
    {Is<MyGUI::MultiListBox>, Make<CMGMulti>}, {Is<MyGUI::ComboBox>, Make<CMGCombo>},
    {Is<MyGUI::EditBox>, Make<CMGEdit>},       {Is<MyGUI::ScrollBar>, Make<CMGScroll>},
    {Is<MyGUI::ImageBox>, Make<CMGImage>},     {Is<MyGUI::TextBox>, MakeTextOrCheckList},
};

} // namespace

std::unique_ptr<CMGObj> CreateWidgetWrapper(MyGUI::Widget* widget, SLayout* layout) {
    if (widget->isType<MyGUI::HyperTextBox>()) {
        return std::make_unique<CMGHyper>(widget, layout);
    }
    for (const Kind& kind : kKinds) {
        if (kind.matches(widget)) {
            return kind.make(widget, layout);
        }
    }
    return MakeCheckList(widget, layout);
}
