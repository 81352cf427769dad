#include "engine/core/QVEngine.h"
#include "engine/core/gui/QVConsole.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

// The built-in font's glyph advance.
constexpr int32_t kGlyphWidth = 8;

uint32_t White() {
    return QVGraphics::MakeColor(255, 255, 255);
}

std::string WithoutLineFeeds(const std::string& text) {
    std::string out = text;
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
}

} // namespace

void QVConsole::Print(long x, long y, const std::string& text, uint32_t colour) {
    const std::string shown = WithoutLineFeeds(text);
    if (shown.empty()) {
        return;
    }
    QV.graphics.SetTextForeground(colour);
    QV.graphics.SetTextTransparent(0);
    QV.graphics.printf(static_cast<int32_t>(x), static_cast<int32_t>(y), "%s", shown.c_str());
}

void QVConsole::PrintPossible(long x, long y, const std::string& prompt,
                              const std::string& possible) {
    const std::string typed = WithoutLineFeeds(prompt);
    Print(x, y, typed, White());
    if (possible.size() > prompt.size()) {
        const long rest = x + static_cast<long>(typed.size()) * kGlyphWidth;
        Print(rest, y, possible.substr(prompt.size()), QVGraphics::MakeColor(255, 0, 0));
    }
}

void QVConsole::DrawStrip(QVTexture* texture, int32_t y1, int32_t y2) {
    const int32_t width = static_cast<int32_t>(QV.activeViewport->width);
    if (texture) {
        QV.graphics.ResizeTexture(0, y1, width, y2, texture);
        return;
    }
    QV.graphics.SetColor(QVGraphics::MakeColor(32, 32, 48));
    QV.graphics.Bar(0, y1, width - 1, y2 - 1);
}

void QVConsole::RenderLog(int32_t promptY) {
    const int32_t rows = promptY / lineHeight;
    for (int32_t i = 0; i < rows; ++i) {
        const char* text = QV.log.GetString(scrollLine - i);
        if (text) {
            Print(0, promptY - (i + 1) * lineHeight, text, White());
        }
    }
}

void QVConsole::Render() {
    if (!QV.activeViewport || lineHeight <= 0) {
        return;
    }
    const float height = QV.activeViewport->height;
    const int32_t bottom = static_cast<int32_t>(height + top);
    DrawStrip(backTexture, static_cast<int32_t>(top), bottom);
    const int32_t promptY =
        static_cast<int32_t>(height + top - 2.0f * static_cast<float>(lineHeight));
    DrawStrip(lineTexture, promptY, bottom);
    RenderLog(promptY);
    const std::string prompt = ">" + commandLine;
    std::string possible;
    if (!commandLine.empty()) {
        FindPossibleCommand(commandLine);
        possible = ">" + suggestion;
    }
    PrintPossible(0, promptY, prompt, possible);
    if (std::fmod(blinkTime, blinkPeriod) < blinkPeriod / 2.0f) {
        const int32_t x = static_cast<int32_t>(prompt.size()) * kGlyphWidth;
        QV.graphics.SetColor(White());
        QV.graphics.VLine(x, promptY, promptY + lineHeight);
    }
}

} // namespace Quorvane
