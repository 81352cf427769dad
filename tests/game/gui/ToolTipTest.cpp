// The tool-tip window: made from the layout a widget names, filled as the tip
// handler routes title and text, sized to its text and kept beside the
// pointer on the screen; and the layout template it is built on.
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Gui.h>
#include <MyGUI_LanguageManager.h>
#include <MyGUI_ListBox.h>

namespace {

// A tip layout of 200x60 whose text area is 180x20 (margin 40).
std::string TipLayout(const std::string& descType = "EditBox",
                      const std::string& descName = "text_Desc") {
    // The two parameters let a test spoil only the description widget, by type or by name, while
    // the title stays valid. The window's height of 60 less the text's 20 gives 40, the amount the
    // size check adds to the measured text in both directions.
    return "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
           WidgetXml("Widget", "VuxPanel", "0 0 200 60", "Tip", {},
                     WidgetXml("TextBox", "TextBox", "10 5 180 15", "text_Name", {}) +
                         WidgetXml(descType, "TextBox", "10 25 180 20", descName, {}),
                     "ToolTip") +
           "</MyGUI>";
}

// A button whose tip comes from a variable; the layout sets its tool-tip need.
std::string VarButtonXml() {
    return "<Widget type=\"Button\" skin=\"Button\" position=\"0 30 20 20\" name=\"Var\">"
           "<Property key=\"NeedToolTip\" value=\"true\"/>"
           "<UserString key=\"QKVTipVar\" value=\"$tipvar\"/></Widget>";
}

// Tests the tool-tip window from its layout file to its place on the screen. Opening a panel with
// a "ToolTip" string builds the window hidden; Show events on the panel's widgets then fill, size
// and show it, Move places it again and Hide puts it away. The events are raised directly, so no
// hover delay is involved, but the pointer has to be moved first because the window is placed
// beside it.
class ToolTipTest : public BindingTest {
protected:
    // Tip.layout is there for each test; tests that need a broken or a second layout write their
    // own file.
    void SetUp() override {
        BindingTest::SetUp();
        WriteGameFile("Base/Layout/Tip.layout", TipLayout());
    }
    // Sends the widget's tip event of the kind at the pointer.
    static void Tip(MyGUI::Widget* widget, MyGUI::ToolTipInfo::ToolTipType type,
                    size_t index = MyGUI::ITEM_NONE) {
        // The point in the event stays at 0, 0, so the window's place can only come from the
        // injected mouse position. The default index says that no list item is meant.
        widget->eventToolTip(widget, MyGUI::ToolTipInfo(type, index, MyGUI::IntPoint()));
    }
    static MyGUI::Widget* TipWidget(SLayout& layout, const std::string& name) {
        MyGUI::LanguageManager::getInstance().addUserTag("IDTipHello", "Hello there");
        MyGUI::Widget* window = layout.toolTip->getMainWidget();
        for (size_t i = 0; i < window->getChildCount(); ++i) {
            // Each opening puts its own prefix before the names in the file, so only the end of a
            // name can be compared. Just the direct children are searched, and null means that
            // none matches.
            if (window->getChildAt(i)->getName().ends_with(name)) {
                return window->getChildAt(i);
            }
        }
        return nullptr;
    }
};

} // namespace

// Three ways to fail: no file at all, a file without "text_Desc", and one where that name belongs
// to a plain Widget. In each case the panel itself still opens, its tool tip stays null and the
// log names the layout.
TEST_F(ToolTipTest, MissingOrIncompleteTipLayoutsGiveNoWindow) {
    WriteGameFile("Base/Layout/NoDesc.layout", TipLayout("EditBox", "other"));
    WriteGameFile("Base/Layout/WrongDesc.layout", TipLayout("Widget"));
    for (const char* name : {"Absent", "NoDesc", "WrongDesc"}) {
        SLayout& layout = Open(PanelXml({{"ToolTip", name}}));
        EXPECT_EQ(layout.toolTip, nullptr) << name;
        EXPECT_NE(LogText().find("no tool-tip window from '" + std::string(name) + "'"),
                  std::string::npos);
        App.layoutRegistry->CloseTopLayout();
    }
}

// The inner widget's string is met after the panel's and takes its place. The two windows made by
// hand share one file, which works only because their widget names differ; the lookup passes false
// so that a missing "Tip" gives null instead of an exception.
TEST_F(ToolTipTest, ALaterToolTipReplacesTheWindowAndOneFileOpensTwice) {
    WriteGameFile("Base/Layout/Other.layout", TipLayout());
    SLayout& layout =
        Open(PanelXml({{"ToolTip", "Tip"}},
                      WidgetXml("Widget", "VuxPanel", "0 0 5 5", "Inner", {{"ToolTip", "Other"}})));
    ASSERT_NE(layout.toolTip, nullptr);
    EXPECT_FALSE(layout.toolTip->getMainWidget()->getVisible()) << "made hidden";
    EXPECT_NE(TipWidget(layout, "text_Name"), nullptr);

    MyGUI::ToolTip second("Tip.layout");
    MyGUI::ToolTip third("Tip.layout");
    EXPECT_NE(second.getMainWidget(), third.getMainWidget());
    EXPECT_EQ(MyGUI::Gui::getInstance().findWidgetT("Tip", false), nullptr)
        << "each opening names its widgets apart";
}

// The tip text goes to "text_Name" and the tip title to "text_Desc", so "Charge" is expected in
// the title widget and "Cavalry" in the one below it.
TEST_F(ToolTipTest, TipTextFillsTheTitleAndTheWindowFollowsThePointer) {
    variables.SetText("$tipvar", "IDTipHello");
    SLayout& layout = Open(PanelXml(
        {{"ToolTip", "Tip"}},
        WidgetXml("Button", "Button", "0 0 20 20", "Plain",
                  {{"QKVTip", "Charge"}, {"QKVTipTitle", "Cavalry"}}) +
            VarButtonXml() +
            WidgetXml("ListBox", "VuxPanel", "30 0 50 50", "List", {{"QKVTip", "unused"}})));
    MyGUI::LanguageManager::getInstance().addUserTag("IDTipHello", "Hello there");
    MyGUI::Widget* window = layout.toolTip->getMainWidget();
    MyGUI::Widget* title = TipWidget(layout, "text_Name");
    MyGUI::Widget* text = TipWidget(layout, "text_Desc");
    // The XML of this button sets no tool-tip need, unlike "Var", so the flag must come from its
    // tip strings.
    EXPECT_TRUE(Find("Plain")->getNeedToolTip());

    Manager().InjectMouseMove(300, 200, 0);
    Tip(Find("Plain"), MyGUI::ToolTipInfo::Show);
    EXPECT_TRUE(window->getVisible());
    EXPECT_EQ(title->castType<MyGUI::TextBox>()->getCaption(), "Charge");
    EXPECT_EQ(text->castType<MyGUI::TextBox>()->getCaption(), "Cavalry");
    // The window starts 10 pixels right of and below the pointer: 300 + 10 and 200 + 10.
    EXPECT_EQ(window->getPosition(), MyGUI::IntPoint(310, 210));
    // Measured from the live widget rather than written as a number, since the text's size depends
    // on the font.
    const MyGUI::IntSize measured = text->castType<MyGUI::TextBox>()->getTextSize();
    EXPECT_EQ(window->getSize(), MyGUI::IntSize(40 + measured.width, 40 + measured.height));

    Tip(Find("Var"), MyGUI::ToolTipInfo::Show);
    // The variable holds a tag name, and the title shows the text registered for it, not the name.
    EXPECT_EQ(title->castType<MyGUI::TextBox>()->getCaption(), "Hello there");

    auto* list = Find("List")->castType<MyGUI::ListBox>();
    list->addItem("Second Corps");
    Tip(list, MyGUI::ToolTipInfo::Show, 0);
    // For an item of a list the tip is the item's text; the list's own "QKVTip" is passed over.
    EXPECT_EQ(title->castType<MyGUI::TextBox>()->getCaption(), "Second Corps");

    // This close to the screen's corner the window would run off both edges, so it is placed on
    // the other side with the same gap of 10: its right edge at 1009 and its bottom at 753.
    Manager().InjectMouseMove(1019, 763, 0);
    Tip(Find("Plain"), MyGUI::ToolTipInfo::Move);
    EXPECT_EQ(window->getRight(), 1019 - 10) << "flipped left of the pointer";
    EXPECT_EQ(window->getBottom(), 763 - 10) << "and above it";

    Tip(Find("Plain"), MyGUI::ToolTipInfo::Hide);
    EXPECT_FALSE(window->getVisible());
}
