// A GUI window: a named, positioned list of owned elements painted in the
// order they were added, offset by the window's position.
#pragma once

#include "engine/core/gui/QVGUIElements.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

class QVGUIWindow {
public:
    QVGUIWindow() = default;
    QVGUIWindow(const QVGUIWindow&) = delete;
    QVGUIWindow& operator=(const QVGUIWindow&) = delete;
    ~QVGUIWindow() { Close(); }

    void Initialize(const std::string& windowName);
    // Deletes every element.
    void Close();
    void Paint(float elapsed);
    // The window takes ownership of the element.
    void AddElement(QVGUIElement* element);
    // Removes the element from the list and deletes it.
    void RemoveElement(QVGUIElement* element);
    // The last element of that name (compared in lower case), or null.
    QVGUIElement* FindElement(const std::string& elementName) const;
    void Hide() { visible = 0; }
    void Show() { visible = 1; }
    void SetPosition(long newX, long newY);
    void SetTitle(const std::string& text) { title = text; }
    void SetSize(long newWidth, long newHeight);
    // Adds the standard title bar: background, draggable bar, title text and
    // three plain buttons; the window then follows its bar.
    void SetTitleBar(const std::string& text, long a, long b, long c);
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    std::string name;
    float time = 0.0f;
    int32_t x = 0;
    int32_t y = 0;
    int32_t visible = 1;
    int32_t width = 320;
    int32_t height = 240;
    std::string title;
    long titleBarValues[3] = {0, 0, 0};
    // Title-bar parts, elements of this window.
    QVGUIBitmap* backBitmap = nullptr;
    QVGUIBitmap* titleBarBitmap = nullptr;
    QVGUIBitmap* titleBarEndBitmap = nullptr;
    QVGUIBitmap* minimizeButton = nullptr;
    QVGUIBitmap* maximizeButton = nullptr;
    QVGUIBitmap* closeButton = nullptr;
    QVGUIText* titleText = nullptr;
    std::vector<std::unique_ptr<QVGUIElement>> elements;
    int32_t refCount = 0;

private:
    void FollowTitleBar();
    QVGUIBitmap* TitlePart(const std::string& partName, const std::string& texture, long atX,
                           long atY, long w, long h);
};

} // namespace Quorvane
