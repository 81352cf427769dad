#include "engine/core/gui/QVGUIWindow.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUICombo.h"

#include <algorithm>
#include <cctype>

namespace Quorvane {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void QVGUIWindow::Initialize(const std::string& windowName) {
    name = Lower(windowName);
}

void QVGUIWindow::Paint(float elapsed) {
    if (backBitmap) {
        FollowTitleBar();
    }
    time += elapsed;
    // Indexed: a painted element may add elements to this window.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->visible) {
            elements[i]->Paint(x, y);
        }
    }
}

void QVGUIWindow::AddElement(QVGUIElement* element) {
    const bool held = std::any_of(elements.begin(), elements.end(),
                                  [element](const auto& e) { return e.get() == element; });
    if (held) {
        return; // owned once
    }
    element->window = this;
    elements.emplace_back(element);
}

// The elements leave the list before any is deleted: a composite element's
// clean-up removes its parts from this window while the list is consistent.
void QVGUIWindow::Close() {
    std::vector<std::unique_ptr<QVGUIElement>> doomed = std::move(elements);
    elements.clear();
    for (const auto& element : doomed) {
        QV.gui.Forget(element.get());
    }
    // In adding order: a composite goes before the parts it made after itself.
    for (auto& element : doomed) {
        element.reset();
    }
}

void QVGUIWindow::RemoveElement(QVGUIElement* element) {
    QV.gui.Forget(element);
    std::unique_ptr<QVGUIElement> doomed;
    for (auto& held : elements) {
        if (held.get() == element) {
            doomed = std::move(held);
        }
    }
    std::erase(elements, nullptr);
    for (const auto& held : elements) {
        if (auto* combo = dynamic_cast<QVGUICombo*>(held.get()); combo && combo->list == element) {
            combo->ForgetList();
        }
    }
}

QVGUIElement* QVGUIWindow::FindElement(const std::string& elementName) const {
    const std::string wanted = Lower(elementName);
    QVGUIElement* found = nullptr;
    for (const auto& element : elements) {
        if (element->name == wanted) {
            found = element.get();
        }
    }
    return found;
}

void QVGUIWindow::SetPosition(long newX, long newY) {
    x = static_cast<int32_t>(newX);
    y = static_cast<int32_t>(newY);
}

void QVGUIWindow::SetSize(long newWidth, long newHeight) {
    width = static_cast<int32_t>(newWidth);
    height = static_cast<int32_t>(newHeight);
}

// The bar is dragged in screen pixels; the window takes its position from it.
void QVGUIWindow::FollowTitleBar() {
    x = titleBarBitmap->left;
    y = titleBarBitmap->top;
    titleBarBitmap->x = 0;
    titleBarBitmap->y = 0;
    const auto screenW = QV.activeViewport ? static_cast<long>(QV.activeViewport->width) : 0L;
    const auto screenH = QV.activeViewport ? static_cast<long>(QV.activeViewport->height) : 0L;
    titleBarBitmap->SetDragRegion(0, 0, screenW - width, screenH - 32);
}

QVGUIBitmap* QVGUIWindow::TitlePart(const std::string& partName, const std::string& texture,
                                    long atX, long atY, long w, long h) {
    auto* part = new QVGUIBitmap(partName, texture, atX, atY, w, h, 8, 0, 0);
    AddElement(part);
    return part;
}

void QVGUIWindow::SetTitleBar(const std::string& text, long a, long b, long c) {
    title = text;
    titleBarValues[0] = a;
    titleBarValues[1] = b;
    titleBarValues[2] = c;
    // The bar starts where the window is; painting then makes the bar's place
    // the window's, and every other part is an offset from the window.
    const long W = width, H = height;
    backBitmap = TitlePart(text + "back", "Common\\WindowBackground.jpg", 0, 32, W, H);
    titleBarBitmap = TitlePart(text + "bar", "Common\\WindowTitleBar.jpg", x, y, W - 83, 32);
    titleBarEndBitmap = TitlePart(text + "bar2", "Common\\WindowTitleBar.jpg", W - 83, 0, 83, 32);
    titleText = new QVGUIText(text + "title", text, "prototype.pft", 0, 2, 0.4f);
    titleText->scaleX = titleText->scaleY = 0;
    if (!titleText->window) {
        AddElement(titleText); // owned by one window only
    }
    minimizeButton = TitlePart("Minimize", "Common\\WindowMinimize.jpg", W - 83, 3, 26, 26);
    maximizeButton = TitlePart("Maximize", "Common\\WindowMaximize.jpg", W - 56, 3, 26, 26);
    closeButton = TitlePart("Close", "Common\\WindowClose.jpg", W - 29, 3, 26, 26);
    titleBarBitmap->SetDragable(1);
    const auto screenW = QV.activeViewport ? static_cast<long>(QV.activeViewport->width) : 0L;
    const auto screenH = QV.activeViewport ? static_cast<long>(QV.activeViewport->height) : 0L;
    titleBarBitmap->SetDragRegion(0, 0, screenW - W, screenH - 32);
}

} // namespace Quorvane
