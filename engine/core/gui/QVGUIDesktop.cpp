/*
 * Runs one GUI frame, from the mouse update through the visible windows to the pending click, and
 * finds windows by name.
 */
#include "engine/core/gui/QVGUIDesktop.h"

#include "engine/core/QVEngine.h"

#include <algorithm>
#include <cctype>

namespace Quorvane {

void QVGUIDesktop::Paint(float elapsed) {
    // An open console also stops the GUI's clock, so glowing bitmaps hold their phase.
    if (QV.console.isOpen) {
        return;
    }
    QV.profileTimes[6] = 0.0f;
    QV.timer.StartProfiling(6);
    time += elapsed;
    QVGUIMouse* mouse = QV.gui.mouse;
    if (mouse) {
        mouse->Update();
    }
    for (const auto& window : windows) {
        if (window->visible) {
            window->Paint(elapsed);
        }
    }
    // Painted after the windows so that the cursor lies on top.
    if (!QV.config.windowed && mouse && mouse->cursor) {
        mouse->Paint();
    }
    QV.profileTimes[6] = QV.timer.EndProfiling(6);
    // Outside the loop, so a callback that adds a window cannot invalidate the iteration.
    QV.gui.DispatchClick();
}

QVGUIWindow* QVGUIDesktop::FindWindowA(const std::string& windowName) const {
    std::string wanted = windowName;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    QVGUIWindow* found = nullptr;
    for (const auto& window : windows) {
        // Relies on window names being stored in lower case.
        if (window->name == wanted) {
            found = window.get();
        }
    }
    return found;
}

} // namespace Quorvane
