/*
 * Turns the rows of a courier table into lists of selectable items held by the variable store. A
 * row's keyword decides whether it starts a list or adds to the one started last, so the order of
 * rows matters. Displayed texts are localized as they are read, while titles, links and values
 * stay as written. The loader then sets the lobby password variables, whether or not a table was
 * found.
 */
#include "game/screens/CourierMenus.h"

#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/env/LobbyLogin.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"

#include <vector>

namespace {

// Takes the front field off the line, so successive calls read successive columns and their order
// must follow the table's.
std::string NextField(std::string& line) {
    std::string field;
    CsvGetField(line, ',', field, 1);
    return field;
}

std::string Localized(std::string text) {
    LocalizeText(text, true, true);
    return text;
}

// The item kind of a row keyword (any case); 0 for every other keyword.
uint8_t ItemKind(const std::string& keyword) {
    if (keyword == "ITEM")
        return kUiItem;
    if (keyword == "MENU")
        return kUiSubMenu;
    return keyword == "BUTT" ? kUiButton : 0;
}

UiListItem ReadItem(uint8_t kind, std::string& line) {
    UiListItem item;
    item.kind = kind;
    item.text = Localized(NextField(line));
    const std::string link = NextField(line);
    // List names in the store begin with '&', so a link gets the same prefix; an empty link stays
    // empty and does not become a bare "&".
    item.link = link.empty() ? std::string() : "&" + link;
    item.value = NextField(line);
    item.phrase = Localized(NextField(line));
    return item;
}

} // namespace

void ReadCourierRows(CWFile& file, VariableStore& store) {
    std::string line;
    ReadTextLine(line, file, false);
    // Points at the list inside the store that receives items; null until the first NEW row.
    UiList* current = nullptr;
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        if (line.empty() || line[0] == ',')
            continue;
        const std::string keyword = UpperText(NextField(line));
        if (keyword == "NEW") {
            const std::string title = NextField(line);
            // A title "Orders" makes the list "&orders", which still shows "Orders" as its title.
            current = &store.StartList("&" + LowerText(title), title);
            continue;
        }
        const uint8_t kind = ItemKind(keyword);
        if (kind == 0)
            continue;
        if (!current) {
            Log("Bad list definitions in courier.csv file.");
            continue;
        }
        current->items.push_back(ReadItem(kind, line));
    }
}

void LoadCourierMenus(VariableStore& store) {
    FileSearch search;
    MakeFileSearch(nullptr, "courier.csv", search, "Logistics\\", 0);
    CWMemFile file;
    // A single file is read here, not every match as with the screen tables.
    if (search.NextFile(file, true, nullptr))
        ReadCourierRows(file, store);
    file.Close();
    std::string password;
    // A failed read may have left something in the string, so it is emptied before it is stored.
    if (!AccessLobbyDat(true, password))
        password.clear();
    store.SetLocal("$lobbypass", password);
    store.SetLocal("$lobbypasscheck", "");
}
