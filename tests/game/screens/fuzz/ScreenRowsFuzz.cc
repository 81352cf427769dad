// Arbitrary bytes as layout rows of every widget keyword (the first byte
// picks it) read into one screen, whose widgets are then hit, clicked (the
// map widgets over a map of 4096 units a side) and asked for their
// pictures; and as a gamefonts.csv row, which finds no font file in an
// empty content tree.
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/fonts/GameFonts.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

const char* const kKeywords[] = {
    "NEW",      "GRAPHIC", "SETVAR",  "TEXT",     "FRAME",     "PROGBAR",   "BASEFONT",
    "HIGHFONT", "VARFONT", "RADIO",   "CHECK",    "BUTTON",    "DEFBUTTON", "CANBUTTON",
    "PICT",     "COMMAND", "LIST",    "LISTMENU", "CHECKLIST", "LISTCOL",   "LISTTEXT",
    "SCROLL",   "THUMB",   "EDIT",    "PASS",     "HEDIT",     "SPIN",      "FORMAT",
    "MAP",      "CMDMAP",  "COURMAP", "MAPICONS", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    VariableStore store;
    App.variables = &store;
    App.inBattleFrame = true;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::unique_ptr<ScrScreen>> screens;
    ScreenRowReader reader(screens);
    reader.ReadRow("NEW,fuzz,back.dds,,,0,0,0,1024,768,0,0,,,", "fuzz.csv", 1);
    const char* keyword = kKeywords[data[0] % std::size(kKeywords)];
    reader.ReadRow(std::string(keyword) + "," + text, "fuzz.csv", 2);
    reader.ReadRow(text, "fuzz.csv", 3);
    // A loaded map's size, so that the map widgets turn clicks into points.
    MapSize = 4096;
    for (const auto& screen : screens) {
        for (const auto& widget : screen->widgets) {
            std::string changed;
            std::string name;
            widget->visible = true;
            widget->Click(widget->rect.left, widget->rect.top, false, changed);
            widget->IsOn(7);
            widget->GraphicName(name);
        }
        screen->Propagate("$fuzz");
    }
    MapSize = 0;
    GameFonts fonts;
    fonts.ReadFontRow(text);
    App.variables = nullptr;
    return 0;
}
