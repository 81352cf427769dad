// A combo box: shows the chosen item of a list made separately, and opens and
// closes that list with its expand button; choosing a row hides the list.
#pragma once

#include "engine/core/gui/QVGUIList.h"

namespace Quorvane {

class QVGUICombo : public QVGUIElement {
public:
    QVGUICombo(const std::string& elementName, const std::string& listName,
               const std::string& backgroundTexture, const std::string& expandTexture,
               const std::string& expandSelectedTexture, long atX, long atY, long w, long h,
               long buttonWidth, long buttonHeight, long method, long expandMethod, float scale);
    ~QVGUICombo() override;

    void AddItem(const std::string& text);
    void Clear();
    void RemoveItem(const std::string&) {}
    void SetIndex(long index);
    void Paint(long parentX, long parentY) override;
    // The list is going away: the combo and its expand button stop using it.
    void ForgetList();

    static void Expand(QVGUIElement* button, void* list);
    static void Select(QVGUIElement* row, void* combo);

    std::string backgroundTextureName;
    std::string expandTextureName;
    std::string expandSelectedTextureName;
    QVGUIBitmap* background = nullptr;   // an element of the window
    QVGUIBitmap* expandButton = nullptr; // an element of the window
    int32_t renderMethod = 0;
    QVGUIList* list = nullptr; // not owned; null when the window had no such list
    QVGUIText* selectionText = nullptr;
    int32_t chosenIndex = 0;
    std::string chosenText;
};

} // namespace Quorvane
