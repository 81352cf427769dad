// The page box: paragraphs and words from the markup, their styles, links,
// colours, images, blank lines, pages read by caption (a language key, a
// missing or non-bare name) and a skin without its panels.
#include "tests/game/gui/HyperFixture.h"

#include <MyGUI_Exception.h>
#include <MyGUI_Gui.h>
#include <MyGUI_ImageBox.h>
#include <MyGUI_InputManager.h>
#include <MyGUI_LanguageManager.h>

namespace {

using HyperTextBoxTest = HyperTest;

// Feeds markup to a page box and inspects the widgets it builds: one panel per paragraph, holding
// a child for each word, link, image or tab gap. Most cases go through Show, which clears the
// page, adds the markup and updates the layout, so positions can be read straight afterwards.
// Pages read from files go through the caption or loadPage, and these words are the heading shown
// when a name cannot be loaded. Widgets fetched from one page must be fetched again after the next
// Show.
const std::vector<std::string> kMissingHeading = {"Zelk|Software|Development,|Inc."};

} // namespace

TEST_F(HyperTextBoxTest, WordsStandOneSpacerApartOnTheirBottomLine) {
    MakeBox();
    Show("<p>Hello world</p>");
    ASSERT_EQ(Words(), (std::vector<std::string>{"Hello|world"}));
    const MyGUI::IntCoord hello = Word(0, 0)->getCoord();
    const MyGUI::IntCoord world = Word(0, 1)->getCoord();
    // The 4 is the width of the skin's spacer. Both coordinates are relative to the paragraph that
    // holds the words.
    EXPECT_EQ(world.left, hello.right() + 4);
    EXPECT_EQ(world.top, hello.top);
    EXPECT_GT(hello.width, 16) << "a word is measured by its text";
    // Words of different heights share their bottom line.
    Show("<p>small <h1>Big</h1></p>");
    EXPECT_EQ(Word(0, 0)->getCoord().bottom(), Word(0, 1)->getCoord().bottom());
    // The heights have to differ, or the check above would also pass for words lined up by their
    // tops.
    EXPECT_LT(Word(0, 0)->getHeight(), Word(0, 1)->getHeight());
}

TEST_F(HyperTextBoxTest, StylesChooseTheirFonts) {
    MakeBox();
    // The last two cases show which style wins when several are open: italic beats the heading
    // around it, and a link inside a heading falls back to the default font.
    const struct {
        const char* markup;
        const char* font;
    } cases[] = {
        {"<p>w</p>", "Default"},
        {"<p><b>w</b></p>", "Bold"},
        {"<p><i>w</i></p>", "Italic"},
        {"<p><b><i>w</i></b></p>", "BoldItalic"},
        {"<p><h1>w</h1></p>", "Header1"},
        {"<p><h2>w</h2></p>", "Header2"},
        {"<p><h3>w</h3></p>", "Header3"},
        {"<p><h1><i>w</i></h1></p>", "Italic"},
        {"<p><h2><url value='x'>w</url></h2></p>", "Default"},
    };
    for (const auto& c : cases) {
        Show(c.markup);
        ASSERT_EQ(Words(), (std::vector<std::string>{"w"})) << c.markup;
        EXPECT_EQ(Word(0, 0)->getFontName(), c.font) << c.markup;
    }
    // An element left open styles what is added next.
    Show("<p><b>x</p>");
    // Added without a clear, so this becomes the second paragraph. Only its font is read, so no
    // layout update is needed.
    box->addText("<p>y</p>");
    EXPECT_EQ(Word(1, 0)->getFontName(), "Bold");
}

TEST_F(HyperTextBoxTest, AnAlignedParagraphCentresItsWords) {
    MakeBox();
    Show("<p align='center'><b>word</b></p>");
    auto* paragraph = Paragraph(0)->castType<MyGUI::WrapPanel>();
    // The align attribute sets the horizontal part only; the lines still start at the top.
    EXPECT_EQ(paragraph->getContentAlign(),
              MyGUI::Align(MyGUI::Align::HCenter | MyGUI::Align::Top));
    const MyGUI::IntCoord word = Word(0, 0)->getCoord();
    // The free width is halved with whole numbers: a 41 pixel word in a 300 pixel paragraph would
    // start at 129.
    EXPECT_EQ(word.left, (paragraph->getWidth() - word.width) / 2);
    Show("<p id='intro' float='right' align='left' align='right'>a</p>");
    // Show has replaced the paragraphs, so the pointer taken before it must not be used any more.
    paragraph = Paragraph(0)->castType<MyGUI::WrapPanel>();
    EXPECT_EQ(paragraph->getId(), "intro");
    EXPECT_TRUE(paragraph->getFloatMode());
    EXPECT_TRUE(paragraph->getFloatAlign().isRight());
    EXPECT_TRUE(paragraph->getContentAlign().isRight()) << "the last align wins";
}

TEST_F(HyperTextBoxTest, BreaksMakeBlankLinesOnlyBetweenParagraphs) {
    MakeBox();
    Show("<p>one<br/>two</p><br/><p>three<t/>four</p>");
    // The break inside the first paragraph adds nothing, while the one between paragraphs becomes
    // a paragraph of its own without text.
    ASSERT_EQ(Words(), (std::vector<std::string>{"one|two", "", "three|four"}));
    EXPECT_EQ(Word(0, 0)->getTop(), Word(0, 1)->getTop()) << "one line";
    MyGUI::Widget* blank = Paragraph(1);
    ASSERT_EQ(blank->getChildCount(), 1u);
    EXPECT_EQ(blank->getChildAt(0)->getHeight(), 20);
    // Paragraphs stand the spacer's height apart.
    EXPECT_EQ(Paragraph(2)->getTop(), Paragraph(0)->getHeight() + 2 + 20 + 2);
    // The tab is a gap of four spacer widths between the words.
    MyGUI::Widget* tab = Paragraph(2)->getChildAt(1);
    EXPECT_EQ(tab->getWidth(), 16);
    // The tab is a child of the paragraph, so "four" has index 2 although Words lists it second.
    // The tab stands between two spacers, which makes the gap 4 + 16 + 4 = 24 pixels.
    EXPECT_EQ(Word(2, 2)->getLeft(), Word(2, 0)->getCoord().right() + 4 + 16 + 4);
}

TEST_F(HyperTextBoxTest, OnlyTextInsideParagraphsFollowedByATagShows) {
    MakeBox();
    // Text is put on the page when the next tag begins. In "one < two" the bracket releases "one",
    // and "two" is dropped because nothing follows it. A paragraph never followed by a tag stays
    // empty, an unknown tag is skipped without losing the words around it, and a second closing
    // bracket counts as text.
    const struct {
        const char* markup;
        std::vector<std::string> words;
    } cases[] = {
        {"before<p>in</p>between<p>x</p>after", {"in", "x"}},
        {"<p>open and not closed", {""}},
        {"<p>one < two", {"one"}},
        {"<p>a<b>b < c < d", {"a|b"}},
        {"<p>a <unknown tag='1'>b</p>", {"a|b"}},
        {"<p>>lone</p>", {">lone"}},
    };
    for (const auto& c : cases) {
        Show(c.markup);
        EXPECT_EQ(Words(), c.words) << c.markup;
        // Closes the bold element that the fourth case leaves open, as open elements outlast the
        // call that began them.
        box->addText("</b>");
    }
}

TEST_F(HyperTextBoxTest, ALinkIsOneWidgetThatReportsItsTargetAndShowsAHoverLine) {
    MakeBox();
    Show("<p>go to <url value='page2'>next page</url></p>");
    // Plain text is split at its spaces, but the link's text stays in one box, so a single widget
    // takes the click and the hover line.
    ASSERT_EQ(Words(), (std::vector<std::string>{"go|to|next page"}));
    MyGUI::TextBox* link = Word(0, 2);
    EXPECT_EQ(link->getPointer(), "link");
    ASSERT_EQ(link->getChildCount(), 1u);
    // The hover line is a child of the link that exists from the start and is only shown or
    // hidden.
    MyGUI::Widget* hover = link->getChildAt(0);
    EXPECT_FALSE(hover->getVisible());
    // The click also leaves the pointer on the link, which is why the line shows afterwards.
    Click(link);
    EXPECT_EQ(links, (std::vector<std::string>{"page2"}));
    EXPECT_TRUE(hover->getVisible()) << "the pointer is over the link";
    EXPECT_EQ(hover->getCoord(), MyGUI::IntCoord(0, link->getHeight() - 1, link->getWidth(), 1));
    // Moves the pointer off the link, which hides the line, and shows that a plain word adds no
    // entry to the recorded links.
    Click(Word(0, 0));
    EXPECT_FALSE(hover->getVisible());
    EXPECT_EQ(links.size(), 1u) << "plain words are no links";
}

TEST_F(HyperTextBoxTest, ColourStrikeAndUnderlineDressTheirWords) {
    MakeBox();
    Show("<p><color value='#ff0000'>red <u>under</u></color> plain <s>struck</s>"
         "<color>dark</color></p>");
    ASSERT_EQ(Words(), (std::vector<std::string>{"red|under|plain|struck|dark"}));
    // The GUI reads "#ff" as 255/256.
    const auto red = [](const MyGUI::Colour& colour) {
        // 255/256 is about 0.996, so comparing red with exactly 1 would fail while the 0.99 limit
        // passes.
        return colour.red > 0.99f && colour.green == 0 && colour.blue == 0 && colour.alpha == 1;
    };
    EXPECT_TRUE(red(Word(0, 0)->getTextColour())) << Word(0, 0)->getTextColour();
    EXPECT_FALSE(red(Word(0, 2)->getTextColour())) << Word(0, 2)->getTextColour();
    // A colour element without a value gives opaque black.
    EXPECT_EQ(Word(0, 4)->getTextColour(), MyGUI::Colour(0, 0, 0, 1));
    // Lines are drawn by child widgets of the word, so a word with colour alone has none.
    EXPECT_EQ(Word(0, 0)->getChildCount(), 0u);
    MyGUI::TextBox* under = Word(0, 1);
    ASSERT_EQ(under->getChildCount(), 1u);
    EXPECT_EQ(under->getChildAt(0)->getCoord().top, under->getHeight() - 1);
    MyGUI::TextBox* struck = Word(0, 3);
    ASSERT_EQ(struck->getChildCount(), 1u);
    const MyGUI::IntCoord strike = struck->getChildAt(0)->getCoord();
    EXPECT_EQ(strike.width, struck->getWidth());
    // The strike runs through the middle of the word; one pixel of tolerance covers rounding for
    // odd heights.
    EXPECT_NEAR(strike.top, struck->getHeight() / 2, 1);
}

TEST_F(HyperTextBoxTest, ImagesTakeTheirSizeOrTheirSetsGroupSize) {
    MakeBox();
    // Five images in order: a given size, no size, inside a link, the name of a font, and a name
    // with no resource. The last two must still produce widgets, or the count below would be 3.
    Show("<p><img width='32' height='32'>VuxTreeImages</img><img>VuxTreeImages</img>"
         "<url value='p3'><img>VuxTreeImages</img></url><img>Bold</img><img>none</img></p>");
    ASSERT_EQ(Paragraph(0)->getChildCount(), 5u) << "a font or no resource: an empty image";
    auto* sized = Paragraph(0)->getChildAt(0)->castType<MyGUI::ImageBox>();
    auto* natural = Paragraph(0)->getChildAt(1)->castType<MyGUI::ImageBox>();
    EXPECT_EQ(sized->getSize(), MyGUI::IntSize(32, 32));
    // Without width and height the image takes the group size of its image set, here 16 by 16.
    EXPECT_EQ(natural->getSize(), MyGUI::IntSize(16, 16));
    MyGUI::Widget* linked = Paragraph(0)->getChildAt(2);
    EXPECT_EQ(linked->getPointer(), "link");
    Click(linked);
    EXPECT_EQ(links, (std::vector<std::string>{"p3"}));
}

TEST_F(HyperTextBoxTest, CaptionsNamePageFiles) {
    MakeBox();
    // The files must exist before the caption is set, since that loads the page at once.
    WriteGameFile("Base/Layout/First.txt", "<p>first page</p>");
    WriteGameFile("Base/Layout/Second.txt", "<p>second</p><p>page</p>");
    // The caption of a page box is read as a file name and not shown as text.
    box->setProperty("Caption", "First.txt");
    EXPECT_EQ(Words(), (std::vector<std::string>{"first|page"}));
    EXPECT_EQ(box->getPageFileName(), "First.txt");
    // The tag is replaced before the file is looked up, so the stored page name is the real file
    // name and not the key.
    MyGUI::LanguageManager::getInstance().addUserTag("PageKey", "Second.txt");
    box->loadPage("#{PageKey}");
    EXPECT_EQ(Words(), (std::vector<std::string>{"second", "page"}));
    EXPECT_EQ(box->getPageFileName(), "Second.txt");
    // The last name leads to a file that exists, yet it is refused like the others, because only a
    // bare name without a path is accepted.
    for (const char* missing : {"Missing.txt", "..\\First.txt", "../Base/Layout/First.txt"}) {
        box->loadPage(missing);
        EXPECT_EQ(Words(), kMissingHeading) << missing;
        EXPECT_EQ(Word(0, 0)->getFontName(), "Header1");
        EXPECT_TRUE(Paragraph(0)->castType<MyGUI::WrapPanel>()->getContentAlign().isHCenter());
    }
}

TEST_F(HyperTextBoxTest, ParagraphsAreRemovedByIndexWithinRange) {
    MakeBox();
    Show("<p>a</p><p>b</p><p>c</p>");
    box->removeItemAt(1);
    EXPECT_EQ(Words(), (std::vector<std::string>{"a", "c"}));
    // Two paragraphs are left with the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(box->removeItemAt(2), MyGUI::Exception);
    box->clear();
    EXPECT_EQ(box->getParagraphCount(), 0u);
}

TEST_F(HyperTextBoxTest, ALayoutWithABoxOnASkinWithoutPanelsIsRefused) {
    // Needed here because this case does not call MakeBox, which opens a window first.
    StartGui();
    WriteGameFile("Base/Layout/Broken.layout",
                  "<MyGUI type=\"Layout\" version=\"3.2.0\">" +
                      PanelXml({}, WidgetXml("HyperTextBox", "TextBox", "0 0 50 50", "Page", {})) +
                      "</MyGUI>");
    App.layoutRegistry->PushLayout("Broken");
    // A widget that cannot be set up rejects the whole layout, so no half-built window stays in
    // the list.
    EXPECT_TRUE(Manager().layouts.empty());
}
