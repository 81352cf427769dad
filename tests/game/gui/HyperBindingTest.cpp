// A page box in a layout window: its wrapper builds the page from its source
// key, builds it again when a watched variable changes, stores a selected
// value and empties the page on a clear; a clicked link loads its page.
#include "tests/game/gui/HyperFixture.h"

namespace {

// Opens a page box in a layout window and drives it through the window's own entry points: a
// changed variable, a selected value, a list clear and a clicked link. OpenPage binds the box to a
// source key and makes "$msgtxt" its watched variable, so a variable must be set before the window
// opens to appear on the first page. Changing the variable later does not rebuild the page by
// itself; the window has to be told with OnVarChanged.
class HyperBindingTest : public HyperTest {
protected:
    // Opens a window holding a page box bound to the key.
    void OpenPage(const std::string& source) {
        Open(PanelXml({},
                      WidgetXml("HyperTextBox", "HyperTextBox", "0 0 300 200", "Page",
                                {{"QKVText", source}, {"QKVDepends1", "$msgtxt"}}),
                      "100 100 300 200"));
        // The box comes from the layout, not from MakeBox, so it has to be stored here before
        // Words, Word and Paragraph can be used.
        box = Find("Page")->castType<MyGUI::HyperTextBox>();
    }
    SLayout& Window() { return *Manager().layouts.front(); }
};

} // namespace

TEST_F(HyperBindingTest, TheSourceKeyFillsThePageAndAWatchedChangeRefillsIt) {
    variables.SetText("$msgtxt", "Hello <b>there</b>");
    OpenPage("msgtxt");
    // The text has no paragraph element, and the page box shows text only inside one, so the
    // binding must have supplied the paragraph.
    EXPECT_EQ(Words(), (std::vector<std::string>{"Hello|there"}));
    EXPECT_EQ(Word(0, 1)->getFontName(), "Bold");
    variables.SetText("$msgtxt", "<p align='center'>centred</p>");
    // The variable already holds the new text here. A change reported under another name must
    // leave the old page standing.
    Window().OnVarChanged("$other", {});
    EXPECT_EQ(Words(), (std::vector<std::string>{"Hello|there"})) << "not watched";
    Window().OnVarChanged("$msgtxt", {});
    EXPECT_EQ(Words(), (std::vector<std::string>{"centred"}));
    EXPECT_TRUE(Paragraph(0)->castType<MyGUI::WrapPanel>()->getContentAlign().isHCenter())
        << "a line holding a paragraph is taken as it is";
}

TEST_F(HyperBindingTest, ASelectedValueIsStoredAndAClearEmptiesThePage) {
    variables.SetText("$msgtxt", "first");
    // The part after the colon names the variable that receives a selected value; the part before
    // it is the key that SetValue and RemoveListItem must match.
    OpenPage("msgtxt:$msgtxt");
    EXPECT_EQ(Words(), (std::vector<std::string>{"first"}));
    Window().SetValue("other", "ignored");
    EXPECT_EQ(Words(), (std::vector<std::string>{"first"}));
    Window().SetValue("msgtxt", "second value");
    std::string text;
    EXPECT_EQ(variables.GetText("$msgtxt", text), "second value");
    EXPECT_EQ(Words(), (std::vector<std::string>{"second|value"})) << "the stored value spreads";
    // A clear for another key leaves the one paragraph in place.
    Window().RemoveListItem("other", nullptr, nullptr);
    EXPECT_EQ(box->getParagraphCount(), 1u);
    Window().RemoveListItem("msgtxt", nullptr, nullptr);
    EXPECT_EQ(box->getParagraphCount(), 0u);
}

TEST_F(HyperBindingTest, ALinkLoadsThePageItNames) {
    WriteGameFile("Base/Layout/Linked.txt", "<p>linked page</p>");
    // One link for each outcome: a bare file name, a name with a path, and no target at all.
    variables.SetText("$msgtxt", "<p><url value='Linked.txt'>on</url> <url value='..\\x'>up</url>"
                                 " <url>none</url></p>");
    OpenPage("msgtxt");
    ASSERT_EQ(Words(), (std::vector<std::string>{"on|up|none"}));
    // Clicked first because it leaves the page in place; the link clicked next replaces the page
    // and its links.
    Click(Word(0, 2));
    EXPECT_EQ(Words(), (std::vector<std::string>{"on|up|none"})) << "an empty link does nothing";
    Click(Word(0, 0));
    EXPECT_EQ(Words(), (std::vector<std::string>{"linked|page"}));
    EXPECT_EQ(box->getPageFileName(), "Linked.txt");
    // The linked page has replaced the three links, so the page is built from the variable again
    // before the second one is clicked. Its target is not a bare name and leads to the
    // missing-page heading.
    Window().OnVarChanged("$msgtxt", {});
    Click(Word(0, 1));
    EXPECT_EQ(Words(), (std::vector<std::string>{"Zelk|Software|Development,|Inc."}));
}
