#include "game/gui/LayoutInclude.h"

#include "game/foundation/log/GameLog.h"

#include <MyGUI_LayoutManager.h>
#include <MyGUI_Widget.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxIncludeDepth = 16;

// The layouts being included now, outermost first.
std::vector<std::string> including;

struct IncludeScope {
    explicit IncludeScope(const std::string& name) { including.push_back(name); }
    ~IncludeScope() { including.pop_back(); }
    IncludeScope(const IncludeScope&) = delete;
    IncludeScope& operator=(const IncludeScope&) = delete;
};

// A chain that comes back to a layout it is including, or goes deeper than
// the limit, stops there; the layout loads on without that piece.
void OnAddUserString(MyGUI::Widget* widget, const std::string& key, const std::string& value) {
    if (key != "QKVInclude") {
        return;
    }
    if (std::find(including.begin(), including.end(), value) != including.end()) {
        Log("Layout include of '%s' in '%s' stopped: it is being included already", value.c_str(),
            widget->getName().c_str());
        return;
    }
    if (including.size() >= kMaxIncludeDepth) {
        Log("Layout include of '%s' in '%s' stopped: more than %zu includes deep", value.c_str(),
            widget->getName().c_str(), kMaxIncludeDepth);
        return;
    }
    IncludeScope scope(value);
    MyGUI::LayoutManager::getInstance().loadLayout(value, "", widget);
}

} // namespace

void InstallLayoutInclude() {
    MyGUI::LayoutManager::getInstance().eventAddUserString += MyGUI::newDelegate(OnAddUserString);
}

void RemoveLayoutInclude() {
    if (MyGUI::LayoutManager* manager = MyGUI::LayoutManager::getInstancePtr()) {
        manager->eventAddUserString -= MyGUI::newDelegate(OnAddUserString);
    }
    including.clear();
}
