/*
 * Turns the lines behind a source key into one page of hyper text and gives it to the box. The
 * page is built on binding and rebuilt as a whole when a watched variable changes while the box is
 * visible. List requests use the same key, split at its first ':', to decide whether they concern
 * this box.
 */
#include "game/gui/CMGHyper.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/gui/HyperTextBox.h"
#include "game/gui/SLayout.h"
#include "game/screens/text/ScreenText.h"

#include <algorithm>
#include <vector>

namespace {

// The key's part before its first ':' into `prefix`; the rest is returned.
std::string SplitSource(std::string source, std::string& prefix) {
    CsvGetField(source, ':', prefix, 1);
    return source;
}

} // namespace

std::string CMGHyper::Source() const {
    return GetWidgetUserString(widget, "QKVText");
}

void CMGHyper::BuildPage() {
    auto* box = widget->castType<MyGUI::HyperTextBox>();
    if (!App.variables) {
        return;
    }
    std::vector<std::string> lines{box->getPageFileName()};
    ResolveScreenText(Source(), lines, *App.variables);
    // Without lines the page is one empty centred paragraph, so the box never gets an empty text.
    std::string page = lines.empty() ? "<p align='center'></p>" : "";
    for (const std::string& line : lines) {
        // "Hello" becomes "<p>Hello</p>"; a line that already contains "<p" is passed on as
        // written.
        page += line.find("<p") != std::string::npos ? line : "<p>" + line + "</p>";
    }
    box->clear();
    box->addText(page);
    box->updateContent();
}

void CMGHyper::Bind() {
    CMGObj::Bind();
    widget->castType<MyGUI::HyperTextBox>()->eventLinkClick +=
        MyGUI::newDelegate(layout, &SLayout::OnHyperLink);
    if (!Source().empty()) {
        BuildPage();
    }
}

std::string CMGHyper::DependentNames(const std::string& name) {
    const bool watched =
        std::find(dependencies.begin(), dependencies.end(), name) != dependencies.end();
    if (visible && watched && !name.empty() && !Source().empty()) {
        BuildPage();
    }
    return {};
}

std::string CMGHyper::SelectListItem(const std::string& name, const std::string& value) {
    std::string prefix;
    const std::string rest = SplitSource(Source(), prefix);
    // With the key "Topics:Chosen", a selection in "Topics" stores its value in "Chosen" and
    // returns that name. An empty result means nothing was stored.
    if (prefix != name || rest.empty() || !App.variables) {
        return {};
    }
    App.variables->SetText(rest, value);
    return rest;
}

int32_t CMGHyper::RemoveListItem(const std::string& list, const std::string*, const std::string*) {
    std::string prefix;
    SplitSource(Source(), prefix);
    // The whole page goes, whatever key or text was given; the result is -1 in either case.
    if (prefix == list) {
        auto* box = widget->castType<MyGUI::HyperTextBox>();
        box->clear();
        box->updateContent();
    }
    return -1;
}
