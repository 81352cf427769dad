// A scrolling list of text items: a background, a scroll bar (track,
// draggable thumb, up and down buttons) and one text row per shown item,
// rebuilt when the number of rows that fit or the first shown item changes.
// Clicking a row chooses its item.
#pragma once

#include "engine/core/gui/QVGUIElements.h"

#include <string>
#include <vector>

namespace Quorvane {

class QVGUIList : public QVGUIElement {
public:
    QVGUIList(const std::string& elementName, const std::string& backgroundTexture,
              const std::string& trackTexture, const std::string& thumbTexture,
              const std::string& upTexture, const std::string& upSelectedTexture,
              const std::string& downTexture, const std::string& downSelectedTexture, long atX,
              long atY, long w, long h, long buttonWidth, long buttonHeight, long backgroundMethod,
              long partMethod, float scale);
    ~QVGUIList() override;

    void AddItem(const std::string& text) { items.push_back(text); }
    void RemoveItem(const std::string& text) { std::erase(items, text); }
    void Clear() { items.clear(); }
    // The font is found among the engine's fonts or loaded from the current
    // folder, and becomes the printer's.
    void SetFont(const std::string& name, float scale);
    void SetChosenColor(long red, long green, long blue);
    void SetDropShadowColor(long red, long green, long blue);
    void SetDropShadowDistance(long distance) { shadowDistance = static_cast<int32_t>(distance); }
    void Show() { SetShown(1); }
    void Hide() { SetShown(0); }
    void Paint(long parentX, long parentY) override;
    void BuildTextList();
    void ClearTextList();
    void ComputeButtonPosition();
    void ComputeValue();

    static void ScrollUp(QVGUIElement* button, void* list);
    static void ScrollDown(QVGUIElement* button, void* list);
    static void Select(QVGUIElement* row, void* list);

    std::vector<std::string> items;
    std::vector<QVGUIText*> rows; // owned by their window
    int32_t topIndex = 0;
    int32_t builtTopIndex = 0;
    int32_t chosenIndex = -1;
    std::string backgroundTextureName;
    std::string sliderBackgroundTextureName;
    std::string sliderTextureName;
    // The parts are elements of the window; the list removes them when it goes.
    QVGUIBitmap* background = nullptr;
    QVGUIBitmap* sliderBackground = nullptr;
    QVGUIBitmap* sliderThumb = nullptr;
    QVGUIBitmap* scrollUpButton = nullptr;
    QVGUIBitmap* scrollDownButton = nullptr;
    int32_t backgroundRenderMethod = 0;
    int32_t partRenderMethod = 0;
    std::string fontName;
    QVFont* font = nullptr;
    float fontScale = 1.0f;
    float chosenColor[3] = {255.0f, 200.0f, 0.0f};
    int32_t shadowOn = 0;
    int32_t shadowDistance = -2;
    float shadowColor[3] = {0.0f, 0.0f, 0.0f};
    int32_t visibleRows = 0; // -1 forces a rebuild
    int32_t rowHeight = 0;

private:
    void SetShown(int32_t shown);
    void MeasureRowHeight();
    void LayOutScrollBar(long parentX, long parentY);
    void SetThumbRegion();
    int32_t ItemCount() const { return static_cast<int32_t>(items.size()); }
};

} // namespace Quorvane
