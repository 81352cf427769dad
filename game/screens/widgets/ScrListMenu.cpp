/*
 * Adds nested levels to a list. `levels` is the stack of opened submenu items, empty at the top
 * list, and its last entry decides where row keys are looked up. A click goes up a level, opens a
 * submenu, runs a button's command or picks a plain row. The stack is cleared when the list is
 * parsed, updated or hit by a watched variable, so that it does not outlast the rows it belongs
 * to.
 */
#include "game/screens/widgets/ScrListMenu.h"

#include "game/app/shared/CommandParser.h"
#include "game/app/shared/GuiServices.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/NumberText.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/screens/widgets/ScrScreen.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace {

constexpr uint8_t kSubMenuItem = 2;
constexpr uint8_t kButtonItem = 3;

bool IsIndex(const std::string& key) {
    // At most nine digits, so the number fits 32 bits. The "-1" key of the ".." row fails the test
    // and yields no item.
    return !key.empty() && key.size() < 10 && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

} // namespace

std::string ApplyMenuPattern(const std::string& pattern, const std::string& text) {
    // The pattern is used as a printf format, so it must take exactly one string. Otherwise it is
    // returned as written, without the text, and logged once per pattern.
    if (!PrintfFormatMatches(pattern, "s")) {
        static std::mutex guard;
        static std::set<std::string> logged;
        const std::lock_guard lock(guard);
        if (logged.insert(pattern).second)
            Log("Menu pattern \"%s\" does not take one text; used as written", pattern.c_str());
        return pattern;
    }
    std::string out;
    FormatString(out, pattern.c_str(), text.c_str());
    return out;
}

void CScrListMenu::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrList::ParseRow(screen, row, screenRect);
    levels.clear();
}

bool CScrListMenu::Update() {
    const bool shown = CScrList::Update();
    levels.clear();
    return shown;
}

std::string CScrListMenu::TextForName(const std::string& name) {
    if (std::find(linkedNames.begin(), linkedNames.end(), name) != linkedNames.end())
        levels.clear();
    return CScrList::TextForName(name);
}

const UiListItem* CScrListMenu::ItemOfRow(int32_t row) const {
    if (!IsIndex(keys[row]))
        return nullptr;
    const std::string& list = levels.empty() ? linkName : levels.back().link;
    return ScreenVariables().GetListItem(list, DecimalToInt(keys[row].c_str()));
}

int32_t CScrListMenu::PickButton(const UiListItem& item, std::string& changed) {
    GameCommand pick = FreshGameCommand();
    // The link's first character is skipped, so a command needs at least two. If it cannot be
    // parsed, no assignment is queued.
    if (item.link.size() < 2 || !ParseCommand(pick, item.link.substr(1), -1, -1)) {
        Log("Menu button \"%s\" holds no command", item.link.c_str());
        return kClickTaken;
    }
    changed = CommandTextOf(pick.text);
    ScreenVariables().QueueAssignment(item.phrase, item.value);
    ActiveGuiServices().HandleUserCommand(pick);
    return kClickTakeFocus;
}

void CScrListMenu::ShowLevel(const std::string& path) {
    const size_t colon = path.find(':');
    const std::string token = path.substr(0, colon);
    int32_t unit = owner ? owner->subjectUnit : -1;
    // In "orders:#unit" the list is "orders" and the unit number comes from "#unit". Without a ':'
    // the screen's subject unit is used, or -1 without a screen.
    if (colon != std::string::npos)
        unit = ScreenVariables().GetNumber(path.substr(colon + 1));
    const std::vector<std::string> watched(linkedNames.begin(), linkedNames.end());
    ScreenVariables().BuildList(token, watched, texts, keys, unit);
    selection = -1;
    if (!levels.empty()) {
        // Goes into both vectors, which must stay parallel. Item keys hold their own index, so the
        // shift by one row does no harm.
        texts.insert(texts.begin(), "..");
        keys.insert(keys.begin(), "-1");
    }
}

int32_t CScrListMenu::PickPlain(int32_t row, const UiListItem* item) {
    std::string name = item ? item->phrase : texts[row];
    std::string pairValue = item ? item->value : keys[row];
    // Wraps from the innermost level outwards: "Alpha" under "unit %s" under "Attack %s" becomes
    // "Attack unit Alpha". Levels without a pattern change nothing.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        if (!level->phrase.empty())
            name = ApplyMenuPattern(level->phrase, name);
        if (!level->value.empty())
            pairValue = ApplyMenuPattern(level->value, pairValue);
    }
    ScreenVariables().QueueAssignment(name, pairValue);
    Select(row);
    return command ? kClickRunCommand : kClickTaken;
}

int32_t CScrListMenu::Click(int32_t x, int32_t y, bool playSound, std::string& changed) {
    if (!HitTest(x, y, playSound))
        return kClickNotTaken;
    const int32_t row = RowAt(y);
    changed = idVariable;
    if (row < 0)
        return kClickTaken;
    std::string path;
    const UiListItem* item = nullptr;
    if (row == 0 && texts[0] == ".." && !levels.empty()) {
        levels.pop_back();
        // After the pop, the new last level is the one to show again, or the widget's own list
        // when none is left.
        path = levels.empty() ? linkName : levels.back().link;
    } else if ((item = ItemOfRow(row)) != nullptr && item->kind == kButtonItem) {
        return PickButton(*item, changed);
    } else if (item && item->kind == kSubMenuItem) {
        levels.push_back(*item);
        path = item->link;
    }
    // A path is set when the click moves between levels; without one the row is a final choice.
    if (path.empty())
        return PickPlain(row, item);
    ShowLevel(path);
    return kClickNotTaken;
}
