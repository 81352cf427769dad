/*
 * Turns the mouse device's state into hover flags, clicks and drags for the current window's
 * elements. Update moves the cursor and then checks the elements; a click is only noted in
 * QV.gui.pendingClick, and a drag only moves the element and raises its moved flag, so that other
 * code can react later. previousButton and dragElement carry the state from one update to the
 * next.
 */
#include "engine/core/gui/QVGUIMouse.h"

#include "engine/core/QVEngine.h"

#include <algorithm>

namespace Quorvane {

QVGUIMouse::QVGUIMouse()
    : cursor(std::make_unique<QVGUIBitmap>("mousecursor", "cursor.tga", 0, 0, 32, 32, 10, 0, 0)) {}

// The position comes from the mouse device in both modes: the platform layer
// reports no client-area conversion of the system cursor.
void QVGUIMouse::Update() {
    const MouseRecord* state = QV.input.mouseState;
    if (!cursor || !state) {
        return;
    }
    cursor->SetPosition(state->x, state->y);
    FindSelectedElements();
}

void QVGUIMouse::Paint() {
    if (cursor) {
        cursor->Paint(0, 0);
    }
}

// The offset keeps the grabbed point under the cursor: grabbed at x 110, an element at 100 keeps
// offset 10, so a cursor at 150 puts it at 140.
void QVGUIMouse::StartDrag(QVGUIElement* element, int32_t cx, int32_t cy) {
    dragElement = element;
    dragOffset[0] = cx - element->left;
    dragOffset[1] = cy - element->top;
}

void QVGUIMouse::HoverAndClick(QVGUIElement* element, int32_t cx, int32_t cy, bool down) {
    element->selected = element->Contains(cx, cy) ? 1 : 0;
    // A click is the release of the button over the element. Where elements overlap, the last one
    // in the window's order wins, because it overwrites the earlier one.
    if (!down && previousButton && element->selected && element->Clickable()) {
        QV.gui.pendingClick = element;
    }
}

void QVGUIMouse::FindSelectedElements() {
    QVGUIWindow* window = QV.gui.currentWindow;
    if (!window || !QV.input.mouseState) {
        return;
    }
    const int32_t cx = cursor->left, cy = cursor->top;
    const bool down = QV.input.mouseState->buttons[0] != 0;
    for (size_t i = 0; i < window->elements.size(); ++i) {
        QVGUIElement* element = window->elements[i].get();
        if (!element->visible) {
            continue;
        }
        if (element->dragable && !dragElement && down && element->Contains(cx, cy)) {
            StartDrag(element, cx, cy);
        }
        if (element->selectable) {
            HoverAndClick(element, cx, cy, down);
        }
    }
    // Stored after the loop, so that all elements are compared with the button state of the
    // previous pass.
    previousButton = down ? 1 : 0;
    if (dragElement) {
        Drag(cx, cy, down);
    }
}

void QVGUIMouse::Drag(int32_t cx, int32_t cy, bool down) {
    QVGUIElement* element = dragElement;
    // Set on release too, so the owner reads the final position once more.
    element->moved = 1;
    if (!down) {
        dragElement = nullptr;
        return;
    }
    const double screenW = QV.activeViewport ? QV.activeViewport->width : 0.0;
    const double screenH = QV.activeViewport ? QV.activeViewport->height : 0.0;
    // A scaled element keeps its region in design units: on a screen twice the design width, a
    // limit of 100 becomes 200 pixels.
    const double sx = element->scaleX ? screenW / kGuiDesignWidth : 1.0;
    const double sy = element->scaleY ? screenH / kGuiDesignHeight : 1.0;
    const auto x1 = static_cast<int32_t>(element->dragRegion[0] * sx);
    const auto x2 = static_cast<int32_t>(element->dragRegion[2] * sx);
    const auto y1 = static_cast<int32_t>(element->dragRegion[1] * sy);
    const auto y2 = static_cast<int32_t>(element->dragRegion[3] * sy);
    // The region and the cursor are on the screen; the design position is
    // the offset from the element's window.
    const int32_t px = std::max(x1, std::min(x2, cx - dragOffset[0]));
    // If the region is smaller than nothing, with y2 below y1 in value, the outer max makes y1
    // win.
    const int32_t py = std::max(y1, std::min(y2, cy - dragOffset[1]));
    int32_t nx = px - element->WindowX();
    int32_t ny = py - element->WindowY();
    if (element->scaleX && screenW > 0.0) {
        nx = static_cast<int32_t>(nx / screenW * kGuiDesignWidth);
    }
    if (element->scaleY && screenH > 0.0) {
        ny = static_cast<int32_t>(ny / screenH * kGuiDesignHeight);
    }
    element->SetPosition(nx, ny);
    // The screen position is stored as well, because QVGUIList and the window's title bar read it
    // directly.
    element->left = px;
    element->top = py;
}

} // namespace Quorvane
