// The GUI fixture with layouts written as XML, a wrapper that records the
// offers it gets, and the small makers of widget XML.
#pragma once

#include "game/gui/SLayout.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <map>
#include <string>
#include <vector>

// Records every variable it is asked about and every value it is offered;
// answers from its table.
struct RecordingWrapper : CMGObj {
    RecordingWrapper(MyGUI::Widget* widget, SLayout* layout, std::string tag,
                     std::vector<std::string>& log)
        : CMGObj(widget, layout), tag(std::move(tag)), log(log) {}
    std::string DependentNames(const std::string& name) override {
        log.push_back(tag + ":" + name);
        const auto found = dependents.find(name);
        return found == dependents.end() ? std::string() : found->second;
    }
    std::string SelectListItem(const std::string& name, const std::string& value) override {
        log.push_back(tag + " select " + name + "=" + value);
        return selectAnswer;
    }
    void Update() override {
        log.push_back(tag + " update");
        CMGObj::Update();
    }
    std::string tag;
    std::vector<std::string>& log;
    std::map<std::string, std::string> dependents;
    std::string selectAnswer;
};

class BindingTest : public GuiTest {
protected:
    // Opens the widgets' XML as the layout "Test" on a started GUI.
    SLayout& Open(const std::string& widgets, const std::string& name = "Test") {
        WriteGameFile("Base/Layout/" + name + ".layout",
                      "<MyGUI type=\"Layout\" version=\"3.2.0\">" + widgets + "</MyGUI>");
        if (!App.layoutRegistry) {
            StartGui();
        }
        App.layoutRegistry->PushLayout(name);
        return *Manager().layouts.front();
    }
    // Appends a recording wrapper on the layout's first root.
    RecordingWrapper& Record(SLayout& layout, const std::string& tag) {
        auto wrapper = std::make_unique<RecordingWrapper>(layout.FirstRoot(), &layout, tag, log);
        RecordingWrapper& made = *wrapper;
        layout.wrappers.push_back(std::move(wrapper));
        return made;
    }
    static MyGUI::Widget* Find(const std::string& name) {
        return Manager().layouts.front()->FirstRoot()->findWidget(name);
    }
    // Presses and releases the button at the widget's middle through the GUI shell.
    void Click(MyGUI::Widget* widget, int32_t button = 0) {
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        Manager().InjectMouseMove(at.left + at.width / 2, at.top + at.height / 2, 0);
        Manager().InjectMousePress(at.left + at.width / 2, at.top + at.height / 2, button);
        Manager().InjectMouseRelease(at.left + at.width / 2, at.top + at.height / 2, button);
    }

    std::vector<std::string> log;
};

// A widget element of the type, skin and place, with user strings (key,
// value pairs) and children.
inline std::string WidgetXml(const std::string& type, const std::string& skin,
                             const std::string& position, const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& strings,
                             const std::string& children = {}, const std::string& layer = {}) {
    std::string text = "<Widget type=\"" + type + "\" skin=\"" + skin + "\" position=\"" +
                       position + "\" name=\"" + name + "\"" +
                       (layer.empty() ? std::string() : " layer=\"" + layer + "\"") + ">";
    for (const auto& [key, value] : strings) {
        text += "<UserString key=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return text + children + "</Widget>";
}

// A root panel on the "Back" layer.
inline std::string PanelXml(const std::vector<std::pair<std::string, std::string>>& strings,
                            const std::string& children = {},
                            const std::string& position = "100 100 200 100") {
    return WidgetXml("Widget", "VuxPanel", position, "Panel", strings, children, "Back");
}
