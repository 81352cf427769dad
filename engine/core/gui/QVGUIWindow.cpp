#include "engine/core/gui/QVGUIWindow.h"

#include "engine/core/QVEngine.h"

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

} // namespace Quorvane
