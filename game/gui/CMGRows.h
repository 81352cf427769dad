// What the list box and multi-column list wrappers share: rows that keep
// their value as item data, the picked row written to three bound variables
// (text, value and the value's number form), and the layout's select and
// remove requests, by value or by shown text.
#pragma once

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/CMGObj.h"
#include "game/gui/SLayout.h"

#include <cstdint>
#include <string>

template <typename List> class CMGRows : public CMGObj {
public:
    // `tokenKey` is the user string that names the list token.
    CMGRows(MyGUI::Widget* widget, SLayout* layout, const char* tokenKey)
        : CMGObj(widget, layout), list(widget->castType<List>()), tokenKey(tokenKey) {}

    std::string SelectListItem(const std::string& name, const std::string& value) override {
        if (name != Token() || !App.variables || !ReadBinding()) {
            return {};
        }
        if (list->getItemCount() == 0) {
            App.variables->SetText(id, {});
            App.variables->SetText(bound, {});
            return id;
        }
        for (size_t i = 0; i < list->getItemCount(); ++i) {
            if (ValueAt(i) == value) {
                Pick(list->getItemNameAt(i).asUTF8(), value);
                list->setIndexSelected(i);
                break;
            }
        }
        return id;
    }

    // Removes every row when neither key nor text is given; else the first
    // row with that value or shown text. The removed row's index, or -1.
    int32_t RemoveListItem(const std::string& name, const std::string* key,
                           const std::string* text) override {
        if (name != Token()) {
            return -1;
        }
        if (!key && !text) {
            list->removeAllItems();
            return -1;
        }
        for (size_t i = 0; i < list->getItemCount(); ++i) {
            if ((key && ValueAt(i) == *key) || (text && list->getItemNameAt(i).asUTF8() == *text)) {
                list->removeItemAt(i);
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

protected:
    std::string Token() const { return "&" + GetWidgetUserString(widget, tokenKey); }

    // Rereads the bound variables; false when the widget binds none.
    virtual bool ReadBinding() = 0;

    // Writes a row to the bound variables (nothing when none is bound).
    void Pick(const std::string& text, const std::string& value) {
        if (bound.empty()) {
            return;
        }
        App.variables->SetText(bound, text);
        App.variables->SetText(id, value);
        App.variables->SetNumber(NumberForm(id), NumberOf(value));
    }

    std::string ValueAt(size_t index) const {
        const std::string* value = list->template getItemDataAt<std::string>(index, false);
        return value ? *value : std::string();
    }

    List* list;
    std::string bound;
    std::string id;

private:
    const char* tokenKey;
};
