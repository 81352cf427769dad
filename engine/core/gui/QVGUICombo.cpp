/*
 * Ties a separately made list to a background, an expand button and a text that shows the choice.
 * The constructor looks the list up by name once, so the list has to be in the current window
 * before the combo is made. Paint hooks the list's rows to Select, while the expand button calls
 * Expand with the list as its data. A row click and a caller's SetIndex both end in SetIndex,
 * which updates the shown text.
 */
#include "engine/core/gui/QVGUICombo.h"

#include "engine/core/QVEngine.h"

namespace Quorvane {

QVGUICombo::QVGUICombo(const std::string& elementName, const std::string& listName,
                       const std::string& backgroundTexture, const std::string& expandTexture,
                       const std::string& expandSelectedTexture, long atX, long atY, long w, long h,
                       long buttonWidth, long buttonHeight, long method, long expandMethod,
                       float scale)
    : backgroundTextureName(backgroundTexture), expandTextureName(expandTexture),
      expandSelectedTextureName(expandSelectedTexture), renderMethod(static_cast<int32_t>(method)) {
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    scaleX = static_cast<int32_t>(scale);
    QVGUIWindow* current = QV.gui.currentWindow;
    // The cast also gives null for an element of another kind, so the name of a bitmap counts as
    // no list.
    list = current ? dynamic_cast<QVGUIList*>(current->FindElement(listName)) : nullptr;
    if (!list) {
        QV.LogMessage(QV_LOG_ERROR, "GUI combo %s: no list %s in the current window", name.c_str(),
                      listName.c_str());
    }
    background = new QVGUIBitmap(name + "background", backgroundTexture, atX, atY, w, h, method,
                                 static_cast<long>(scale), 0);
    expandButton = new QVGUIBitmap(name + "expand", expandTexture, atX + w - buttonWidth, atY,
                                   buttonWidth, buttonHeight, expandMethod, 0, 0);
    expandButton->SetSelectedTexture(expandSelectedTexture);
    expandButton->SetSelectable(1);
    expandButton->SetOnClickNative(Expand, list);
    QV.gui.lastCombo = this;
    QV.gui.lastElement = this;
    for (QVGUIElement* element :
         {static_cast<QVGUIElement*>(this), static_cast<QVGUIElement*>(background),
          static_cast<QVGUIElement*>(expandButton)}) {
        QV.gui.JoinCurrentWindow(element);
    }
    // The text is placed from the background's screen position. With a scale of 1 and a viewport
    // 1280 wide, x 100 gives left 200 and the text starts at 202.
    background->ComputeRectangle(0, 0);
    selectionText =
        new QVGUIText(name + "csel", chosenText, list ? list->fontName : "", background->left + 2,
                      background->top + 2, list ? list->fontScale : 1.0f);
    // A text without a window has no owner, so it is freed here; the null pointer makes SetIndex
    // skip it.
    if (!selectionText->window) {
        delete selectionText;
        selectionText = nullptr;
        return;
    }
    // Its position is already in screen pixels, and scaling would stretch it a second time.
    selectionText->scaleX = selectionText->scaleY = 0;
}

// Parts that joined no window are deleted here; the others by their window.
QVGUICombo::~QVGUICombo() {
    for (QVGUIBitmap* part : {background, expandButton}) {
        if (part->window) {
            part->window->RemoveElement(part);
        } else {
            delete part;
        }
    }
}

void QVGUICombo::AddItem(const std::string& text) {
    if (list) {
        list->AddItem(text);
    }
}

void QVGUICombo::Clear() {
    if (list) {
        list->Clear();
    }
}

// An index that names no item shows an empty text.
void QVGUICombo::SetIndex(long index) {
    // The index is kept even when it names no item: 5 in a list of 3 leaves chosenIndex at 5 with
    // an empty text.
    chosenIndex = static_cast<int32_t>(index);
    const bool named = list && index >= 0 && index < static_cast<long>(list->items.size());
    chosenText = named ? list->items[static_cast<size_t>(index)] : std::string();
    if (selectionText) {
        selectionText->Change(chosenText);
    }
}

void QVGUICombo::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    background->ComputeRectangle(parentX, parentY);
    expandButton->x = background->right - expandButton->width;
    expandButton->y = background->top;
    if (list) {
        // Set at each painting, so that rows added since the last one report to this combo too.
        for (QVGUIText* row : list->rows) {
            row->SetOnClickNative(Select, this);
        }
    }
}

void QVGUICombo::ForgetList() {
    list = nullptr;
    if (expandButton) {
        // Expand stays attached but now receives null, on which it returns at once.
        expandButton->SetOnClickNative(Expand, nullptr);
    }
}

void QVGUICombo::Expand(QVGUIElement*, void* list) {
    auto* shown = static_cast<QVGUIList*>(list);
    if (!shown) {
        return;
    }
    if (shown->background->visible) {
        shown->Hide();
    } else {
        shown->Show();
    }
}

// Requires a list, which is why Paint attaches this handler only while there is one. The row's
// itemIndex is a position in list->items, not a place among the visible rows, because SetIndex
// looks it up there.
void QVGUICombo::Select(QVGUIElement* row, void* combo) {
    auto* self = static_cast<QVGUICombo*>(combo);
    self->list->chosenIndex = row->itemIndex;
    self->list->visibleRows = -1;
    self->SetIndex(row->itemIndex);
    self->list->Hide();
}

} // namespace Quorvane
