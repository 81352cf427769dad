// Layouts including others through "QKVInclude": the included widgets come
// before the widget's own children and are bound like them; includes nest;
// a missing layout, a chain coming back to itself or going too deep stop
// there while the layout loads on.
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_TextBox.h>

namespace {

// Writes small layout files into the test's game folder and opens a host window that includes
// them. A piece must be written before the host is opened, as includes are resolved while the
// layout loads.
class LayoutIncludeTest : public BindingTest {
protected:
    // A layout file whose one root widget is named `root`, with children.
    void WritePiece(const std::string& name, const std::string& root,
                    const std::vector<std::pair<std::string, std::string>>& strings = {},
                    const std::string& children = {}) const {
        WriteGameFile("Base/Layout/" + name + ".layout",
                      "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                          WidgetXml("Widget", "VuxPanel", "0 0 50 50", root, strings, children) +
                          "</MyGUI>");
    }
    // The host widget of a new layout, including `include` under the key,
    // with its own child.
    MyGUI::Widget* OpenHost(const std::string& include, const std::string& key = "QKVInclude") {
        // Gives each host window a layout name of its own, "Host1", "Host2" and so on, so that one
        // test can open several without closing the earlier ones.
        static int number = 0;
        Open(PanelXml({}, WidgetXml("Widget", "VuxPanel", "0 0 100 100", "Host", {{key, include}},
                                    WidgetXml("Widget", "VuxPanel", "0 0 10 10", "Own", {}))),
             "Host" + std::to_string(++number));
        return Find("Host");
    }
    // Lists the direct children only, in the order the widget holds them, so that both nesting and
    // order can be compared.
    static std::vector<std::string> ChildNames(MyGUI::Widget* widget) {
        std::vector<std::string> names;
        for (size_t i = 0; i < widget->getChildCount(); ++i) {
            names.push_back(widget->getChildAt(i)->getName());
        }
        return names;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        // The search goes on one character after the last hit, so overlapping hits count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(LayoutIncludeTest, IncludedWidgetsComeFirstAndAreBound) {
    // Set before the host is opened, since the label takes its caption from the variable when it
    // is bound.
    variables.SetText("$unit", "Lannes");
    WritePiece("Piece", "PieceRoot", {},
               WidgetXml("TextBox", "TextBox", "0 0 50 20", "Label", {{"VuxVar", "$unit"}}));
    MyGUI::Widget* host = OpenHost("Piece.layout");
    EXPECT_EQ(ChildNames(host), (Names{"PieceRoot", "Own"}));
    // The caption is the proof of binding: the file gives the label only the name of the variable,
    // not the text.
    EXPECT_EQ(Find("Label")->castType<MyGUI::TextBox>()->getCaption().asUTF8(), "Lannes");
    // The key stays on the host after it has been carried out.
    EXPECT_EQ(host->getUserString("QKVInclude"), "Piece.layout");
}

TEST_F(LayoutIncludeTest, IncludesNest) {
    WritePiece("Inner", "InnerRoot");
    WritePiece(
        "Piece", "PieceRoot", {},
        WidgetXml("Widget", "VuxPanel", "0 0 10 10", "Middle", {{"QKVInclude", "Inner.layout"}}));
    MyGUI::Widget* host = OpenHost("Piece.layout");
    EXPECT_EQ(ChildNames(Find("Middle")), (Names{"InnerRoot"}));
    // From the innermost widget the way up is "Middle", then "PieceRoot", which is the host's
    // first child because included widgets precede its own.
    EXPECT_EQ(Find("InnerRoot")->getParent()->getParent(), host->getChildAt(0));
}

TEST_F(LayoutIncludeTest, LongerKeysAndMissingLayoutsIncludeNothing) {
    WritePiece("Piece", "PieceRoot");
    // The layout named here exists, so only the key can be the reason that nothing is included: it
    // has to match in full, not just at its start.
    EXPECT_EQ(ChildNames(OpenHost("Piece.layout", "QKVIncludeX")), (Names{"Own"}));
    MyGUI::Widget* host = OpenHost("Nowhere.layout");
    EXPECT_EQ(ChildNames(host), (Names{"Own"})) << "the layout loads on";
    // The missing file is reported in the GUI library's log, not in the one the refused chains
    // below are written to.
    EXPECT_NE(GuiLogText().find("Nowhere.layout"), std::string::npos);
}

TEST_F(LayoutIncludeTest, SelfAndDeepChainsStopOnceEach) {
    // The host may include the file once. Its root then asks for the same file again, which is
    // already being loaded further up the chain, so that request is refused and "LoopRoot" stays
    // without children.
    WritePiece("Loop", "LoopRoot", {{"QKVInclude", "Loop.layout"}});
    MyGUI::Widget* host = OpenHost("Loop.layout");
    MyGUI::Widget* loop = host->getChildAt(0);
    EXPECT_EQ(ChildNames(loop), (Names{})) << "the copy inside stops";
    EXPECT_EQ(Count(LogText(), "'Loop.layout' in 'LoopRoot' stopped"), 1u);

    // Each file includes the next, so the chain would be 20 deep. The last one names a
    // "Deep20.layout" that is never written, but loading stops well before it.
    for (int n = 0; n < 20; ++n) {
        WritePiece("Deep" + std::to_string(n), "Deep" + std::to_string(n) + "Root",
                   {{"QKVInclude", "Deep" + std::to_string(n + 1) + ".layout"}});
    }
    OpenHost("Deep0.layout");
    // "Deep0" to "Deep15" make 16 levels, and the seventeenth is refused. The refusal is logged
    // once, as nothing below it is loaded that could ask again.
    EXPECT_NE(Find("Deep15Root"), nullptr);
    EXPECT_EQ(Find("Deep16Root"), nullptr);
    EXPECT_EQ(Count(LogText(), "includes deep"), 1u);
}
