// Measuring, cutting and printing texts in a game font on the engine's 2D
// layer, the bevelled box, and the one pending tool-tip of a frame. Every
// operation that measures or prints needs a style with a font. Positions are
// screen pixels; a smaller depth is nearer the front.
#pragma once

#include "game/screens/fonts/GameFonts.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>

// The letter height of 'X' in the style's font, scaled.
int32_t LineHeight(const TextStyle& style);
// The text's rectangle at the style's anchor; an empty text measures as " ".
RECT MeasureTextRect(const TextStyle& style, const std::string& text, bool centreVertically);
// Prints at the style's anchor and reports where (and, when asked, the
// size). An empty text or a depth of exactly 0 prints nothing.
void PrintText(const TextStyle& style, const std::string& text, POINT& position, float depth,
               int32_t* width, int32_t* height, bool centreVertically);
// Prints the text up to and including the first character that reaches
// beyond `right`.
void PrintTextClipped(const TextStyle& style, POINT& position, float depth, const std::string& text,
                      int32_t right);
// Cuts the text after the first character that reaches beyond `right`.
void TruncateToWidth(const TextStyle& style, std::string& text, int32_t right);
// In the plain style at x 1, ending 2 pixels above `bottom`; moved left to
// stay on screen when wider than it.
void PrintTextAbove(int32_t& width, int32_t& height, float depth, int32_t bottom,
                    const std::string& text);
void DrawBevelBox(uint32_t fill, const RECT& rect, float depth, uint32_t dark, uint32_t light);

void SetPendingToolTip(const std::string& text, GameFonts& table, const RECT& rect);
// Draws the pending tool-tip above its rectangle and clears it.
void DrawToolTip(float depth);
