// Breaking marked-up text into the display lines of a formatted text box:
// words wrap at blanks to the box's width, "<FONT=" tags stay in the lines
// and change the measuring style, "<SPRITE=" tags take their frame's width,
// "<LINE=" ends a line and variable references are replaced as they come.
#pragma once
#include "game/screens/fonts/GameFonts.h"

#include <cstdint>
#include <string>
#include <vector>

struct GfxSprite;
class VariableStore;

// Appends the display lines of the text; the style ends in the last font,
// alignment and colour the text set.
void BreakFormattedText(const std::string& text, TextStyle& style, int32_t width,
                        VariableStore& store, std::vector<std::string>& lines);
// Takes "name,first,second>" of a "<SPRITE=" tag off the text: the sprite
// and its frame (first x the sprite's directions + second); false when the
// sprite or the frame does not exist.
bool TakeInlineSprite(std::string& text, GfxSprite*& sprite, int32_t& frame);
// Applies the body of a "<FONT=" tag (name, alignment, red, green, blue).
void ApplyFontTag(const std::string& body, TextStyle& style);
