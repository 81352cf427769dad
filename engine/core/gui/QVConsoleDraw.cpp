// Drawing the open console: the two translucent strips as screen overlays,
// the newest log lines above the prompt, the typed line white with the rest of
// the suggested name red, and the blinking cursor.
#include "engine/core/QVEngine.h"
#include "engine/core/QVLineList.h"
#include "engine/core/gui/QVConsole.h"
#include "engine/core/gui/QVGUIResources.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
long QVConsole::PrintCharInColor(long x, long y, char character) {
    // Several log texts end in a line break; it draws nothing and does not move the pen.
    if (character == '\n') {
        return 0;
    }
    QV.fontEngine.LendColor();
    // The cast to uint8_t keeps characters above 127 from becoming negative glyph numbers.
    const long width =
        QV.fontEngine.PrintChar(x, y, QV.fontEngine.depth, static_cast<uint8_t>(character));
    return static_cast<int16_t>(width);
}

void QVConsole::Print(long x, long y, const std::string& text) {
    QVSavedAmbient ambient;
    for (const char c : text) {
        x += PrintCharInColor(x, y, c);
    }
}

// Typed characters take precedence and the suggestion supplies only the positions beyond them. For
// ">he" and ">help", ">he" is drawn white and "lp" red. A possible text no longer than the prompt
// adds nothing.
void QVConsole::PrintPossible(long x, long y, const std::string& prompt,
                              const std::string& possible) {
    QVSavedAmbient ambient;
    for (size_t i = 0; i < std::max(prompt.size(), possible.size()); ++i) {
        const bool typed = i < prompt.size();
        QV.fontEngine.SetColor(255, typed ? 255 : 0, typed ? 255 : 0);
        x += PrintCharInColor(x, y, typed ? prompt[i] : possible[i]);
    }
}

// Draws upwards from scrollLine, which sits directly above the prompt. With promptY 440 and
// lineHeight 20 there are 22 rows, from y 420 up to 0. Early in the slide promptY is negative and
// no row is drawn.
void QVConsole::RenderLog(int32_t promptY) {
    const int32_t rows = promptY / lineHeight;
    for (int32_t i = 0; i < rows; ++i) {
        const char* text = QV.log.GetString(scrollLine - i);
        if (text) {
            Print(0, promptY - (i + 1) * lineHeight, text);
        }
    }
}

void QVConsole::RenderCursor(const std::string& prompt, int32_t promptY) {
    // The cursor shows in the first half of each period: with blinkPeriod 20, from 0 up to 10,
    // then hidden until 20.
    if (std::fmod(blinkTime, blinkPeriod) >= blinkPeriod / 2.0f) {
        return;
    }
    // Measures the typed prompt without the suggestion, so the cursor stands right after the last
    // typed character. The font and scale that Render selected must still be in force.
    const auto x = static_cast<float>(QV.fontEngine.GetStringWidth(prompt));
    const D3DXVECTOR3 from(x, static_cast<float>(promptY), 0.0f);
    const D3DXVECTOR3 to(x, static_cast<float>(promptY + lineHeight), 0.0f);
    QVLineList cursor(2, false);
    cursor.SetColor(255, 255, 255);
    cursor.SetVertex(0, &from);
    cursor.SetVertex(1, &to);
    cursor.Render();
}

void QVConsole::Render() {
    float depth = 0.0f;
    // RenderLog divides by lineHeight, which is 0 until Initialize has run.
    if (!QV.activeViewport || lineHeight <= 0 || !GuiOverlayDepth(&depth)) {
        return;
    }
    const float width = QV.activeViewport->width;
    const float height = QV.activeViewport->height;
    const auto right = static_cast<long>(width);
    const auto bottom = static_cast<long>(height + top);
    QV.fontEngine.SetColor(255, 255, 255);
    ShowGuiOverlay(backEntity, 0, static_cast<long>(top), right, bottom);
    // The prompt strip is two lines high and moves with the panel: height 480, top -240 and
    // lineHeight 20 give a bottom of 240 and a promptY of 200.
    const auto promptY = static_cast<int32_t>(height + top - 2.0f * static_cast<float>(lineHeight));
    ShowGuiOverlay(lineEntity, 0, promptY, right, bottom);
    QV.fontEngine.SetFont(font);
    QV.fontEngine.SetScale(fontScale);
    QV.fontEngine.SetSpacing(1);
    QV.fontEngine.SetDepth(depth);
    RenderLog(promptY);
    const std::string prompt = ">" + commandLine;
    std::string possible;
    // An empty line would match the first command and show its name as a suggestion.
    if (!commandLine.empty()) {
        FindPossibleCommand(commandLine);
        possible = ">" + suggestion;
    }
    PrintPossible(0, promptY, prompt, possible);
    QV.RenderAlphaPolys(1);
    RenderCursor(prompt, promptY);
}

} // namespace Quorvane
