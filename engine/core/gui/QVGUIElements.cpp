/*
 * Implements the elements that draw themselves. A bitmap owns no drawing code: it loads a texture,
 * gets a material, a sprite and an entity built around it, and at painting moves that entity to
 * its screen rectangle. Boxes and lines instead refill a line list at each painting, so changes of
 * position or colour show at once.
 */
#include "engine/core/gui/QVGUIElements.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUIResources.h"
#include "engine/render/QVMaterial.h"

#include <cmath>

namespace Quorvane {
namespace {

// Desktop time units per glow cycle at a glow of 2π.
constexpr double kGlowPeriod = 60.0;

void SetPoint(QVLineList& list, int32_t index, int32_t x, int32_t y) {
    const D3DXVECTOR3 point(static_cast<float>(x), static_cast<float>(y), 0.0f);
    list.SetVertex(index, &point);
}

void SetLineColor(QVLineList& list, const float (&rgb)[3]) {
    list.SetColor(GuiColorByte(rgb[0]), GuiColorByte(rgb[1]), GuiColorByte(rgb[2]));
}

// sin(time / 60 × glow) × 127 + 127 while the bitmap glows, else opaque.
uint8_t GlowAlpha(float glow) {
    // Written as a negation so that a NaN rate also counts as not glowing.
    if (!(glow > 0.0f)) {
        return 255;
    }
    // At a glow of 2π, time 15 gives sin(π/2) and alpha 254, and time 45 gives 0. The result stays
    // within 0 to 254 and fits a byte.
    const double alpha = std::sin(QV.gui.desktop.time / kGlowPeriod * glow) * 127.0 + 127.0;
    // An infinite rate makes the sine NaN, and converting that to an integer would be undefined.
    return std::isfinite(alpha) ? static_cast<uint8_t>(alpha) : 255;
}

} // namespace

QVGUIBitmap::QVGUIBitmap(const std::string& elementName, const std::string& textureName, long atX,
                         long atY, long w, long h, long method, long stretchX, long stretchY) {
    QV.gui.lastBitmap = this;
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    renderMethod = static_cast<int32_t>(method);
    resourceName = textureName;
    scaleX = static_cast<int32_t>(stretchX);
    scaleY = static_cast<int32_t>(stretchY);
    texture = LoadGuiTexture(textureName);
    const QVGUIOverlayParts parts = CreateGuiOverlay(textureName, texture, method, true);
    material = parts.material;
    sprite = parts.sprite;
    entity = parts.entity;
    QV.SetTextureFormat(kGuiTextureFormat);
}

void QVGUIBitmap::SetSelectedTexture(const std::string& textureName) {
    selectedTextureName = textureName;
    // Set before the load, because the format is engine-wide state that other code may have
    // changed since the constructor.
    QV.SetTextureFormat(kGuiTextureFormat);
    selectedTexture = LoadReportedTexture(textureName);
}

// Only records the path; Paint does not use it.
void QVGUIBitmap::SetMovie(const std::string& movieName) {
    QV.fileSystem.GoStartPath();
    moviePath = QV.gui.path + "\\" + movieName;
}

void QVGUIBitmap::Paint(long parentX, long parentY) {
    // Returns before the rectangle is computed, so a bitmap without a texture keeps its last one
    // unless its owner, such as a slider, computes it.
    if (!texture) {
        return;
    }
    ComputeRectangle(parentX, parentY);
    if (material) {
        material->SetAlpha(GlowAlpha(glow));
    }
    ShowGuiOverlay(entity, left, top, right, bottom);
}

QVGUIBox::QVGUIBox(const std::string& elementName, long atX, long atY, long w, long h, long, long) {
    QV.gui.lastBox = this;
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
}

void QVGUIBox::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    SetLineColor(lineList, selected ? selectedColor : unselectedColor);
    SetPoint(lineList, 0, left, top);
    SetPoint(lineList, 1, right, top);
    SetPoint(lineList, 2, right, bottom);
    SetPoint(lineList, 3, left, bottom);
    // The fifth point repeats the first to close the outline.
    SetPoint(lineList, 4, left, top);
    lineList.Render();
}

QVGUILine::QVGUILine(const std::string& elementName, long atX, long atY, long w, long h, long,
                     long) {
    QV.gui.lastLine = this;
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
}

// Runs from the top left to the bottom right corner, so a height of 0 gives a horizontal line and
// a width of 0 a vertical one. Unlike a box, it ignores the selected state.
void QVGUILine::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    SetLineColor(lineList, unselectedColor);
    SetPoint(lineList, 0, left, top);
    SetPoint(lineList, 1, right, bottom);
    lineList.Render();
}

} // namespace Quorvane
