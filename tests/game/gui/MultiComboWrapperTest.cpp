// The multi-column list wrapper (rows cut into columns at "\", the bound
// row, rebuilds and requests) and the combo box wrapper (entries of a list
// token, the entry at the number variable less "IndexBase").
#include "game/gui/CMGMulti.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_ComboBox.h>
#include <MyGUI_LanguageManager.h>
#include <MyGUI_MultiListBox.h>

namespace {

using Texts = std::vector<std::string>;
using Strings = std::vector<std::pair<std::string, std::string>>;

// Covers two wrappers that fill MyGUI lists from the variable store. Each test puts rows and
// variables in place, opens a one-widget layout through the fixture, then reads the widget and the
// variables back. The order matters, because the wrappers read the store when the layout opens and
// again when a variable named in "QKVDepends1" is reported changed. Picks are made by raising the
// MyGUI event directly, which takes the same path back into the variables as a click.
class MultiComboTest : public BindingTest {
protected:
    // The list is stored under "&" plus the token, while user strings name it by the bare token.
    // Calling this again for a token starts the list afresh, but an open widget shows the old rows
    // until its layout is told of a change.
    void Rows(const std::string& token, const Texts& rows) {
        UiList& list = variables.StartList("&" + token, token);
        for (const std::string& row : rows) {
            list.items.emplace_back().text = row;
        }
    }
    std::string Text(const std::string& name) {
        std::string out;
        return variables.GetText(name, out);
    }
    // A multi-column list of three columns with the user strings.
    SLayout& OpenMulti(const Strings& strings) {
        // The columns come from the layout and not from the data, so three of them are needed
        // before any row can show three fields.
        std::string columns;
        for (int i = 0; i < 3; ++i) {
            columns +=
                WidgetXml("MultiListItem", "", "0 0 100 20", "Column" + std::to_string(i), {});
        }
        SLayout& layout = Open(PanelXml(
            {}, WidgetXml("MultiListBox", "MultiListBox", "0 0 300 200", "Multi", strings, columns),
            "100 100 300 200"));
        multi = Find("Multi")->castType<MyGUI::MultiListBox>();
        return layout;
    }
    // Every row's column texts joined by "|".
    Texts Cells() const {
        // A row with fewer fields than columns leaves the others empty but still joined, so a lone
        // "7" reads back as "7||".
        Texts rows;
        for (size_t row = 0; row < multi->getItemCount(); ++row) {
            std::string text;
            for (size_t column = 0; column < multi->getColumnCount(); ++column) {
                text += (column ? "|" : "") + multi->getSubItemNameAt(column, row).asUTF8();
            }
            rows.push_back(text);
        }
        return rows;
    }
    SLayout& OpenCombo(const Strings& strings) {
        SLayout& layout =
            Open(PanelXml({}, WidgetXml("ComboBox", "ComboBox", "0 0 200 24", "Combo", strings),
                          "100 100 200 30"));
        combo = Find("Combo")->castType<MyGUI::ComboBox>();
        return layout;
    }

    MyGUI::MultiListBox* multi = nullptr;
    MyGUI::ComboBox* combo = nullptr;
};

// Quotes keep the backslashes of a path inside one field and are dropped from the result. Two
// backslashes in a row give an empty middle field, while an empty text gives no fields at all
// rather than one empty one.
TEST(SplitColumnsTest, FieldsAtBackslashesWithQuotedFieldsWhole) {
    const struct {
        const char* text;
        Texts fields;
    } cases[] = {
        {"tag\\12\\x", {"tag", "12", "x"}},
        {"\"c:\\maps\\one\"\\2", {"c:\\maps\\one", "2"}},
        {"plain", {"plain"}},
        {"", {}},
        {"a\\\\c", {"a", "", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitColumns(c.text), c.fields) << c.text;
    }
}

// Follows one list through opening, adding, selecting by value, picking, removing and two
// rebuilds. The steps build on each other: the ID left by the pick is the one checked after the
// empty rebuild.
TEST_F(MultiComboTest, MultiRowsFillTheirColumnsAndBindTheFirstRow) {
    StartGui();
    MyGUI::LanguageManager::getInstance().addUserTag("VuxTestTag", "Cavalry");
    Rows("rows", {"#{VuxTestTag}\\12\\x", "\"c:\\maps\"\\2", "a\\b\\c\\extra\\more"});
    SLayout& layout =
        OpenMulti({{"QKVMulti", "rows"}, {"OnMulti", "$row"}, {"QKVDepends1", "#src"}});
    EXPECT_EQ(Cells(), (Texts{"Cavalry|12|x", "c:\\maps|2|", "a|b|c"}))
        << "fields beyond the columns are dropped";
    EXPECT_EQ(Text("$row"), "#{VuxTestTag}\\12\\x") << "the provider's text as built";
    EXPECT_EQ(Text("$rowID"), "0");
    EXPECT_EQ(multi->getIndexSelected(), 0u);

    const std::string seven = "7";
    // With a null text the ID doubles as the row's text, so "7" becomes both, and SetValue can
    // then find the row by that ID at index 3, behind the three first rows.
    layout.AddListItem("&rows", seven, nullptr);
    EXPECT_EQ(Cells().back(), "7||");
    layout.SetValue("&rows", "7");
    EXPECT_EQ(Text("$row"), "7");
    EXPECT_EQ(variables.GetNumber("#rowID"), 7);
    EXPECT_EQ(multi->getIndexSelected(), 3u);
    // Row 1 was built as a quoted path and a 2. Picking it stores only the path, without quotes,
    // whereas the automatic selection at opening stores the whole row text.
    multi->eventListChangePosition(multi, 1);
    EXPECT_EQ(Text("$row"), "c:\\maps") << "a pick writes the first column";
    layout.RemoveListItem("&rows", &seven, &seven);
    EXPECT_EQ(multi->getItemCount(), 3u);

    // Changing the list alone does not touch the widget; the rebuild comes with the report of
    // "#src", the dependency the layout names.
    Rows("rows", {});
    layout.OnVarChanged("#src", {});
    EXPECT_EQ(multi->getItemCount(), 0u);
    EXPECT_EQ(Text("$row"), "c:\\maps") << "an empty rebuild keeps the variables";
    EXPECT_EQ(Text("$rowID"), "1");
    Rows("rows", {"new\\row"});
    layout.OnVarChanged("#src", {});
    EXPECT_EQ(Cells(), (Texts{"new|row|"}));
    EXPECT_EQ(Text("$row"), "new\\row");
}

// The stored ID "WEST" finds the entry "west" at index 6, and the bound variable then takes the
// entry's own spelling. Without "OnMulti" there is no variable to bind, and the list takes no rows
// even though its token exists.
TEST_F(MultiComboTest, MultiReselectsInAnyCaseAndStaysEmptyWithoutItsBinding) {
    variables.SetText("$dirID", "WEST");
    OpenMulti({{"QKVMulti", "listcompass"}, {"OnMulti", "$dir"}});
    EXPECT_EQ(multi->getIndexSelected(), 6u);
    EXPECT_EQ(Text("$dir"), "west");
    App.layoutRegistry->CloseTopLayout();

    OpenMulti({{"QKVMulti", "listcompass"}});
    EXPECT_EQ(multi->getItemCount(), 0u);
    App.layoutRegistry->CloseTopLayout();

    Open(PanelXml({},
                  WidgetXml("MultiListBox", "MultiListBox", "0 0 300 200", "Bare",
                            {{"QKVMulti", "listcompass"}, {"OnMulti", "$dir"}}),
                  "100 100 300 200"));
    EXPECT_EQ(Find("Bare")->castType<MyGUI::MultiListBox>()->getItemCount(), 0u);
    EXPECT_NE(LogText().find("without columns takes no rows"), std::string::npos)
        << "a list without columns refuses rows rather than letting the library throw";
}

// The shown entry is the value less the base, or 0 when that falls outside the eight entries. So 3
// - 1 shows 2, while 0 - 1 = -1 and 9 - 1 = 8 both fall back to 0. A name without "#" is not read
// as a number: "$pos" holds 5, yet entry 0 shows.
TEST_F(MultiComboTest, ComboShowsTheVariableLessItsBaseAndStoresPicks) {
    const struct {
        Strings strings;
        int32_t value;
        size_t shown;
    } cases[] = {
        {{{"OnCombo", "#pos"}, {"IndexBase", "1"}}, 3, 2},
        {{{"OnCombo", "#pos"}, {"IndexBase", "1"}}, 0, 0},
        {{{"OnCombo", "#pos"}, {"IndexBase", "1"}}, 9, 0},
        {{{"OnCombo", "#pos"}}, -4, 0},
        {{{"OnCombo", "#pos"}}, 7, 7},
        {{{"OnCombo", "$pos"}}, 5, 0},
    };
    for (const auto& c : cases) {
        variables.SetNumber("#pos", c.value);
        variables.SetText("$pos", std::to_string(c.value));
        Strings strings = c.strings;
        strings.emplace_back("QKVList", "listcompass");
        OpenCombo(strings);
        EXPECT_EQ(combo->getItemCount(), 8u);
        EXPECT_EQ(combo->getIndexSelected(), c.shown) << c.strings[0].second << " " << c.value;
        App.layoutRegistry->CloseTopLayout();
    }
    variables.SetNumber("#pos", 3);
    OpenCombo({{"QKVList", "listcompass"}, {"OnCombo", "#pos"}, {"IndexBase", "1"}});
    // Storing a pick adds the base back, so entry 0 is written as 0 + 1 = 1.
    combo->eventComboChangePosition(combo, 0);
    EXPECT_EQ(variables.GetNumber("#pos"), 1);
}

TEST_F(MultiComboTest, ComboRebuildsOnceWithTagsAsWrittenAndNoEntriesSelectNothing) {
    Rows("ranks", {"#{IDS_RANK_ONE}", "#{IDS_RANK_TWO}", "third"});
    variables.SetNumber("#rank", 0);
    SLayout& layout =
        OpenCombo({{"QKVList", "ranks"}, {"OnCombo", "#rank"}, {"QKVDepends1", "#src"}});
    // The combo box keeps the tag text as its item name, unlike the multi-column list, whose cells
    // hold the replaced text.
    EXPECT_EQ(combo->getItemNameAt(0), "#{IDS_RANK_ONE}");
    variables.SetNumber("#rank", 2);
    layout.OnVarChanged("#src", {});
    EXPECT_EQ(combo->getItemCount(), 3u) << "each entry once";
    EXPECT_EQ(combo->getIndexSelected(), 2u) << "selected by the variable again";

    Rows("ranks", {});
    layout.OnVarChanged("#src", {});
    EXPECT_EQ(combo->getItemCount(), 0u);
    // With no entries there is no index 0 to fall back to, so the selection must be cleared even
    // though "#rank" still holds 2.
    EXPECT_EQ(combo->getIndexSelected(), MyGUI::ITEM_NONE);
}

} // namespace
