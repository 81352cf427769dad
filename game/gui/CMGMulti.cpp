/*
 * Fills a multi-column list from the variable store and keeps the picked row in the bound
 * variables. Row texts pass through translation, then a split into columns, then insertion cell by
 * cell. Binding tries to keep the earlier pick, whereas a rebuild after a watched change starts
 * again at the first row. Rows offered one at a time by the layout take the same path as those of
 * a full fill.
 */
#include "game/gui/CMGMulti.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/gui/SLayout.h"

#include <MyGUI_MultiListBox.h>

#include <algorithm>

std::vector<std::string> SplitColumns(const std::string& text) {
    std::vector<std::string> fields;
    std::string line = text;
    std::string field;
    while (!line.empty()) {
        // Each call takes the front field off the line, which brings the loop to its end.
        // "Tank\12\Ready" gives "Tank", "12" and "Ready"; an empty text gives no fields at all.
        fields.push_back(CsvGetField(line, '\\', field, 1));
    }
    return fields;
}

CMGMulti::CMGMulti(MyGUI::Widget* widget, SLayout* layout) : CMGRows(widget, layout, "QKVMulti") {}

bool CMGMulti::ReadBinding() {
    bound = GetWidgetUserString(widget, "OnMulti");
    // The suffix is added to a "#" name as well, unlike in the single-column list.
    id = bound.empty() ? std::string() : bound + "ID";
    return !bound.empty();
}

void CMGMulti::Rows(std::vector<std::string>& texts, std::vector<std::string>& values) {
    App.variables->BuildList(Token(), {dependencies.begin(), dependencies.end()}, texts, values,
                             layout->unitId);
}

bool CMGMulti::HasColumns() const {
    if (list->getColumnCount() == 0) {
        Log("Layout %s: a multi-column list without columns takes no rows",
            layout->fileName.c_str());
        return false;
    }
    return true;
}

void CMGMulti::Append(const std::string& text, const std::string& value) {
    // Translated before the split, so a "\" that comes from a translation also starts a new
    // column.
    const std::vector<std::string> fields =
        SplitColumns(TranslateTagsToUString(MyGUI::UString(text)).asUTF8());
    const size_t row = list->getItemCount();
    // The row must exist before its other cells can be set. A text without fields still adds a
    // row, with an empty first cell, which keeps row numbers in step with the values.
    list->insertItemAt(row, MyGUI::UString(fields.empty() ? std::string() : fields[0]), value);
    // The smaller count bounds the loop: five fields in three columns set cells 0 to 2, and two
    // fields leave the third cell unset.
    const size_t columns = std::min(fields.size(), list->getColumnCount());
    for (size_t column = 1; column < columns; ++column) {
        list->setSubItemNameAt(column, row, MyGUI::UString(fields[column]));
    }
}

void CMGMulti::Fill(const std::vector<std::string>& texts, const std::vector<std::string>& values) {
    if (!HasColumns()) {
        return;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        Append(texts[i], values[i]);
    }
}

void CMGMulti::Bind() {
    CMGObj::Bind();
    if (!ReadBinding()) {
        return;
    }
    list->eventListChangePosition += MyGUI::newDelegate(layout, &SLayout::OnMultiListSelect);
    if (drawCondition) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    // A list that is hidden at binding builds no rows and leaves its bound variables as they were.
    if (!visible || !App.variables || GetWidgetUserString(widget, "QKVMulti").empty()) {
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::string> values;
    Rows(texts, values);
    if (texts.empty()) {
        App.variables->SetText(id, {});
        App.variables->SetText(bound, {});
        App.variables->SetNumber(NumberForm(id), -1);
        return;
    }
    const std::string current = VariableText(id);
    // The stored id is looked up without regard to case; if it is gone, row 0 takes its place.
    const auto found = std::find_if(values.begin(), values.end(), [&](const std::string& value) {
        return EqualNoCase(value, current);
    });
    const size_t selection =
        found == values.end() ? 0 : static_cast<size_t>(found - values.begin());
    Pick(texts[selection], values[selection]);
    Fill(texts, values);
    // A widget without columns has taken no rows, although the pick was stored, so the index is
    // checked against the list and not the texts.
    if (selection < list->getItemCount()) {
        list->setIndexSelected(selection);
    }
}

std::string CMGMulti::DependentNames(const std::string& name) {
    if (drawCondition && drawCondition->firstOperand == name) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    const bool watched =
        std::find(dependencies.begin(), dependencies.end(), name) != dependencies.end();
    if (!visible || !watched || name.empty() || !App.variables || !ReadBinding() ||
        GetWidgetUserString(widget, "QKVMulti").empty()) {
        return {};
    }
    list->removeAllItems();
    std::vector<std::string> texts;
    std::vector<std::string> values;
    Rows(texts, values);
    if (texts.empty()) {
        return {};
    }
    // The first row is picked even if the earlier value is still present. The returned id names
    // the variable this changed.
    Pick(texts[0], values[0]);
    Fill(texts, values);
    if (list->getItemCount() > 0) {
        list->setIndexSelected(0);
    }
    return id;
}

void CMGMulti::AddListItem(const std::string& name, const std::string& key,
                           const std::string* text) {
    // The token is compared first, so missing columns are logged only for rows meant for this
    // list.
    if (name == Token() && HasColumns()) {
        Append(text ? *text : key, key);
    }
}
