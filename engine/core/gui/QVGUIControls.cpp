/*
 * Links a checkbox and a slider to engine variables by name. The name is looked up again at each
 * use, so a change made elsewhere shows at the next painting. The checkbox only reads its
 * variable. The slider also writes it: a moved button is turned into a value, stored as text, and
 * then read back to place the button, so the variable and not the button holds the state.
 */
#include "engine/core/gui/QVGUIControls.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUIResources.h"
#include "engine/render/QVMaterial.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The variable's value as a number: an integer, a float, 0 for a text.
float NumericValue(const QVEngineVariable& variable) {
    switch (variable.GetType()) {
    case QV_VARIABLE_INTEGER:
        return static_cast<float>(variable.GetInteger());
    case QV_VARIABLE_FLOAT:
        return variable.GetFloat();
    default:
        return 0.0f;
    }
}

// An empty name, an unknown variable and a text variable all count as not set.
bool IsSet(const std::string& name) {
    const QVEngineVariable* variable = name.empty() ? nullptr : QV.vars.Find(name);
    if (!variable) {
        return false;
    }
    if (variable->GetType() == QV_VARIABLE_INTEGER) {
        return variable->GetInteger() != 0;
    }
    if (variable->GetType() == QV_VARIABLE_FLOAT) {
        // The fraction is cut off before the test, so 0.5 counts as not set and 1.5 as set.
        return static_cast<int32_t>(variable->GetFloat()) != 0;
    }
    return false;
}

// A part that is in a window is owned by it and must leave through RemoveElement; deleting it
// directly would leave the window with a dangling pointer.
void RemovePart(QVGUIBitmap* part) {
    if (part->window) {
        part->window->RemoveElement(part);
    } else {
        delete part;
    }
}

} // namespace

QVGUICheckbox::QVGUICheckbox(const std::string& elementName, const std::string& tickedTexture,
                             const std::string& offName, long atX, long atY, long w, long h,
                             long method, long scale)
    : renderMethod(static_cast<int32_t>(method)), offTextureName(offName) {
    QV.gui.lastCheckbox = this;
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    scaleX = scaleY = static_cast<int32_t>(scale);
    SetSelectable(1);
    resourceName = tickedTexture;
    texture = LoadGuiTexture(tickedTexture);
    const QVGUIOverlayParts parts = CreateGuiOverlay(tickedTexture, texture, method, false);
    material = parts.material;
    sprite = parts.sprite;
    entity = parts.entity;
    QV.SetTextureFormat(kGuiTextureFormat);
    offTexture = LoadReportedTexture(offName);
    QV.gui.JoinCurrentWindow(this);
}

void QVGUICheckbox::Paint(long parentX, long parentY) {
    // Without the ticked texture nothing is shown, not even the off texture, and the selected flag
    // keeps its last value.
    if (!texture) {
        return;
    }
    ComputeRectangle(parentX, parentY);
    // This flag is a copy made at painting time, so a reader sees the variable as it was when the
    // checkbox was last painted.
    selected = IsSet(variable) ? 1 : 0;
    if (material) {
        material->SetTexture(0, selected ? texture : offTexture);
    }
    ShowGuiOverlay(entity, left, top, right, bottom);
}

QVGUISlider::QVGUISlider(const std::string& elementName, const std::string& lineTexture,
                         const std::string& buttonTexture, long atX, long atY, long w, long h,
                         long buttonWidth, long buttonHeight, long method, long scale)
    : lineTextureName(lineTexture), buttonTextureName(buttonTexture),
      renderMethod(static_cast<int32_t>(method)) {
    QV.gui.lastSlider = this;
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    scaleX = scaleY = static_cast<int32_t>(scale);
    lineBitmap = new QVGUIBitmap(name + "line", lineTexture, atX, atY, w, h, method, scale, scale);
    buttonBitmap = new QVGUIBitmap(name + "button", buttonTexture, atX, atY, buttonWidth,
                                   buttonHeight, 10, scale, scale);
    buttonBitmap->SetDragable(1);
    // Only x can vary: for a line at x 100 that is 200 wide and a button 20 wide, the region runs
    // from 100 to 280, which keeps the button's right edge on the line.
    buttonBitmap->SetDragRegion(atX, atY, atX + w - buttonWidth, atY);
    for (QVGUIElement* element :
         {static_cast<QVGUIElement*>(this), static_cast<QVGUIElement*>(lineBitmap),
          static_cast<QVGUIElement*>(buttonBitmap)}) {
        QV.gui.JoinCurrentWindow(element);
    }
}

QVGUISlider::~QVGUISlider() {
    RemovePart(lineBitmap);
    RemovePart(buttonBitmap);
}

void QVGUISlider::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    // ComputeValue and ComputeButtonPosition read the parts' screen rectangles, so these are
    // brought up to date first.
    lineBitmap->ComputeRectangle(parentX, parentY);
    buttonBitmap->ComputeRectangle(parentX, parentY);
    // A move has to be stored before the button is placed below; otherwise the old value would put
    // the button back and the drag would be lost.
    if (buttonBitmap->moved) {
        buttonBitmap->moved = 0;
        ComputeValue();
    }
    ComputeButtonPosition();
}

// A reversed range works too: with minimum 10 and maximum 0, the value 2.5 gives -7.5 / -10 =
// 0.75.
float QVGUISlider::Fraction(float value) const {
    const float range = maximum - minimum;
    return range != 0.0f ? std::clamp((value - minimum) / range, 0.0f, 1.0f) : 0.0f;
}

// Without the variable nothing is stored or created, and ComputeButtonPosition then places the
// button by fallbackValue.
void QVGUISlider::ComputeValue() {
    if (!QV.vars.Find(variable)) {
        return;
    }
    const int32_t from = vertical ? lineBitmap->top : lineBitmap->left;
    const int32_t to = vertical ? lineBitmap->bottom : lineBitmap->right;
    const int32_t at = vertical ? buttonBitmap->top : buttonBitmap->left;
    // A line from 100 to 300 with the button at 150 gives 50 / 200 = 0.25, which in a range of 0
    // to 10 is stored as 2.500000. A line of no length gives the minimum instead of dividing by
    // zero.
    const float f =
        to != from
            ? std::clamp(static_cast<float>(at - from) / static_cast<float>(to - from), 0.0f, 1.0f)
            : 0.0f;
    char text[128];
    QV.string.Format(text, sizeof text, "%f",
                     static_cast<double>(minimum + (maximum - minimum) * f));
    QV.vars.Set(variable, text);
}

void QVGUISlider::ComputeButtonPosition() {
    const QVEngineVariable* found = QV.vars.Find(variable);
    const float f = Fraction(found ? NumericValue(*found) : fallbackValue);
    float bx = static_cast<float>(lineBitmap->left);
    float by = static_cast<float>(lineBitmap->top);
    if (vertical) {
        by += static_cast<float>(lineBitmap->bottom - lineBitmap->top) * f;
    } else {
        bx += static_cast<float>(lineBitmap->right - lineBitmap->left) * f;
    }
    // The line's rectangle is on the screen; the button is placed relative to
    // its window.
    bx -= static_cast<float>(buttonBitmap->WindowX());
    by -= static_cast<float>(buttonBitmap->WindowY());
    // ComputeRectangle will stretch the button's position again, so the stretch is undone here: an
    // offset of 640 in a viewport 1280 wide becomes 320. scaleX stands for both axes, as the
    // constructor sets the two alike.
    if (scaleX && QV.activeViewport) {
        bx = bx / QV.activeViewport->width * static_cast<float>(kGuiDesignWidth);
        by = by / QV.activeViewport->height * static_cast<float>(kGuiDesignHeight);
    }
    buttonBitmap->SetPosition(static_cast<long>(bx), static_cast<long>(by));
}

void QVGUISlider::SetVariable(const std::string& variableName) {
    variable = variableName;
    QVGUIWindow* current = QV.gui.currentWindow;
    // Places the line without waiting for a painting. The slider's own window should be the
    // current one here, because the button's offset is taken from the window it joined.
    lineBitmap->ComputeRectangle(current ? current->x : 0, current ? current->y : 0);
    ComputeButtonPosition();
}

void QVGUISlider::SetVertical() {
    vertical = 1;
    // Now only y can vary, from the line's top to height minus the button's height below it. The
    // line's left and top are read as they stand at this call: the design position until
    // ComputeRectangle has replaced it with screen values.
    buttonBitmap->SetDragRegion(lineBitmap->left, lineBitmap->top, lineBitmap->left,
                                height + lineBitmap->top - buttonBitmap->height);
}

} // namespace Quorvane
