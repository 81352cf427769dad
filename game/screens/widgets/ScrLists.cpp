/*
 * Fills lists of selectable rows from the variable store and turns a pick into variable writes.
 * Texts and keys are parallel vectors, so one index names the same item in both, and selection and
 * the check list's flags use it too. Update rebuilds the rows and looks for the ID variable's
 * current value among the keys; a click maps its height to a row and goes through Select, which
 * writes the variables and then syncs the owning screen. Drawing has to come first, because it
 * sets the rowHeight that the click needs.
 */
#include "game/screens/widgets/ScrLists.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/lists/ListProviders.h"
#include "game/screens/widgets/ScrScreen.h"

#include <algorithm>

namespace {

constexpr size_t kShortestListCommand = 5;
constexpr int32_t kCellGap = 5;

void SetIfNamed(const std::string& name, const std::string& text) {
    if (!name.empty())
        ScreenVariables().SetText(name, text);
}

void Paint(TextStyle& style, const TextStyle& from) {
    style.red = from.red;
    style.green = from.green;
    style.blue = from.blue;
}

// Splits at the first ':'; the rest stays in `text`.
} // namespace

// The source column reads "list:variable:command", taken apart in that order, and the linked names
// come from the columns after it. Setting currentList lets fixed text rows parsed later find this
// list.
void CScrList::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    screen.currentList = this;
    rowHeight = 0;
    std::string source = PopField(row);
    linkName = PopPart(source);
    boundVariable = PopPart(source);
    if (source.size() >= kShortestListCommand)
        command = KeepValidCommand(MakeWidgetCommand(source));
    for (std::string& watched : linkedNames)
        watched = PopField(row);
    idVariable = boundVariable.empty() ? std::string() : boundVariable + "ID";
}

int32_t CScrList::ScreenSubject() const {
    return owner ? owner->subjectUnit : -1;
}

void CScrList::Rebuild() {
    const std::vector<std::string> watched(linkedNames.begin(), linkedNames.end());
    ScreenVariables().BuildList(linkName, watched, texts, keys, ScreenSubject());
}

void CScrList::Select(int32_t index) {
    SetIfNamed(boundVariable, texts[index]);
    SetIfNamed(idVariable, keys[index]);
    // The number variable has '#' in place of the first character, so "$UNITID" also sets
    // "#UNITID" to the key's number.
    if (!idVariable.empty())
        ScreenVariables().SetNumber("#" + idVariable.substr(1), DecimalToInt(keys[index].c_str()));
    selection = index;
    if (owner)
        owner->SyncAll(false);
}

// Also scrolls back to the top. With no rows it empties both text variables and sets the number to
// -1, so that no stale pick remains.
void CScrList::SelectFirst() {
    value = 0;
    if (!texts.empty()) {
        Select(0);
        return;
    }
    selection = -1;
    SetIfNamed(boundVariable, "");
    SetIfNamed(idVariable, "");
    if (!idVariable.empty())
        ScreenVariables().SetNumber("#" + idVariable.substr(1), -1);
    if (owner)
        owner->SyncAll(false);
}

// Keeps the pick across a rebuild by key, not by position: if the ID variable holds "7" and that
// key has moved from row 2 to row 4, row 4 is selected. When the key is gone, the first row is
// taken.
bool CScrList::Update() {
    if (!CScrObj::Update())
        return false;
    selection = -1;
    Rebuild();
    std::string current;
    if (!idVariable.empty())
        ScreenVariables().GetText(idVariable, current);
    const auto found = std::find(keys.begin(), keys.end(), current);
    // Without an ID variable, current stays empty and could match an empty key by accident, so
    // that case takes the first row too.
    if (found == keys.end() || idVariable.empty()) {
        SelectFirst();
        return true;
    }
    selection = static_cast<int32_t>(found - keys.begin());
    SetIfNamed(boundVariable, texts[selection]);
    return true;
}

// A change of a watched name rebuilds the rows and picks the first, since the old pick belongs to
// the old contents. The result is the ID variable's name, the same name Click reports as changed,
// or empty when nothing was picked.
std::string CScrList::TextForName(const std::string& name) {
    RecheckShown(name);
    if (!visible || name.empty() ||
        std::find(linkedNames.begin(), linkedNames.end(), name) == linkedNames.end())
        return {};
    Rebuild();
    if (texts.empty())
        return {};
    SelectFirst();
    return idVariable;
}

// Uses the same limits as DrawContents, so a row left out at the bottom cannot be picked. With
// rect.top 100, rowHeight 20 and value 3, row 3 ends at 120 and row 4 at 140, so y = 125 gives row
// 4.
int32_t CScrList::RowAt(int32_t y) const {
    const int32_t count = static_cast<int32_t>(texts.size());
    for (int32_t i = std::max(value, 0); i < count; ++i) {
        const int32_t bottom = rect.top + (i - value + 1) * rowHeight;
        if (bottom >= rect.bottom)
            break;
        if (y < bottom)
            return i;
    }
    return -1;
}

int32_t CScrList::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    const int32_t row = RowAt(y);
    if (row < 0)
        return kClickTaken;
    Select(row);
    changed = idVariable;
    return command ? kClickRunCommand : kClickTaken;
}

TextStyle CScrList::RowStyle(int32_t index, const TextStyle& style) const {
    TextStyle row = style;
    if (index == selection && owner)
        Paint(row, owner->highStyle);
    return row;
}

void CScrList::DrawRow(int32_t index, TextStyle& style, float depth) {
    TextStyle row = RowStyle(index, style);
    POINT position{};
    PrintTextClipped(row, position, depth, texts[index], rect.right);
}

void CScrList::DrawContents(float depth, int32_t, TextStyle* style, TextStyle*) {
    if (!style || !style->font)
        return;
    const int32_t height = LineHeight(*style);
    int32_t top = rect.top;
    const int32_t count = static_cast<int32_t>(texts.size());
    for (int32_t i = std::max(value, 0); i < count && top + height < rect.bottom; ++i) {
        style->x = rect.left;
        style->y = top;
        DrawRow(i, *style, depth);
        top += height;
        rowHeight = height;
    }
}

// The source's value is a step, not a position: from row 3, a step of -5 stops at 0, and with 10
// rows a step past the end stops at 9.
bool CScrList::OnScroll(CScrObj* source) {
    if (!visible || !source || source->linkName != linkName)
        return false;
    value += source->value;
    const int32_t count = static_cast<int32_t>(texts.size());
    if (value < 0)
        value = 0;
    else if (count > 0 && value >= count)
        value = count - 1;
    return true;
}

void CScrList::SelectByKey(std::string& name, const std::string& key) {
    if (texts.empty()) {
        selection = -1;
        SetIfNamed(idVariable, "");
        SetIfNamed(boundVariable, "");
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            Select(static_cast<int32_t>(i));
    }
    name = idVariable;
}

void CScrList::ItemTextByKey(const std::string& key, std::string& text) {
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end())
        text = texts[found - keys.begin()];
}

// Lets a caller walk the keys: a negative index gives the count, a valid one fills key and returns
// the next index, and one past the end gives -1. With two keys, 1 returns 2 and 2 returns -1.
int32_t CScrList::GetItem(int32_t index, std::string& key) {
    const int32_t count = static_cast<int32_t>(keys.size());
    if (index < 0)
        return count;
    if (index >= count)
        return -1;
    key = keys[index];
    return index + 1;
}

void CScrList::AddItem(const std::string& key, const std::string& text) {
    texts.push_back(text);
    keys.push_back(key);
}

// An empty key and text together clear the list. Otherwise the first row matching either one goes,
// and its old index is returned so that the check list can drop the flag at the same place.
int32_t CScrList::RemoveItem(const std::string& key, const std::string& text) {
    if (key.empty() && text.empty()) {
        texts.clear();
        keys.clear();
        selection = -1;
        return -1;
    }
    int32_t removed = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key || texts[i] == text) {
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
            removed = static_cast<int32_t>(i);
            break;
        }
    }
    selection = std::min(selection, static_cast<int32_t>(texts.size()) - 1);
    return removed;
}

int32_t CScrList::MoveItem(bool up, const std::string& key) {
    const std::string wanted =
        !key.empty() && key[0] == '$' ? ScreenVariables().ResolveText(key) : key;
    const auto found = std::find(keys.begin(), keys.end(), wanted);
    if (found == keys.end())
        return -1;
    const int32_t from = static_cast<int32_t>(found - keys.begin());
    const int32_t to = up ? from - 1 : from + 1;
    if (to < 0 || to >= static_cast<int32_t>(keys.size()))
        return -1;
    std::swap(texts[from], texts[to]);
    std::swap(keys[from], keys[to]);
    selection = to;
    return from;
}

void CScrList::SaveModList() {
    SaveModSettings(keys, std::vector<int>(keys.size(), 0));
}

bool CScrChkList::Update() {
    if (!CScrList::Update())
        return false;
    // The rebuild may change the number of rows, so flags is refilled and then cut or padded with
    // 0 to match before it is indexed.
    FillModCheckList(flags, linkName);
    FitFlags();
    return true;
}

// A click on a new row only selects it; a click on the row already selected flips its tick. The
// base's command code is not passed on.
int32_t CScrChkList::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    FitFlags();
    const int32_t before = selection;
    if (CScrList::Click(x, y, playSound, changed) == kClickNotTaken)
        return kClickNotTaken;
    if (selection >= 0 && selection == before)
        flags[selection] = flags[selection] ? 0 : 1;
    return kClickTaken;
}

void CScrChkList::DrawContents(float depth, int32_t ticks, TextStyle* style, TextStyle* varStyle) {
    CScrList::DrawContents(depth, ticks, style, varStyle);
    FitFlags();
    if (!owner || rowHeight <= 0)
        return;
    Quorvane::QVGraphics& graphics = QV.graphics;
    graphics.SetConstantZ(depth);
    const TextStyle& high = owner->highStyle;
    graphics.SetColor(Quorvane::QVGraphics::MakeColor(high.red, high.green, high.blue));
    int32_t top = rect.top;
    for (int32_t i = std::max(value, 0);
         i < static_cast<int32_t>(flags.size()) && top + rowHeight < rect.bottom;
         ++i, top += rowHeight) {
        if (flags[i])
            graphics.Bar(rect.left - 10, top + 2, rect.left - 4, top + rowHeight - 4);
    }
}

void CScrChkList::SaveModList() {
    FitFlags();
    SaveModSettings(keys, flags);
}

// Flags are fitted first, so that the index from the base is valid in them too; the second fit
// empties them after a full clear, which returns -1.
int32_t CScrChkList::RemoveItem(const std::string& key, const std::string& text) {
    FitFlags();
    const int32_t removed = CScrList::RemoveItem(key, text);
    if (removed >= 0)
        flags.erase(flags.begin() + removed);
    FitFlags();
    return removed;
}

int32_t CScrChkList::MoveItem(bool up, const std::string& key) {
    FitFlags();
    const int32_t from = CScrList::MoveItem(up, key);
    if (from >= 0)
        std::swap(flags[from], flags[up ? from - 1 : from + 1]);
    return from;
}

// The picture column holds the extra column positions and is emptied so that it names no picture.
// They count from the screen's left edge: "120:260" with that edge at 50 gives 170 and 310, after
// a first column at rect.left.
void CScrListCol::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrList::ParseRow(screen, row, screenRect);
    columns = {rect.left};
    std::string positions;
    positions.swap(graphicName);
    while (!positions.empty())
        columns.push_back(DecimalToInt(PopPart(positions).c_str()) + screenRect.left);
}

// A leading "X\" or "Z\" picks a colour and is cut off before printing; an unmarked row takes the
// high colour unless it is selected, when it keeps the style passed in.
void CScrListCol::DrawRow(int32_t index, TextStyle& style, float depth) {
    std::string text = texts[index];
    TextStyle row = style;
    const TextStyle& high = owner ? owner->highStyle : style;
    const TextStyle& base = owner ? owner->baseStyle : style;
    if (text.rfind("X\\", 0) == 0) {
        text.erase(0, 2);
        Paint(row, textStyle ? *textStyle : high);
    } else if (text.rfind("Z\\", 0) == 0) {
        text.erase(0, 2);
        Paint(row, base);
    } else if (index != selection) {
        Paint(row, high);
    }
    POINT position{};
    if (!text.empty() && text[0] == '@') {
        PrintTextClipped(row, position, depth, text.substr(1), rect.right);
        return;
    }
    // Each cell is clipped 5 short of the next column, so with columns at 170 and 310 the first
    // ends at 305. Cells beyond the last column are not drawn.
    for (size_t cell = 0; cell < columns.size(); ++cell) {
        const size_t end = text.find('\\');
        row.x = columns[cell];
        const int32_t right = cell + 1 < columns.size() ? columns[cell + 1] - kCellGap : rect.right;
        PrintTextClipped(row, position, depth, text.substr(0, end), right);
        if (end == std::string::npos)
            break;
        text.erase(0, end + 1);
    }
}

// Has to be parsed after its list, because it takes the list the screen last recorded; with none,
// ownerList is null and Update adds nothing. The picture column carries the row's text, and
// linkName its key.
void CScrListTxt::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    ownerList = dynamic_cast<CScrList*>(screen.currentList);
    std::string text;
    text.swap(graphicName);
    if (!text.empty() && (text[0] == '$' || text[0] == '#')) {
        boundVariable = text;
    } else {
        if (text.rfind("IDS_", 0) == 0)
            LocalizeText(text, true, true);
        displayText = text;
    }
    linkName = PopField(row);
}

bool CScrListTxt::Update() {
    if (!CScrObj::Update())
        return false;
    if (!boundVariable.empty())
        displayText = ScreenVariables().GetTextOrComputed(boundVariable);
    if (ownerList)
        ownerList->AddItem(linkName, displayText);
    return true;
}
