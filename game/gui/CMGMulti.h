// The wrapper of a multi-column list in a layout window: the rows of a list
// token ("QKVMulti"), each row text cut at "\" into its column texts, the
// picked row kept in three variables ("OnMulti", its "ID" and number forms),
// a rebuild when a watched variable changes, and the layout's select, add
// and remove requests.
#pragma once

#include "game/gui/CMGObj.h"
#include "game/gui/CMGRows.h"

#include <MyGUI_MultiListBox.h>

#include <string>
#include <vector>

// The column texts of a row: fields at "\", a field that opens with a double
// quote running to its closing quote, quotes removed.
std::vector<std::string> SplitColumns(const std::string& text);

class CMGMulti : public CMGRows<MyGUI::MultiListBox> {
public:
    CMGMulti(MyGUI::Widget* widget, SLayout* layout);

    void Bind() override;
    void AddListItem(const std::string& list, const std::string& key,
                     const std::string* text) override;
    std::string DependentNames(const std::string& name) override;

private:
    // Reads the bound variables; false when "OnMulti" is empty.
    bool ReadBinding() override;
    // False, logged, for a widget without columns, which takes no rows.
    bool HasColumns() const;
    // Appends a row: its translated text in columns, fields beyond the
    // widget's columns dropped.
    void Append(const std::string& text, const std::string& value);
    void Fill(const std::vector<std::string>& texts, const std::vector<std::string>& values);
    void Rows(std::vector<std::string>& texts, std::vector<std::string>& values);
};
