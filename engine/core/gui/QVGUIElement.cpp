/*
 * Holds the naming, registration and geometry that the GUI's elements share. An element keeps a
 * design rectangle (x, y, width, height), and ComputeRectangle turns it into the screen rectangle
 * that painting and Contains use. That result goes stale when the position, the size or the
 * viewport changes, so it is computed again at painting.
 */
#include "engine/core/gui/QVGUIElement.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUIWindow.h"

#include <algorithm>
#include <cctype>

namespace Quorvane {
namespace {

// The anchored offset of a span of `size` inside `extent`.
double Anchor(int32_t anchor, double offset, double size, double extent) {
    switch (anchor) {
    case 1:
        return 0.0;
    case 2:
        // A span of 100 in an extent of 640 starts at 320 - 50 = 270; the element's own offset is
        // ignored.
        return extent * 0.5 - size * 0.5;
    case 3:
        return extent - size;
    default:
        return offset;
    }
}

} // namespace

QVGUIElement::QVGUIElement() {
    QV.gui.lastElement = this;
}

// The derived parts are already destroyed at this point, so Forget can use the pointer only to
// compare it or as a plain QVGUIElement.
QVGUIElement::~QVGUIElement() {
    QV.gui.Forget(this);
}

void QVGUIElement::Paint(long, long) {}

void QVGUIElement::SetName(const std::string& text) {
    name = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

void QVGUIElement::SetDragRegion(long x1, long y1, long x2, long y2) {
    dragRegion[0] = static_cast<int32_t>(x1);
    dragRegion[1] = static_cast<int32_t>(y1);
    dragRegion[2] = static_cast<int32_t>(x2);
    dragRegion[3] = static_cast<int32_t>(y2);
}

// Until the next ComputeRectangle, left and top hold the design position, while right and bottom
// keep their old values.
void QVGUIElement::SetPosition(long newX, long newY) {
    x = static_cast<int32_t>(newX);
    y = static_cast<int32_t>(newY);
    left = x;
    top = y;
}

void QVGUIElement::SetScreenPosition(long screenX, long screenY, long parentX, long parentY) {
    x = static_cast<int32_t>(screenX - parentX);
    y = static_cast<int32_t>(screenY - parentY);
    left = static_cast<int32_t>(screenX);
    top = static_cast<int32_t>(screenY);
}

int32_t QVGUIElement::WindowX() const {
    return window ? window->x : 0;
}

int32_t QVGUIElement::WindowY() const {
    return window ? window->y : 0;
}

void QVGUIElement::SetUnselectedColor(long red, long green, long blue) {
    unselectedColor[0] = static_cast<float>(red);
    unselectedColor[1] = static_cast<float>(green);
    unselectedColor[2] = static_cast<float>(blue);
}

void QVGUIElement::SetSelectedColor(long red, long green, long blue) {
    selectedColor[0] = static_cast<float>(red);
    selectedColor[1] = static_cast<float>(green);
    selectedColor[2] = static_cast<float>(blue);
}

// With a viewport 1280 wide, scaleX set and the parent at 10, x 100 and width 50 become 200 and
// 100, so left is 210 and right is 310. Without a viewport the scaled sizes and offsets are 0.
void QVGUIElement::ComputeRectangle(long parentX, long parentY) {
    const double screenW = QV.activeViewport ? QV.activeViewport->width : 0.0;
    const double screenH = QV.activeViewport ? QV.activeViewport->height : 0.0;
    const double w = scaleX ? width / kGuiDesignWidth * screenW : width;
    const double h = scaleY ? height / kGuiDesignHeight * screenH : height;
    const double l = scaleX ? x / kGuiDesignWidth * screenW : x;
    const double t = scaleY ? y / kGuiDesignHeight * screenH : y;
    // Position and size are truncated separately, so the pixel width does not change with the
    // position's fraction.
    const auto wi = static_cast<long>(w), hi = static_cast<long>(h);
    // Anchors work against the whole viewport, not the parent window, and the parent's position is
    // still added afterwards.
    const auto li = static_cast<long>(Anchor(horizontalAnchor, l, w, screenW));
    const auto ti = static_cast<long>(Anchor(verticalAnchor, t, h, screenH));
    left = static_cast<int32_t>(parentX + li);
    right = static_cast<int32_t>(parentX + li + wi);
    top = static_cast<int32_t>(parentY + ti);
    bottom = static_cast<int32_t>(parentY + ti + hi);
}

} // namespace Quorvane
