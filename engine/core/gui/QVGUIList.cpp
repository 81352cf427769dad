/*
 * Runs a scrolling text list whose background, bar, buttons and rows are separate elements of a
 * window. Painting places the bar, then either reads topIndex from a dragged thumb or moves the
 * thumb to match topIndex, and replaces the rows when the count that fits or the first item has
 * changed. Clicks on buttons and rows alter only indices, which the next paint turns into new
 * rows. The steps of Paint depend on their order, since later ones read rectangles that earlier
 * ones set.
 */
#include "engine/core/gui/QVGUIList.h"

#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVGUIResources.h"
#include "engine/render/QVFont.h"

#include <algorithm>

namespace Quorvane {
namespace {

// The characters whose glyphs decide the row height.
constexpr int32_t kRowGlyphFirst = 32;
constexpr int32_t kRowGlyphLast = 89;

QVGUIBitmap* Part(const std::string& name, const std::string& texture, long x, long y, long w,
                  long h, long method, long scale) {
    return new QVGUIBitmap(name, texture, x, y, w, h, method, scale, scale);
}

// The window owns the element and deletes it on removal, so the caller's pointer is dead
// afterwards. A null element or one without a window is left alone.
void RemovePart(QVGUIElement* part) {
    if (part && part->window) {
        part->window->RemoveElement(part);
    }
}

} // namespace

QVGUIList::QVGUIList(const std::string& elementName, const std::string& backgroundTexture,
                     const std::string& trackTexture, const std::string& thumbTexture,
                     const std::string& upTexture, const std::string& upSelectedTexture,
                     const std::string& downTexture, const std::string& downSelectedTexture,
                     long atX, long atY, long w, long h, long buttonWidth, long buttonHeight,
                     long backgroundMethod, long partMethod, float scale)
    : backgroundTextureName(backgroundTexture), sliderBackgroundTextureName(trackTexture),
      sliderTextureName(thumbTexture),
      backgroundRenderMethod(static_cast<int32_t>(backgroundMethod)),
      partRenderMethod(static_cast<int32_t>(partMethod)) {
    SetName(elementName);
    SetPosition(atX, atY);
    SetWidth(w);
    SetHeight(h);
    scaleX = scaleY = static_cast<int32_t>(scale);
    const long barX = atX + w - buttonWidth;
    background = Part(name + "background", backgroundTexture, atX, atY, w, h, backgroundMethod,
                      static_cast<long>(scale));
    sliderBackground = Part(name + "sliderbackground", trackTexture, barX, atY, buttonWidth, h,
                            backgroundMethod, 0);
    sliderThumb =
        Part(name + "slider", thumbTexture, barX, atY, buttonWidth, buttonHeight, partMethod, 0);
    sliderThumb->SetDragable(1);
    scrollUpButton =
        Part(name + "scrollup", upTexture, barX, atY, buttonWidth, buttonHeight, partMethod, 0);
    scrollUpButton->SetSelectedTexture(upSelectedTexture);
    scrollUpButton->SetSelectable(1);
    scrollUpButton->SetOnClickNative(ScrollUp, this);
    scrollDownButton = Part(name + "scrolldown", downTexture, barX, atY + h - buttonHeight,
                            buttonWidth, buttonHeight, partMethod, 0);
    scrollDownButton->SetSelectedTexture(downSelectedTexture);
    scrollDownButton->SetSelectable(1);
    scrollDownButton->SetOnClickNative(ScrollDown, this);
    background->ComputeRectangle(0, 0);
    LayOutScrollBar(0, 0);
    SetThumbRegion();
    sliderThumb->SetPosition(sliderBackground->x, sliderBackground->y);
    QV.gui.lastList = this;
    QV.gui.lastElement = this;
    // The list joins first: a window paints in adding order, so the parts are placed before they
    // draw, and Close deletes in that order, so the list's destructor still finds its parts alive.
    for (QVGUIElement* element : std::initializer_list<QVGUIElement*>{
             this, background, sliderBackground, sliderThumb, scrollUpButton, scrollDownButton}) {
        QV.gui.JoinCurrentWindow(element);
    }
}

// The parts that joined no window are deleted here; the others by their window.
QVGUIList::~QVGUIList() {
    ClearTextList();
    for (QVGUIBitmap* part :
         {background, sliderBackground, sliderThumb, scrollUpButton, scrollDownButton}) {
        // While the window closes, its element list is already empty: RemoveElement then finds
        // nothing to delete, and Close deletes the part itself after the list.
        if (part->window) {
            RemovePart(part);
        } else {
            delete part;
        }
    }
}

void QVGUIList::SetFont(const std::string& name, float scale) {
    fontName = name;
    fontScale = scale;
    font = FindOrLoadFont(name);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetScale(fontScale);
    QV.fontEngine.SetSpacing(1);
}

// Only grows: the tallest glyph of the row characters at the font's scale.
void QVGUIList::MeasureRowHeight() {
    // Without a font the height stays as it was, at first 0, and Paint then fits no rows.
    for (int32_t code = kRowGlyphFirst; font && code <= kRowGlyphLast; ++code) {
        const auto c = static_cast<uint8_t>(code);
        if (font->InRange(c)) {
            rowHeight = std::max(
                rowHeight, TruncatePixels(static_cast<float>(font->GlyphHeight(c)) * fontScale));
        }
    }
}

void QVGUIList::SetChosenColor(long red, long green, long blue) {
    chosenColor[0] = static_cast<float>(red);
    chosenColor[1] = static_cast<float>(green);
    chosenColor[2] = static_cast<float>(blue);
}

void QVGUIList::SetDropShadowColor(long red, long green, long blue) {
    shadowColor[0] = static_cast<float>(red);
    shadowColor[1] = static_cast<float>(green);
    shadowColor[2] = static_cast<float>(blue);
    shadowOn = 1;
}

void QVGUIList::SetShown(int32_t shown) {
    visible = shown;
    for (QVGUIElement* part :
         {background, sliderBackground, sliderThumb, scrollUpButton, scrollDownButton}) {
        part->visible = shown;
    }
    for (QVGUIText* row : rows) {
        row->visible = shown;
    }
}

// The track between the buttons along the background's right edge. The
// background's rectangle is on the screen; the parts are placed relative to
// the window the list is painted in.
void QVGUIList::LayOutScrollBar(long parentX, long parentY) {
    // With a background from y 0 to 200, right edge 300 and 16 by 16 buttons, the track starts at
    // 284, 16 and is 200 - 32 = 168 high.
    const int32_t buttonW = scrollUpButton->width, buttonH = scrollUpButton->height;
    const int32_t barX = background->right - buttonW;
    sliderBackground->SetScreenPosition(barX, background->top + buttonH, parentX, parentY);
    sliderBackground->width = buttonW;
    sliderBackground->height = background->bottom - 2 * buttonH - background->top;
    scrollUpButton->x = static_cast<int32_t>(barX - parentX);
    scrollUpButton->y = static_cast<int32_t>(background->top - parentY);
    scrollDownButton->x = static_cast<int32_t>(barX - parentX);
    scrollDownButton->y =
        static_cast<int32_t>(background->bottom - scrollDownButton->height - parentY);
}

// The mouse drags in screen pixels: the thumb moves along the track's rectangle.
void QVGUIList::SetThumbRegion() {
    // Both x limits are the same, so the thumb moves only up and down. A track at y 16, 168 high,
    // with a thumb 42 high lets the thumb's top go from 16 to 142.
    const int32_t trackX = sliderBackground->left, trackY = sliderBackground->top;
    sliderThumb->SetDragRegion(trackX, trackY, trackX,
                               sliderBackground->height + trackY - sliderThumb->height);
}

void QVGUIList::Paint(long parentX, long parentY) {
    ComputeRectangle(parentX, parentY);
    background->ComputeRectangle(parentX, parentY);
    LayOutScrollBar(parentX, parentY);
    sliderBackground->ComputeRectangle(parentX, parentY);
    // Must follow the layout, which measures from the full right edge.
    background->right -= scrollUpButton->width;
    QV.fontEngine.SetFont(font);
    MeasureRowHeight();
    // The division drops the remainder: 200 pixels with a row height of 18 give 11. A height of 0
    // gives no rows instead of a division by zero.
    const int32_t fit = rowHeight > 0 ? (background->bottom - background->top) / rowHeight : 0;
    // QVGUIMouse raises moved during a drag and on release. The thumb then decides topIndex;
    // placing it from topIndex as well would pull it away from the mouse.
    if (sliderThumb->moved) {
        sliderThumb->moved = 0;
        ComputeValue();
    } else {
        SetThumbRegion();
        ComputeButtonPosition();
    }
    if (fit == visibleRows && builtTopIndex == topIndex) {
        return;
    }
    visibleRows = fit;
    ClearTextList();
    BuildTextList();
}

void QVGUIList::BuildTextList() {
    builtTopIndex = topIndex;
    long rowY = background->top + 2;
    for (int32_t index = topIndex;
         index < ItemCount() && static_cast<int32_t>(rows.size()) < visibleRows; ++index) {
        const std::string rowName = "Line" + std::to_string(rows.size());
        // The text joins the current window in its constructor. Its position is relative to the
        // window, so the window's origin is taken off the screen position.
        auto* row = new QVGUIText(rowName, items[static_cast<size_t>(index)], fontName,
                                  background->left + 2 - WindowX(), rowY - WindowY(), fontScale);
        // No window took the row, so nothing else would delete it.
        if (!row->window) {
            delete row;
            break;
        }
        row->SetSelectable(1);
        // The position was worked out in screen pixels and must not be scaled again.
        row->scaleX = row->scaleY = 0;
        std::copy(std::begin(selectedColor), std::end(selectedColor), row->selectedColor);
        const float* colour = index == chosenIndex ? chosenColor : unselectedColor;
        for (int c = 0; c < 3; ++c) {
            row->unselectedColor[c] = static_cast<float>(static_cast<int32_t>(colour[c]));
        }
        row->SetOnClickNative(Select, this);
        row->itemIndex = index;
        rows.push_back(row);
        rowY += rowHeight + 2;
    }
    // The thumb's height is the share of items in view: 10 rows of 40 items on a track 168 high
    // make it 42. With no items it fills the track.
    const double share = ItemCount() ? static_cast<double>(rows.size()) / ItemCount() : 1.0;
    sliderThumb->height = static_cast<int32_t>(sliderBackground->height * share);
    SetThumbRegion();
    // A waiting click may be meant for a row that is gone, so it is dropped, whichever element it
    // names.
    QV.gui.pendingClick = nullptr;
}

void QVGUIList::ClearTextList() {
    for (QVGUIText* row : rows) {
        RemovePart(row);
    }
    rows.clear();
}

// A topIndex of 10 in 40 items is a quarter, so on a track from 16 to 184 the thumb's top goes to
// 16 + 42 = 58.
void QVGUIList::ComputeButtonPosition() {
    const double f =
        std::clamp(ItemCount() ? static_cast<double>(topIndex) / ItemCount() : 0.0, 0.0, 1.0);
    const auto thumbY = static_cast<long>(sliderBackground->top +
                                          (sliderBackground->bottom - sliderBackground->top) * f);
    sliderThumb->SetScreenPosition(sliderBackground->left, thumbY, WindowX(), WindowY());
}

// The reverse of ComputeButtonPosition: a thumb top of 58 on a track from 16 to 184 gives 42 / 168
// = 0.25, so item 10 of 40. The last item is the limit, and an empty list gives 0, not -1.
void QVGUIList::ComputeValue() {
    const int32_t span = sliderBackground->bottom - sliderBackground->top;
    const double f = std::clamp(
        span ? static_cast<double>(sliderThumb->top - sliderBackground->top) / span : 0.0, 0.0,
        1.0);
    topIndex = std::max(0, std::min(static_cast<int32_t>(ItemCount() * f), ItemCount() - 1));
}

void QVGUIList::ScrollUp(QVGUIElement*, void* list) {
    auto* self = static_cast<QVGUIList*>(list);
    if (self->topIndex > 0) {
        --self->topIndex;
    }
}

void QVGUIList::ScrollDown(QVGUIElement*, void* list) {
    auto* self = static_cast<QVGUIList*>(list);
    // With 20 items and 8 visible rows the top stops at 12, which puts the last item in the last
    // row.
    if (self->topIndex < self->ItemCount() - self->visibleRows) {
        ++self->topIndex;
    }
}

void QVGUIList::Select(QVGUIElement* row, void* list) {
    auto* self = static_cast<QVGUIList*>(list);
    self->chosenIndex = row->itemIndex;
    // The next paint rebuilds the rows in their new colours. Rebuilding here would delete the row
    // whose click is being handled.
    self->visibleRows = -1;
}

} // namespace Quorvane
