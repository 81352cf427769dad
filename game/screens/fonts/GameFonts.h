// The game's named fonts: engine bitmap fonts with a scale, read from every
// "gamefonts.csv" of the content sources, the font roles and tool-tip colours
// of the rule defines, and the text style record that places every
// custom-drawn text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {
class QVFont;
}

struct GameFont {
    float scale = 1.0f;
    // As written in the table.
    std::string name;
    // Shared by every game font of the same file; the table releases it.
    Quorvane::QVFont* engineFont = nullptr;
};

// Where and how one text is placed: 'L' anchors its left edge, 'C' its
// centre, 'R' its right edge.
struct TextStyle {
    int32_t x = 0;
    int32_t y = 0;
    char alignment = 'L';
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    GameFont* font = nullptr;

    void SetFont(const std::string& name);
    // "<FONT=name,a,r,g,b>" with this style's values.
    void ToMarkup(std::string& out) const;
};

class GameFonts {
public:
    // Reads the tables at once and becomes the current table.
    GameFonts();
    ~GameFonts();
    GameFonts(const GameFonts&) = delete;
    GameFonts& operator=(const GameFonts&) = delete;

    // Drops every font; engine fonts are released unless the program quits.
    void Clear();
    // One row of a gamefonts.csv (not the header).
    void ReadFontRow(std::string line);

    uint32_t toolTipColour = 0;
    uint32_t toolTipDark = 0;
    uint32_t toolTipLight = 0;
    std::unordered_map<std::string, std::unique_ptr<GameFont>> fonts;
    std::unordered_map<std::string, Quorvane::QVFont*> engineFonts;
    int32_t pendingLeft = 0;
    int32_t pendingTop = 0;
    int32_t pendingRight = 0;
    int32_t pendingBottom = 0;
    std::string pendingToolTip;
    std::string defaultFontName;
    std::string versionFontName;
    TextStyle plainStyle;
};

// The table every drawing call uses; null while none exists.
extern GameFonts* CurrentGameFonts;

// Makes the table current, reads every gamefonts.csv and the rule defines.
void LoadGameFonts(GameFonts& table);
// The font of that name in any case; a miss logs "Font not found".
GameFont* FontByName(const std::string& name);
// "font-alignment-red-green-blue"; a style that has a font keeps it. True
// when the style then has a font.
bool ParseTextStyle(const std::string& text, TextStyle& style);
void FontMarkup(std::string& out, const std::string& fontName, char alignment, int32_t red,
                int32_t green, int32_t blue);
