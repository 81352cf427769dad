// Builds a layout window from arbitrary bytes: a tree of up to 16 widgets of
// a few kinds, each with user strings whose keys the binding reads and whose
// values come from the input (commands, conditions, grids, tips, variables,
// includes of other layouts). The window is opened, every button in it
// clicked with both mouse buttons, updated once as a frame would, and closed.
#include "game/app/gui/CQKVBaseMgr.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"
#include "tests/support/HeadlessGui.h"

#include <MyGUI_Button.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxWidgets = 16;
// kTypes and kSkins are parallel: one kind byte indexes both, so they need the same length and
// order. ImageBox appears twice to be built once with its own skin and once with VuxCompass.
constexpr std::array<const char*, 9> kTypes = {"Widget",  "Button",      "TextBox",
                                               "Window",  "ImageBox",    "ImageBox",
                                               "EditBox", "ProgressBar", "ScrollBar"};
constexpr std::array<const char*, 9> kSkins = {"VuxPanel", "Button",      "TextBox",
                                               "Window",   "ImageBox",    "VuxCompass",
                                               "EditBox",  "ProgressBar", "ScrollBarH"};
// Picked by a byte modulo the length, so adding or reordering keys changes what a stored input
// builds.
constexpr std::array<const char*, 31> kKeys = {
    "COMMAND",     "OnClick",      "OnClick1",     "OnUnClick",      "OnCheck",     "RadioBase",
    "RunDepends",  "OnRightClick", "OnRightCheck", "QKVNoClickComm", "QKVGridSize", "QKVGrid",
    "QKVSpecial",  "QKVTip",       "QKVTipVar",    "ToolTip",        "QKVDrawCond", "QKVExecCond",
    "QKVBarVal",   "QKVDepends1",  "LayoutType",   "QKVAlign",       "VuxVar",      "OnProg",
    "OnProgMax",   "OnEdit",       "OnSlider",     "IndexBase",      "QKVInclude",  "QKVUpdate",
    "QKVCheckCond"};

// Reads the input a byte at a time; zero once it is used up.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    // Zeros past the end make each choice fall on index or count 0, so a widget cut short by the
    // input still completes.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    // Up to the next 0xFF byte, as XML attribute text.
    std::string Value() {
        // The text lands inside a quoted XML attribute, so markup characters are escaped and
        // anything outside printable ASCII becomes a space. Bytes 41 26 FF give an A and an
        // escaped ampersand, and the FF is consumed.
        std::string text;
        while (More()) {
            const uint8_t c = Next();
            if (c == 0xFF) {
                break;
            }
            if (c == '&' || c == '<' || c == '>' || c == '"' || c < 0x20 || c > 0x7E) {
                text += c == '&'   ? "&amp;"
                        : c == '<' ? "&lt;"
                        : c == '>' ? "&gt;"
                        : c == '"' ? "&quot;"
                                   : " ";
            } else {
                text += static_cast<char>(c);
            }
        }
        return text;
    }
};

struct Node {
    // The start tag and user strings without the end tag, which Emit adds after the children.
    std::string open;
    std::vector<size_t> children;
};

std::string Emit(const std::vector<Node>& nodes, size_t index) {
    std::string text = nodes[index].open;
    // A child has a higher index than its parent, so the recursion ends, at most kMaxWidgets deep.
    for (size_t child : nodes[index].children) {
        text += Emit(nodes, child);
    }
    return text + "</Widget>";
}

std::string LayoutFrom(Bytes& in) {
    std::vector<Node> nodes;
    while (in.More() && nodes.size() < kMaxWidgets) {
        const size_t kind = in.Next() % kTypes.size();
        const std::string position = std::to_string(in.Next() % 200) + " " +
                                     std::to_string(in.Next() % 200) + " " +
                                     std::to_string(in.Next()) + " " + std::to_string(in.Next());
        Node node;
        node.open = std::string("<Widget type=\"") + kTypes[kind] + "\" skin=\"" + kSkins[kind] +
                    "\" position=\"" + position + "\" name=\"W" + std::to_string(nodes.size()) +
                    "\"" + (nodes.empty() ? " layer=\"Back\">" : ">");
        for (int strings = in.Next() % 4; strings > 0; --strings) {
            const char* key = kKeys[in.Next() % kKeys.size()];
            node.open +=
                std::string("<UserString key=\"") + key + "\" value=\"" + in.Value() + "\"/>";
        }
        if (!nodes.empty()) {
            // The parent is chosen among nodes already made, before the new one is pushed, so
            // size() is the new node's index. With three nodes, a byte of 5 hangs W3 under W2. No
            // cycle can form, and every node descends from W0, the only one with a layer.
            nodes[in.Next() % nodes.size()].children.push_back(nodes.size());
        }
        nodes.push_back(std::move(node));
    }
    return nodes.empty() ? std::string() : Emit(nodes, 0);
}

void ClickButtons(MyGUI::Widget* widget, CQKVBaseMgr& manager) {
    if (widget->isType<MyGUI::Button>() && widget->getInheritedVisible()) {
        const MyGUI::IntCoord at = widget->getAbsoluteCoord();
        for (int32_t button : {0, 1}) {
            manager.InjectMouseMove(at.left + 1, at.top + 1, 0);
            manager.InjectMousePress(at.left + 1, at.top + 1, button);
            manager.InjectMouseRelease(at.left + 1, at.top + 1, button);
            // A click can run a command from the input that closes layouts. Once none is left, the
            // walk stops before touching the widget again.
            if (manager.layouts.empty()) {
                return;
            }
        }
    }
    // The child count is read anew on each pass because a click may change the tree. Hidden
    // buttons are not clicked, but their children are still visited.
    for (size_t i = 0; i < widget->getChildCount() && !manager.layouts.empty(); ++i) {
        ClickButtons(widget->getChildAt(i), manager);
    }
}

// Commands that widgets hand on go nowhere; there is no battle.
struct QuietServices : GuiServices {
    void HandleUserCommand(const GameCommand&) override {}
    bool BattleTerrainLoaded() override { return false; }
    int32_t CommandableUnitId(int32_t) override { return -1; }
    int32_t CurrentUnitAllegiance() override { return 3; }
};

struct Session {
    // dir is declared before gui because Prepare fills it while gui is being constructed.
    Session() : gui("memory", Prepare(dir)) {
        App.variables = &variables;
        InstallGuiServices(&services);
    }
    static std::string Prepare(TempDir& folder) {
        const std::string game = folder.path() + "/Game/";
        std::filesystem::create_directories(game + "Base/Layout");
        std::filesystem::copy(std::string(VUX_CONTENT_DIR) + "/Base/Layout", game + "Base/Layout",
                              std::filesystem::copy_options::recursive);
        return game;
    }
    TempDir dir;
    HeadlessGui gui;
    VariableStore variables;
    QuietServices services;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    if (!session.gui.Ok() || size > 4096) {
        return 0;
    }
    Bytes in{data, size};
    const std::string widgets = LayoutFrom(in);
    if (widgets.empty()) {
        return 0;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before
    // PushLayout reads it.
    std::ofstream(GameFolder + "Base/Layout/Fuzz.layout", std::ios::binary)
        << "<MyGUI type=\"Layout\" version=\"3.2.0\">" << widgets << "</MyGUI>";
    CQKVBaseMgr& manager = *App.layoutRegistry->manager;
    App.layoutRegistry->PushLayout("Fuzz");
    // A layout may fail to open, and clicks may close it, so the list is checked before each use.
    if (!manager.layouts.empty()) {
        ClickButtons(manager.layouts.front()->FirstRoot(), manager);
    }
    if (!manager.layouts.empty()) {
        manager.layouts.front()->UpdateAll();
    }
    // The session is shared by all inputs, so layouts and queued commands must be gone before the
    // next one. The queue is run repeatedly because a single run is not taken to empty it.
    App.layoutRegistry->CloseAllLayouts();
    manager.DropClosedLayouts();
    while (!App.commandQueue.Records().empty()) {
        App.commandQueue.RunCommandQueue(false, true, 0);
    }
    return 0;
}
