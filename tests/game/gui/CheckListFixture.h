// A check list in a started GUI: a window whose holder widget names a list
// layout with the item box "CheckList", rows from the list variable
// "&checkrows", and drags reported as the item box reports them.
#pragma once

#include "game/foundation/files/ContentSources.h"
#include "game/gui/CMGCheckList.h"
#include "game/gui/CheckList.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_ItemBox.h>

using Texts = std::vector<std::string>;
using Ticks = std::vector<int32_t>;

class CheckListTest : public BindingTest {
protected:
    void TearDown() override {
        InstalledMods.clear();
        FirstModSource = 0;
        BindingTest::TearDown();
    }
    // A window whose holder widget names a check-list layout; the rows as the
    // list variable "&checkrows" (keys "0", "1" and so on).
    CMGCheckList& OpenList(const Texts& rows, const std::string& listLayout = "Rows.layout") {
        UiList& list = variables.StartList("&checkrows", "Rows");
        for (const std::string& text : rows) {
            list.items.emplace_back().text = text;
        }
        WriteGameFile("Base/Layout/Rows.layout",
                      "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                          WidgetXml("ItemBox", "ItemBox", "0 0 400 300", "CheckList",
                                    {{"QKVList", "checkrows"}, {"OnList", "$pick"}}) +
                          "</MyGUI>");
        SLayout& layout = Open(PanelXml(
            {},
            WidgetXml("Widget", "VuxClient", "0 0 400 300", "Holder", {{"CheckList", listLayout}}),
            "100 100 400 300"));
        for (const auto& wrapper : layout.wrappers) {
            if (auto* found = dynamic_cast<CMGCheckList*>(wrapper.get())) {
                checkList = found;
            }
        }
        EXPECT_NE(checkList, nullptr);
        return *checkList;
    }
    MyGUI::CheckList& List() const { return checkList->Window().List(); }
    MyGUI::ItemBox* Box() const { return List().getItemBox(); }
    MyGUI::CheckCell& Cell(size_t index) const {
        return **Box()->getWidgetByIndex(index)->getUserData<MyGUI::CheckCell*>();
    }
    // The keys and ticks as the layout hands them out.
    std::pair<Texts, Ticks> Read(const std::string& token = "&checkrows") const {
        std::pair<Texts, Ticks> out;
        EXPECT_TRUE(Manager().layouts.front()->GetListItems(token, out.first, out.second));
        return out;
    }
    // A drag of row `from` onto row `to` as the item box reports it.
    bool Drag(size_t from, size_t to, MyGUI::ItemBox* target = nullptr) const {
        MyGUI::ItemBox* box = Box();
        MyGUI::DDItemInfo info(box, from, target ? target : box, to);
        bool started = false;
        box->eventStartDrag(box, info, started);
        bool accepted = false;
        box->eventRequestDrop(box, info, accepted);
        box->eventDropResult(box, info, started && accepted);
        return started && accepted;
    }
    // The rows' display texts in their order.
    Texts Names() const {
        Texts names;
        for (size_t i = 0; i < List().getItemCount(); ++i) {
            names.push_back(List().Row(i).text);
        }
        return names;
    }
    std::string Text(const std::string& name) {
        std::string out;
        return variables.GetText(name, out);
    }

    CMGCheckList* checkList = nullptr;
};

inline const Texts kFour = {"1", "2", "3", "4"};
