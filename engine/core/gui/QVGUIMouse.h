// The GUI mouse: the cursor bitmap following the mouse device, hovering and
// clicks on the current window's selectable elements, and dragging of
// dragable elements inside their drag regions.
#pragma once

#include "engine/core/gui/QVGUIElements.h"

#include <memory>

namespace Quorvane {

class QVGUIMouse {
public:
    // Loads "cursor.tga" from the GUI folder.
    QVGUIMouse();
    void Update();
    void FindSelectedElements();
    void Paint();

    std::unique_ptr<QVGUIBitmap> cursor;
    int32_t previousButton = 0;
    QVGUIElement* dragElement = nullptr;
    int32_t dragOffset[2] = {0, 0};

private:
    void StartDrag(QVGUIElement* element, int32_t cx, int32_t cy);
    void HoverAndClick(QVGUIElement* element, int32_t cx, int32_t cy, bool down);
    void Drag(int32_t cx, int32_t cy, bool down);
};

} // namespace Quorvane
