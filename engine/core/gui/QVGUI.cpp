/*
 * Creates GUI windows and elements, paints the desktop each frame and delivers clicks to native
 * handlers. New elements go into the current window, which WindowCreate and SetCurrentWindow
 * choose, so one of them has to run before elements are created. The class also keeps plain
 * pointers to recently used elements, the pending click and the dragged element. Forget must be
 * called for an element that is going away, or those pointers would dangle.
 */
#include "engine/core/gui/QVGUI.h"

#include "engine/core/QVEngine.h"

#include <algorithm>

namespace Quorvane {

void QVGUI::Render(float elapsed) {
    // Slot 6 is left out and keeps its value. The reset has to come before StartProfiling, so that
    // the new frame starts from zero.
    for (int32_t slot : {0, 1, 2, 3, 4, 5, 7, 8}) {
        QV.profileTimes[slot] = 0.0f;
    }
    QV.timer.StartProfiling(0);
    desktop.Paint(elapsed);
}

// The new window becomes the current one, so elements created next join it without a call to
// SetCurrentWindow.
QVGUIWindow* QVGUI::WindowCreate(const std::string& windowName) {
    auto* window = new QVGUIWindow();
    currentWindow = window;
    window->Initialize(windowName);
    desktop.AddWindow(window);
    return window;
}

QVGUIWindow* QVGUI::SetCurrentWindow(const std::string& windowName) {
    // If the search yields null there is no current window afterwards: creating elements that need
    // one fails, and the lookups by element name find nothing.
    currentWindow = desktop.FindWindowA(windowName);
    return currentWindow;
}

int32_t QVGUI::WindowExists(const std::string& windowName) const {
    return desktop.FindWindowA(windowName) ? 1 : 0;
}

// Reports false instead of adding when no window is current; the element stays with the caller,
// and Adopt then deletes it.
bool QVGUI::JoinCurrentWindow(QVGUIElement* element) {
    if (!currentWindow) {
        QV.LogMessage(QV_LOG_ERROR, "GUI element %s: no current window", element->name.c_str());
        return false;
    }
    currentWindow->AddElement(element);
    return true;
}

// Finishes every Create call. An element whose window is already set after construction is
// returned as it is; otherwise it must join the current window. If it can't, it is deleted and the
// caller gets null, so results need checking before use.
template <class Element> Element* QVGUI::Adopt(Element* element) {
    if (!element->window && !JoinCurrentWindow(element)) {
        delete element;
        return nullptr;
    }
    return element;
}

QVGUIBitmap* QVGUI::BitmapCreate(const std::string& elementName, const std::string& texture, long x,
                                 long y, long width, long height, long renderMethod, long scaleX,
                                 long scaleY) {
    return Adopt(
        new QVGUIBitmap(elementName, texture, x, y, width, height, renderMethod, scaleX, scaleY));
}

QVGUIBox* QVGUI::BoxCreate(const std::string& elementName, long x, long y, long width, long height,
                           long a, long b) {
    return Adopt(new QVGUIBox(elementName, x, y, width, height, a, b));
}

QVGUILine* QVGUI::LineCreate(const std::string& elementName, long x, long y, long width,
                             long height, long a, long b) {
    return Adopt(new QVGUILine(elementName, x, y, width, height, a, b));
}

QVGUIText* QVGUI::TextCreate(const std::string& elementName, const std::string& text,
                             const std::string& fontName, long x, long y, float scale) {
    return Adopt(new QVGUIText(elementName, text, fontName, x, y, scale));
}

QVGUICheckbox* QVGUI::CheckboxCreate(const std::string& elementName,
                                     const std::string& tickedTexture,
                                     const std::string& offTexture, long x, long y, long width,
                                     long height, long renderMethod, long scale) {
    return Adopt(new QVGUICheckbox(elementName, tickedTexture, offTexture, x, y, width, height,
                                   renderMethod, scale));
}

QVGUISlider* QVGUI::SliderCreate(const std::string& elementName, const std::string& lineTexture,
                                 const std::string& buttonTexture, long x, long y, long width,
                                 long height, long buttonWidth, long buttonHeight,
                                 long renderMethod, long scale) {
    return Adopt(new QVGUISlider(elementName, lineTexture, buttonTexture, x, y, width, height,
                                 buttonWidth, buttonHeight, renderMethod, scale));
}

// Reads the selected flag of whichever element has this name, without checking that it is a
// checkbox. A missing window or element counts as 0.
int32_t QVGUI::GetCheckbox(const std::string& elementName) const {
    const QVGUIElement* element = currentWindow ? currentWindow->FindElement(elementName) : nullptr;
    return element && element->selected ? 1 : 0;
}

QVGUIList* QVGUI::ListCreate(const std::string& elementName, const std::string& backgroundTexture,
                             const std::string& trackTexture, const std::string& thumbTexture,
                             const std::string& upTexture, const std::string& upSelectedTexture,
                             const std::string& downTexture, const std::string& downSelectedTexture,
                             long x, long y, long width, long height, long buttonWidth,
                             long buttonHeight, long backgroundMethod, long partMethod,
                             float scale) {
    return Adopt(new QVGUIList(elementName, backgroundTexture, trackTexture, thumbTexture,
                               upTexture, upSelectedTexture, downTexture, downSelectedTexture, x, y,
                               width, height, buttonWidth, buttonHeight, backgroundMethod,
                               partMethod, scale));
}

QVGUICombo* QVGUI::ComboCreate(const std::string& elementName, const std::string& listName,
                               const std::string& backgroundTexture,
                               const std::string& expandTexture,
                               const std::string& expandSelectedTexture, long x, long y, long width,
                               long height, long buttonWidth, long buttonHeight, long method,
                               long expandMethod, float scale) {
    return Adopt(new QVGUICombo(elementName, listName, backgroundTexture, expandTexture,
                                expandSelectedTexture, x, y, width, height, buttonWidth,
                                buttonHeight, method, expandMethod, scale));
}

void QVGUI::TextChange(const std::string& elementName, const std::string& text) {
    QVGUIElement* element = currentWindow ? currentWindow->FindElement(elementName) : nullptr;
    // A null element, or one that is not a text, casts to null. The call then changes no text but
    // still resets lastText.
    lastText = dynamic_cast<QVGUIText*>(element);
    if (lastText) {
        lastText->Change(text);
    }
}

// Delivers at most one click per call. A clicked element without a native handler stays in
// pendingClick.
void QVGUI::DispatchClick() {
    QVGUIElement* element = pendingClick;
    if (element && element->onClickNative) {
        // Cleared before the call, so the handler can record a new click or have the element
        // deleted without this method overwriting or touching the pointer afterwards.
        pendingClick = nullptr;
        element->onClickNative(element, element->userData);
    }
}

// Only compares addresses and never looks inside the element, so it can be called while the
// element is being destroyed. The current window is not affected.
void QVGUI::Forget(const QVGUIElement* element) {
    if (pendingClick == element) {
        pendingClick = nullptr;
    }
    if (lastElement == element) {
        lastElement = nullptr;
    }
    // The pointers have different types; the array converts them to the common base so that one
    // search covers all eight.
    const QVGUIElement* latest[] = {lastBitmap, lastCheckbox, lastText, lastBox,
                                    lastLine,   lastSlider,   lastList, lastCombo};
    if (std::find(std::begin(latest), std::end(latest), element) != std::end(latest)) {
        ForgetLatest(element);
    }
    // Ends a drag of this element, so the mouse does not go on using it.
    if (mouse && mouse->dragElement == element) {
        mouse->dragElement = nullptr;
    }
}

void QVGUI::ForgetLatest(const QVGUIElement* element) {
    // Takes the field by reference and deduces its type, so the same lambda resets members of each
    // element class.
    auto clear = [element](auto*& field) {
        if (field == element) {
            field = nullptr;
        }
    };
    clear(lastBitmap);
    clear(lastCheckbox);
    clear(lastText);
    clear(lastBox);
    clear(lastLine);
    clear(lastSlider);
    clear(lastList);
    clear(lastCombo);
}

} // namespace Quorvane
