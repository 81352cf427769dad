/*
 * Builds the table of named fonts and turns style texts into records the drawing code can use.
 * Loading first makes the table current, then reads the csv rows, and last resolves the default
 * font, which needs both the rows and the rule defines. Each row becomes a GameFont that borrows
 * an engine font, and rows naming the same file share one. Lookups go through CurrentGameFonts and
 * ignore case, because keys are stored in upper case.
 */
#include "game/screens/fonts/GameFonts.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVGraphics.h"
#include "engine/render/QVFont.h"
#include "game/app/shared/GameApp.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/tables/TextLines.h"

#include <cstdio>

GameFonts* CurrentGameFonts = nullptr;

namespace {

uint32_t DefineColour(const char* red, const char* green, const char* blue) {
    return Quorvane::QVGraphics::MakeColor(GetDefineInt(red, 0, "Defines"),
                                           GetDefineInt(green, 0, "Defines"),
                                           GetDefineInt(blue, 0, "Defines"));
}

// The engine font of the file, loaded on first use; null when no content
// source has it.
Quorvane::QVFont* EngineFontOf(GameFonts& table, const std::string& name, const std::string& file) {
    // The key is in upper case, so two spellings of one file name share a single engine font.
    const std::string key = UpperText(file);
    if (const auto found = table.engineFonts.find(key); found != table.engineFonts.end())
        return found->second;
    FileSearch search;
    // A path would reach outside the fonts folder.
    if (IsBareFileName(file))
        MakeFileSearch(nullptr, file.c_str(), search, "Graphics\\Fonts\\", 0);
    // A rejected path leaves the search empty and so ends in the same log line as a missing file.
    // Nothing is cached for either, so a later row tries again.
    if (search.ResultCount() == 0) {
        Log("Font file not found NAME:%s at FILE:%s", name.c_str(), file.c_str());
        return nullptr;
    }
    Quorvane::QVFont* font = QV.LoadFont(search.LastPath());
    table.engineFonts[key] = font;
    return font;
}

void ReadFontTable(GameFonts& table, CWFile& file) {
    std::string line;
    // Reads past the header, which must not reach ReadFontRow.
    ReadTextLine(line, file, false);
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        // Blank lines and rows whose first column is empty are skipped.
        if (!line.empty() && line[0] != ',')
            table.ReadFontRow(line);
    }
}

} // namespace

GameFonts::GameFonts() {
    LoadGameFonts(*this);
}

GameFonts::~GameFonts() {
    Clear();
}

// Also run by the destructor. The game fonts go first, since they only borrow the engine fonts
// released after them. Pointers obtained from FontByName are invalid afterwards.
void GameFonts::Clear() {
    fonts.clear();
    if (!App.quitRequested) {
        for (auto& [file, font] : engineFonts) {
            if (font)
                QV.DeleteResource(font);
        }
    }
    engineFonts.clear();
    // A null font here is what makes DrawMessagePanel return without drawing.
    plainStyle.font = nullptr;
    // Another table may have become current since; it must stay so.
    if (CurrentGameFonts == this)
        CurrentGameFonts = nullptr;
}

void GameFonts::ReadFontRow(std::string line) {
    std::string name;
    std::string file;
    CsvGetField(line, ',', name, 1);
    // The second read overwrites the first, so the first column is skipped and the name comes from
    // the second.
    CsvGetField(line, ',', name, 1);
    CsvGetField(line, ',', file, 1);
    Quorvane::QVFont* engineFont = EngineFontOf(*this, name, file);
    if (!engineFont)
        return;
    auto font = std::make_unique<GameFont>();
    font->name = name;
    font->engineFont = engineFont;
    CsvReadFloat(line, font->scale);
    // A later row of the same name, in any case, replaces the earlier font and destroys it.
    fonts[UpperText(name)] = std::move(font);
}

void LoadGameFonts(GameFonts& table) {
    // Set before anything is read, because FontByName at the end searches the current table.
    CurrentGameFonts = &table;
    FileSearch search;
    MakeFileSearch(nullptr, "gamefonts.csv", search, "Logistics\\", 0);
    CWMemFile file;
    while (search.NextFile(file, false, nullptr)) {
        ReadFontTable(table, file);
        file.Close();
    }
    table.defaultFontName = GetDefine("DefaultFont", "Defines");
    table.versionFontName = GetDefine("VersionFont", "Defines");
    table.toolTipColour = DefineColour("TTRColor", "TTGColor", "TTBColor");
    table.toolTipDark = DefineColour("TTRDark", "TTGDark", "TTBDark");
    table.toolTipLight = DefineColour("TTRLite", "TTGLite", "TTBLite");
    table.plainStyle.font = FontByName(table.defaultFontName);
}

GameFont* FontByName(const std::string& name) {
    if (CurrentGameFonts) {
        const auto found = CurrentGameFonts->fonts.find(UpperText(name));
        if (found != CurrentGameFonts->fonts.end())
            return found->second.get();
    }
    Log("Font not found %s", name.c_str());
    return nullptr;
}

void TextStyle::SetFont(const std::string& name) {
    font = FontByName(name);
}

void TextStyle::ToMarkup(std::string& out) const {
    FontMarkup(out, font ? font->name : std::string(), alignment, red, green, blue);
}

// "Main-C-255-128-0" gives the font Main, centred, in red 255, green 128 and blue 0. The position
// is left alone. The name counts only if the style comes in without a font, so start from a fresh
// style to have it used.
bool ParseTextStyle(const std::string& text, TextStyle& style) {
    std::string rest = text;
    std::string fontName;
    std::string field;
    CsvGetField(rest, '-', fontName, 1);
    CsvGetField(rest, '-', field, 1);
    // An empty field gives a zero character, which is placed like 'L' because only 'C' and 'R' are
    // treated specially.
    style.alignment = field.empty() ? '\0' : field[0];
    uint8_t* const colour[] = {&style.red, &style.green, &style.blue};
    for (uint8_t* part : colour) {
        CsvGetField(rest, '-', field, 1);
        *part = static_cast<uint8_t>(DecimalToInt(field.c_str()));
    }
    if (!style.font)
        style.font = FontByName(fontName);
    return style.font != nullptr;
}

// Replaces whatever out held. A style without a font passes an empty name.
void FontMarkup(std::string& out, const std::string& fontName, char alignment, int32_t red,
                int32_t green, int32_t blue) {
    out = "<FONT=" + fontName + "," + std::string(1, alignment) + "," + std::to_string(red) + "," +
          std::to_string(green) + "," + std::to_string(blue) + ">";
}
