/*
 * Builds screens from layout rows. Each row's keyword picks a maker from a table, the new widget
 * reads its own fields from the rest of the row, and it is then appended to the screen opened
 * last. Row order thus becomes widget order, which the screen's searches depend on. One rectangle
 * is passed by reference through all rows, so what a background sets there reaches the rows after
 * it.
 */
#include "game/screens/widgets/ScreenWidgetFactory.h"

#include "game/foundation/log/GameLog.h"
#include "game/screens/widgets/CScrText.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrFormat.h"
#include "game/screens/widgets/ScrListMenu.h"
#include "game/screens/widgets/ScrLists.h"
#include "game/screens/widgets/ScrMap.h"
#include "game/screens/widgets/ScrPlainWidgets.h"
#include "game/screens/widgets/ScrScroll.h"
#include "game/screens/widgets/ScrSpin.h"

#include <functional>
#include <unordered_map>

namespace {

using Maker = std::function<std::unique_ptr<CScrObj>()>;

// Serves kinds that are built without arguments; those that need a constructor argument have their
// own lambda in the table.
template <class Kind> Maker Make() {
    return [] { return std::make_unique<Kind>(); };
}

const std::unordered_map<std::string, Maker>& Kinds() {
    // Built on the first call and kept for the rest of the run, so later lookups share one table.
    // The match is exact, including upper case.
    static const std::unordered_map<std::string, Maker> kinds = {
        {"NEW", Make<CScrBack>()},
        {"GRAPHIC", Make<CScrGraphic>()},
        {"SETVAR", Make<CScrVar>()},
        {"TEXT", Make<CScrText>()},
        {"FRAME", Make<CScrFrame>()},
        {"PROGBAR", Make<CScrProg>()},
        {"BASEFONT", Make<CScrFont>()},
        {"HIGHFONT", Make<CScrHighFont>()},
        {"VARFONT", Make<CScrVarFont>()},
        {"RADIO", Make<CScrRadio>()},
        {"CHECK", Make<CScrCheck>()},
        {"BUTTON", Make<CScrButt>()},
        {"DEFBUTTON", Make<CScrButt>()},
        {"CANBUTTON", Make<CScrButt>()},
        {"PICT", Make<CScrPict>()},
        {"COMMAND", Make<CScrComm>()},
        {"LIST", Make<CScrList>()},
        {"LISTMENU", Make<CScrListMenu>()},
        {"CHECKLIST", Make<CScrChkList>()},
        {"LISTCOL", Make<CScrListCol>()},
        {"LISTTEXT", Make<CScrListTxt>()},
        {"SCROLL", Make<CScrScroll>()},
        {"THUMB", Make<CScrThumb>()},
        {"EDIT", Make<CScrEdit>()},
        {"PASS", [] { return std::make_unique<CScrEdit>(true); }},
        {"HEDIT", Make<CScrHEdit>()},
        {"SPIN", Make<CScrSpin>()},
        {"FORMAT", Make<CScrFormat>()},
        {"MAP", Make<CScrMap>()},
        {"CMDMAP", [] { return std::make_unique<CScrCmdMap>(false); }},
        {"COURMAP", [] { return std::make_unique<CScrCmdMap>(true); }},
        {"MAPICONS", Make<CScrMapIcons>()},
    };
    return kinds;
}

bool IsButton(const std::string& keyword) {
    return keyword == "BUTTON" || keyword == "DEFBUTTON" || keyword == "CANBUTTON";
}

} // namespace

CScrObj* CreateScreenWidget(const std::string& keyword, RECT& screenRect, ScrScreen& screen,
                            std::string& row) {
    const auto found = Kinds().find(keyword);
    // Leaves before the row or the screen is changed, so an unknown keyword adds nothing.
    if (found == Kinds().end())
        return nullptr;
    std::unique_ptr<CScrObj> widget = found->second();
    // Three keywords share one class, so the keyword goes back in front for ParseRow to see: with
    // DEFBUTTON, "a,b" becomes "DEFBUTTON,a,b".
    if (IsButton(keyword))
        row = keyword + "," + row;
    // The widget is not yet in screen.widgets while it parses, so a search of the screen from
    // ParseRow cannot find it or any later row.
    widget->ParseRow(screen, row, screenRect);
    screen.widgets.push_back(std::move(widget));
    // The move has emptied the local pointer, so the address is read from the vector. It stays
    // valid as the vector grows, because only the owning pointers move.
    return screen.widgets.back().get();
}

void ScreenRowReader::ReadRow(std::string line, const std::string& file, int32_t lineNumber) {
    if (line.empty() || line[0] == ',')
        return;
    const std::string keyword = PopField(line);
    if (keyword == "NEW") {
        // Takes the screen name off the line, so the background widget gets only the fields after
        // it.
        screens_.push_back(std::make_unique<ScrScreen>(PopField(line)));
        // Stays valid when more screens are added, since each is allocated on its own. The
        // vector's owner must not remove this screen while rows are still being read into it.
        current_ = screens_.back().get();
    } else if (!current_) {
        Log("%s line %d: %s before the first NEW row skipped", file.c_str(), lineNumber,
            keyword.c_str());
        return;
    }
    // A NEW row comes here too, which makes the background the first widget of its screen.
    if (!CreateScreenWidget(keyword, screenRect_, *current_, line))
        Log("%s line %d: unknown screen widget %s skipped", file.c_str(), lineNumber,
            keyword.c_str());
}
