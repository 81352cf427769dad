// The base of the engine GUI's elements: a design rectangle placed in the
// active viewport (anchored, or stretched from a 640x480 design space), a
// lower-case name, click handlers, hover and drag state, and one painting
// operation.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

class QVGUIElement;
class QVGUIWindow;

using QVGUIClick = void (*)(QVGUIElement* element, void* userData);

// The design space that scaled elements are laid out in.
inline constexpr double kGuiDesignWidth = 640.0;
inline constexpr double kGuiDesignHeight = 480.0;

// The empty marker base of the GUI's elements.
class GUIGroup {};

class QVGUIElement : public GUIGroup {
public:
    // Records the element as the GUI's most recently created one.
    QVGUIElement();
    // Drops the GUI's references to the element.
    virtual ~QVGUIElement();
    QVGUIElement(const QVGUIElement&) = delete;
    QVGUIElement& operator=(const QVGUIElement&) = delete;

    virtual void Paint(long parentX, long parentY);

    void SetName(const std::string& text);
    void SetOnClick(const std::string& script) { onClickScript = script; }
    void SetOnClickNative(QVGUIClick function, void* data) {
        onClickNative = function;
        userData = data;
    }
    void SetSelectable(long on) { selectable = static_cast<int32_t>(on); }
    void SetDragable(long on) { dragable = static_cast<int32_t>(on); }
    void SetWidth(long value) { width = static_cast<int32_t>(value); }
    void SetHeight(long value) { height = static_cast<int32_t>(value); }
    void SetGlow(float rate) { glow = rate; }
    void SetHorizontalAnchor(long anchor) { horizontalAnchor = static_cast<int32_t>(anchor); }
    void SetVerticalAnchor(long anchor) { verticalAnchor = static_cast<int32_t>(anchor); }
    void SetDragRegion(long x1, long y1, long x2, long y2);
    void SetPosition(long newX, long newY);
    // Puts the element at a screen position inside a parent painted at
    // (parentX, parentY): the design position is the offset from the parent.
    void SetScreenPosition(long screenX, long screenY, long parentX, long parentY);
    // The position of the element's window, which its design position is
    // relative to; (0, 0) outside a window.
    int32_t WindowX() const;
    int32_t WindowY() const;
    void SetUnselectedColor(long red, long green, long blue);
    void SetSelectedColor(long red, long green, long blue);
    // The screen rectangle from the design rectangle and the parent's position.
    void ComputeRectangle(long parentX, long parentY);
    bool Contains(int32_t px, int32_t py) const {
        return left <= px && px < right && top <= py && py < bottom;
    }
    bool Clickable() const { return onClickNative || !onClickScript.empty(); }
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    std::string name;
    std::string resourceName;
    std::string onClickScript;
    QVGUIClick onClickNative = nullptr;
    void* userData = nullptr;
    int32_t visible = 1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0; // exclusive
    int32_t width = 0;
    int32_t height = 0;
    int32_t horizontalAnchor = 0; // 0 none, 1 left, 2 centred, 3 right
    int32_t verticalAnchor = 0;
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    int32_t selectable = 0;
    int32_t selected = 0;
    int32_t dragable = 0;
    int32_t moved = 0;
    int32_t dragRegion[4] = {0, 0, 0, 0};
    float glow = 0.0f;
    QVGUIWindow* window = nullptr;
    int32_t itemIndex = 0;
    float unselectedColor[3] = {255.0f, 255.0f, 255.0f};
    float selectedColor[3] = {255.0f, 255.0f, 0.0f};
    int32_t refCount = 0;
};

} // namespace Quorvane
