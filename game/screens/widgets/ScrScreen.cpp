/*
 * Passes calls on a screen to its widgets, which it holds in row order, so the earliest row wins
 * wherever a search or a press stops at the first taker. Changes to variables spread by name: each
 * widget may answer a changed name with one further name, which is then followed in turn. Closing
 * writes values back through the widgets before their picture pointers are dropped.
 */
#include "game/screens/widgets/ScrScreen.h"

#include "game/foundation/log/GameLog.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

TextStyle DefaultStyle(uint8_t blue) {
    TextStyle style;
    style.red = style.green = 255;
    style.blue = blue;
    if (CurrentGameFonts)
        style.font = FontByName(CurrentGameFonts->defaultFontName);
    return style;
}

} // namespace

// "a:b:c" returns "a" and leaves "b:c". Both "a" and "a:" return "a" and leave an empty text, so a
// caller cannot tell them apart.
std::string PopPart(std::string& text) {
    const size_t at = text.find(':');
    std::string part = text.substr(0, at);
    text = at == std::string::npos ? std::string() : text.substr(at + 1);
    return part;
}

ScrScreen::ScrScreen(std::string screenName)
    : name(std::move(screenName)), highStyle(DefaultStyle(128)), baseStyle(DefaultStyle(255)),
      variableStyle(DefaultStyle(255)) {}

void ScrScreen::SyncAll(bool write) {
    for (const auto& widget : widgets)
        widget->SyncVariable(write);
}

void ScrScreen::NotifyVariable(const std::string& variable) {
    for (const auto& widget : widgets)
        widget->OnVariableChanged(variable);
}

CScrObj* ScrScreen::FindWidget(const std::string& widgetName) {
    for (const auto& widget : widgets) {
        if (widget->UsesName(widgetName))
            return widget.get();
    }
    return nullptr;
}

CScrObj* ScrScreen::FindScrollButton(const std::string& widgetName, int32_t n) {
    for (const auto& widget : widgets) {
        // The count drops only for a scroll button of the right name, because n-- is evaluated
        // last. So n = 0 gives the first such button in row order and n = 1 the second, which is
        // how a thumb finds its two ends.
        if (widget->linkName == widgetName && widget->IsScrollButton() && n-- == 0)
            return widget.get();
    }
    return nullptr;
}

void ScrScreen::MoveWidgetItem(const std::string& widgetName, bool up, const std::string& key) {
    if (CScrObj* widget = FindWidget(widgetName))
        widget->MoveItem(up, key);
}

void ScrScreen::SaveWidgetModList(const std::string& widgetName) {
    if (CScrObj* widget = FindWidget(widgetName))
        widget->SaveModList();
}

void ScrScreen::MouseDown(int32_t x, int32_t y) {
    // Set before the widgets are asked and kept even when none takes the press, since a held
    // scroll button repeats only while this is true.
    pressed = true;
    for (const auto& widget : widgets) {
        if (widget->MouseDown(x, y) != 0)
            return;
    }
}

void ScrScreen::Propagate(const std::string& changed) {
    std::deque<std::string> queue{changed};
    std::unordered_set<std::string> handled;
    while (!queue.empty()) {
        // Copied, not referenced, because pop_front destroys the front element.
        const std::string current = queue.front();
        queue.pop_front();
        // Two widgets may name the same variable, or a and b may name each other; a name seen
        // before is dropped here, so such a circle ends.
        if (!handled.insert(current).second)
            continue;
        // The 65th different name stops the walk before any widget is asked about it; the 64 names
        // before it have been handled.
        if (handled.size() > kPropagateLimit) {
            Log("Screen %s: variable changes of %s go on past %zu names; stopped", name.c_str(),
                changed.c_str(), kPropagateLimit);
            return;
        }
        for (const auto& widget : widgets) {
            std::string further = widget->TextForName(current);
            if (!further.empty())
                queue.push_back(std::move(further));
        }
    }
}

void ScrScreen::Close() {
    pressed = false;
    SyncAll(true);
    for (const auto& widget : widgets) {
        widget->hot = false;
        widget->sprite = nullptr;
    }
    mapIcons = nullptr;
}
