/*
 * Steps and shows a number that lives in the variable store, not in the widget. Update must run
 * first: it derives the range from the value text, either from two numbers or from a list's keys,
 * and binds the variable named by the link. Scrolling and drawing then both pass the stored number
 * through the same limit.
 */
#include "game/screens/widgets/ScrSpin.h"

#include "game/app/shared/VariableStore.h"
#include "game/foundation/tables/NumberText.h"
#include "game/screens/widgets/ScrButtons.h"

#include <algorithm>

void CScrSpin::ParseRow(ScrScreen& screen, std::string& row, RECT& screenRect) {
    CScrObj::ParseRow(screen, row, screenRect);
    linkName = PopField(row);
}

int32_t CScrSpin::Limited(int32_t number) const {
    // Two zeros mean no range. With 1 and 5, 7 becomes 5 and 0 becomes 1; if maximum is below
    // minimum, the result is minimum.
    if (minimum == 0 && maximum == 0)
        return number;
    return std::max(minimum, std::min(number, maximum));
}

void CScrSpin::ReadRange() {
    const size_t open = valueText.find('(');
    const std::string range = open == std::string::npos ? valueText : valueText.substr(open + 1);
    const size_t colon = range.find(':');
    minimum = DecimalToInt(range.substr(0, colon).c_str());
    // For "(1:5)" the text after the bracket is "1:5)", so the closing bracket still reaches
    // DecimalToInt with the 5. Without a colon maximum is 0.
    maximum = colon == std::string::npos ? 0 : DecimalToInt(range.substr(colon + 1).c_str());
}

bool CScrSpin::Update() {
    if (!CScrObj::Update())
        return false;
    listMode = false;
    minimum = maximum = 0;
    VariableStore& store = ScreenVariables();
    const size_t list = valueText.find("list");
    if (list != std::string::npos && list > 0) {
        store.BuildList(valueText, {}, texts, keys, -1);
        // An empty list leaves listMode off and both limits 0, so the plain number is shown
        // without a range. Otherwise the first and last keys are the limits, which takes the keys
        // to run from lowest to highest.
        if (!keys.empty()) {
            listMode = true;
            minimum = DecimalToInt(keys.front().c_str());
            maximum = DecimalToInt(keys.back().c_str());
        }
    } else {
        ReadRange();
    }
    boundVariable = linkName;
    // Brings a stored number into the range at once; without a range the store is not written.
    if (minimum != 0 || maximum != 0)
        store.SetNumber(boundVariable, Limited(store.GetNumber(boundVariable)));
    return true;
}

bool CScrSpin::OnScroll(CScrObj* source) {
    // A scroller with another link name is refused. Its value is a signed step: in the range 1 to
    // 5, a step of 3 from 4 stores 5.
    if (!visible || !source || source->linkName != linkName)
        return false;
    VariableStore& store = ScreenVariables();
    store.SetNumber(boundVariable, Limited(store.GetNumber(boundVariable) + source->value));
    return true;
}

std::string CScrSpin::ShownText() {
    const int32_t number = Limited(ScreenVariables().GetNumber(boundVariable));
    if (!listMode)
        return std::to_string(number);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (DecimalToInt(keys[i].c_str()) == number)
            return texts[i];
    }
    // A number that matches no key is used as an index from 0. With keys 0, 5 and 10, number 2
    // shows the third text.
    if (number >= 0 && static_cast<size_t>(number) < texts.size())
        return texts[static_cast<size_t>(number)];
    return {};
}

void CScrSpin::DrawContents(float depth, int32_t, TextStyle* style, TextStyle*) {
    if (!style || !style->font)
        return;
    POINT position{};
    PrintWidgetText(*this, *style, rect.left, rect.top, ShownText(), depth, position);
}
