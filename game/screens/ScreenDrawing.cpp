// Drawing the screens: the stacked ones beneath the current one, pictures
// first and then the current screen's texts, the fade of a closing screen,
// and with a whole frame the engine frame around it.
#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/map/GfxSprite.h"
#include "game/screens/ScreenManager.h"

#include <algorithm>

namespace {

// Each drawing pass lies this much lower in depth than the one before it, which keeps screens,
// pictures and texts in separate layers.
constexpr float kDepthStep = 0.01f;
constexpr int32_t kFadeTicks = 6;
constexpr int16_t kFadeStep = 10;

// The frame begun here is finished by RenderFrame and Flip at the end of DrawLoadingFrame, so the
// same wholeFrame flag must guard both.
void BeginWholeFrame() {
    QV.SetD3DPipeline(1);
    QV.NewFrame();
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    if (QV.activeViewport)
        QV.activeViewport->Clear();
}

void StepFade(ScrScreen& screen, int32_t elapsed) {
    if (!screen.closing)
        return;
    // At most one step is taken per call, however much time has elapsed. From 255 in steps of 10
    // the level reaches 0 after 26 steps, the last one held at 0 by the max.
    screen.fadeTimer -= elapsed;
    if (screen.fadeTimer < 1) {
        screen.fadeLevel = static_cast<int16_t>(std::max(0, screen.fadeLevel - kFadeStep));
        screen.fadeTimer = kFadeTicks;
    }
}

} // namespace

// The widget's own picture, or else (with a source position) the first
// visible owned picture before it; null for none.
GfxSprite* ScreenManager::PictureOf(ScrScreen& screen, CScrObj& widget, bool& borrowed) {
    borrowed = false;
    if (widget.sprite)
        return widget.sprite;
    // A source rectangle starting at 0,0 counts as no source position, so such a widget borrows
    // nothing.
    if (widget.sourceRect.left == 0 && widget.sourceRect.top == 0)
        return nullptr;
    for (const auto& other : screen.widgets) {
        // Only widgets listed earlier can lend a picture, so the search ends at the widget itself.
        if (other.get() == &widget)
            break;
        if (other->visible && other->sprite) {
            borrowed = true;
            return other->sprite;
        }
    }
    return nullptr;
}

// Runs once per layer: with texts false it draws pictures, with texts true the contents. Stacked
// screens get only the first kind of pass.
void ScreenManager::DrawScreen(ScrScreen& screen, const DrawRequest& request, bool texts) {
    const bool current = &screen == current_;
    for (const auto& widget : screen.widgets) {
        if (!widget->visible)
            continue;
        bool borrowed = false;
        GfxSprite* picture = PictureOf(screen, *widget, borrowed);
        if (!widget->IsOn(request.elapsed))
            continue;
        // Widgets of a covered screen show no tool tip, even when the pointer lies over them.
        if (current && widget->Contains(request.pointer.x, request.pointer.y))
            widget->ShowToolTip();
        if (texts) {
            TextStyle* style = widget->textStyle ? widget->textStyle.get() : &screen.baseStyle;
            // The caller's loading text replaces what the widget named SPLASH shows;
            // AddVersionText gives that name to the version line of splash screens.
            if (request.text && widget->name == "SPLASH")
                widget->displayText = *request.text;
            widget->DrawContents(request.depth, request.elapsed, style, &screen.variableStyle);
        } else if (picture && screen.fullScreen) {
            // The owner of the picture has already stretched it over the whole window, so a
            // borrower must not draw it again.
            if (!borrowed)
                GfxSprite::DrawStretched(picture, {0, 0, App.width, App.height}, 0, 0,
                                         request.depth, false);
        } else if (picture) {
            const RECT none{};
            widget->DrawSprite(request.depth, picture,
                               borrowed || widget->UsesSourceRect() ? nullptr : &none);
        }
    }
}

void ScreenManager::DrawLoadingFrame(const std::string* text, float& depth, int32_t elapsed,
                                     bool wholeFrame, POINT pointer) {
    if (!current_)
        return;
    if (wholeFrame)
        BeginWholeFrame();
    std::string translated;
    if (text) {
        translated = *text;
        TranslateTags(translated, true);
    }
    StepFade(*current_, elapsed);
    DrawRequest request{text ? &translated : nullptr, depth, elapsed, pointer};
    // The front of the stack is the screen covered last, so the reversed copy draws the oldest
    // first and the current screen ends on top.
    std::vector<ScrScreen*> order(stacked.rbegin(), stacked.rend());
    order.push_back(current_);
    for (ScrScreen* screen : order) {
        // Starting at depth 1.0 with one stacked screen, that screen draws at 0.99, the current
        // pictures at 0.98 and the texts at 0.97; the caller gets 0.96 back.
        request.depth -= kDepthStep;
        DrawScreen(*screen, request, false);
        if (screen == current_) {
            request.depth -= kDepthStep;
            DrawScreen(*screen, request, true);
        }
    }
    depth = request.depth - kDepthStep;
    if (wholeFrame) {
        QV.RenderFrame();
        QV.Flip();
    }
    // The faded screen is closed only after the frame is done, because popping changes current_
    // and can free the pictures just drawn.
    if (current_->closing && current_->fadeLevel < 1)
        PopScreen();
}
