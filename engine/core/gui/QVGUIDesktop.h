// The GUI desktop: the owned windows, painted in order once per frame.
#pragma once

#include "engine/core/gui/QVGUIWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVGUIDesktop {
public:
    void Close() { windows.clear(); }
    void Paint(float elapsed);
    void AddWindow(QVGUIWindow* window) { windows.emplace_back(window); }
    // Windows leave the desktop only when it closes.
    void RemoveWindow(QVGUIWindow*) {}
    void Initialize() {}
    // The last window of that name (compared in lower case), or null.
    QVGUIWindow* FindWindowA(const std::string& windowName) const;
    void RenderWorld(int32_t on) { renderWorld = on; }
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    float time = 0.0f;
    int32_t renderWorld = 0;
    std::vector<std::unique_ptr<QVGUIWindow>> windows;
    int32_t refCount = 0;
};

} // namespace Quorvane
