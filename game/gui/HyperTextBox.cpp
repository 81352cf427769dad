/*
 * Turns tag markup into widgets: parseText cuts the text at the angle brackets, parseTag switches
 * styles or opens a paragraph, and addRun makes the widgets for the text between two tags.
 * mParagraph is the open paragraph that receives them; while it is null, text is dropped. The
 * style flags belong to the object and not to one parse, so a style left open carries over into
 * the next addText or loadPage. Making widgets and placing them are separate steps: after addText
 * or removeItemAt the caller still has to call updateContent.
 */
#include "game/gui/HyperTextBox.h"

#include "game/gui/ScrollViewPanel.h"
#include "game/gui/StackPanel.h"
#include "game/gui/WrapPanel.h"

#include <MyGUI_DataManager.h>
#include <MyGUI_ImageBox.h>
#include <MyGUI_LanguageManager.h>
#include <MyGUI_ResourceImageSet.h>
#include <MyGUI_ResourceManager.h>
#include <MyGUI_TextBox.h>
#include <MyGUI_WidgetManager.h>

#include <vector>

namespace MyGUI {

namespace {

constexpr int kBlankLineHeight = 20;
constexpr char kMissingPage[] = "<p align='center'><h1>Zelk Software Development, Inc.</h1></p>";
constexpr char kBlanks[] = "\t\n ";

Align AlignOf(int value) {
    return Align(static_cast<Align::Enum>(value));
}

// Runs of blanks count as one and no piece is empty: " a  b" gives "a" and "b". When the last
// piece reaches the end of the text, end is npos, and a search from there finds nothing, which
// ends the loop.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> pieces;
    size_t at = text.find_first_not_of(kBlanks);
    while (at != std::string::npos) {
        const size_t end = text.find_first_of(kBlanks, at);
        pieces.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = text.find_first_not_of(kBlanks, end);
    }
    return pieces;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The attributes after a tag's name: the value of a piece "name='value'" is
// what lies between the character after "=" and the last character.
class Attributes {
public:
    // Cuts off the name and the closing bracket: a p tag with align='center' has 18 characters, of
    // which 18 - 2 - 1 = 15 remain. The tag must hold both, or the length would wrap below zero.
    // The split is at blanks, so a value cannot contain one.
    Attributes(const std::string& tag, size_t nameLength)
        : pieces_(SplitAtBlanks(tag.substr(nameLength, tag.size() - nameLength - 1))) {}
    const std::vector<std::string>& Pieces() const { return pieces_; }
    // The value the piece gives `name` (which ends in "="), if it gives one.
    static bool ValueOf(const std::string& piece, const std::string& name, std::string& value) {
        // The 3 covers two quotes and at least one character: "align=" needs a piece of 9, so
        // align='' counts as not given and leaves value as it was.
        if (!StartsWith(piece, name) || piece.size() < name.size() + 3) {
            return false;
        }
        value = piece.substr(name.size() + 1, piece.size() - name.size() - 2);
        return true;
    }
    // The last value of `name`, if any piece gives one.
    bool Last(const std::string& name, std::string& value) const {
        bool found = false;
        for (const std::string& piece : pieces_) {
            // ValueOf stands first so that it runs on every piece; after the || it would be
            // skipped once something was found, and a later value could not win.
            found = ValueOf(piece, name, value) || found;
        }
        return found;
    }

private:
    std::vector<std::string> pieces_;
};

int AlignmentOf(const std::string& value) {
    return value == "center" ? 8 : value == "right" ? 12 : 10;
}

// The buffer is zero-filled and longer than the stream, so the text is terminated. The string ends
// at the first zero byte, even one inside the page.
std::string PageText(IDataStream* stream) {
    std::vector<char> buffer(stream->size() + 5, '\0');
    stream->read(buffer.data(), stream->size());
    return std::string(buffer.data());
}

} // namespace

void HyperTextBox::initialiseOverride() {
    Widget::initialiseOverride();
    assignWidget(mScrollViewPanel, "ScrollViewPanel");
    assignWidget(mStackPanel, "StackPanel");
    // A box without its panels is only reported here; parseText and updateContent test isBroken
    // again, which lets the methods they call use the panels unchecked.
    if (isBroken()) {
        MYGUI_LOG(Critical, "HyperTextBox needs the skin children ScrollViewPanel and StackPanel");
    }
    const std::pair<const char*, std::string*> skinKeys[] = {{"TextSkin", &mTextSkin},
                                                             {"ImageSkin", &mImageSkin},
                                                             {"ParagraphSkin", &mParagraphSkin},
                                                             {"LineSkin", &mLineSkin},
                                                             {"LinkPointer", &mLinkPointer}};
    for (const auto& [key, field] : skinKeys) {
        if (isUserString(key)) {
            *field = getUserString(key);
        }
    }
    mBlankLineHeight = kBlankLineHeight;
}

void HyperTextBox::shutdownOverride() {
    mParagraph = nullptr;
    mStackPanel = nullptr;
    mScrollViewPanel = nullptr;
    Widget::shutdownOverride();
}

// Caption builds the page at once, and words and paragraphs take their fonts and spacer when they
// are made, so those properties have to be set before it.
void HyperTextBox::setPropertyOverride(const std::string& key, const std::string& value) {
    const std::pair<const char*, std::string*> fonts[] = {{"BoldFont", &mBoldFont},
                                                          {"ItalicFont", &mItalicFont},
                                                          {"BoldItalicFont", &mBoldItalicFont},
                                                          {"Header1Font", &mHeader1Font},
                                                          {"Header2Font", &mHeader2Font},
                                                          {"Header3Font", &mHeader3Font}};
    bool handled = true;
    if (key == "Spacer") {
        setSpacer(utility::parseValue<IntSize>(value));
    } else if (key == "DefaultFont") {
        mDefaultFont = value;
        mBlankLineHeight = kBlankLineHeight;
    } else if (key == "Caption") {
        loadPage(value);
    } else {
        handled = false;
        for (const auto& [name, field] : fonts) {
            if (key == name) {
                *field = value;
                handled = true;
            }
        }
    }
    if (!handled) {
        Widget::setPropertyOverride(key, value);
        return;
    }
    eventChangeProperty(this, key, value);
}

void HyperTextBox::loadPage(const UString& caption) {
    mCaption = caption.asUTF8();
    clear();
    std::string name = mCaption;
    // The two characters backslash and n shrink to one line break, so the search goes on one
    // position further.
    for (size_t at = name.find("\\n"); at != std::string::npos; at = name.find("\\n", at + 1)) {
        name.replace(at, 2, "\n");
    }
    mPageFileName = LanguageManager::getInstance().replaceTags(name).asUTF8();
    DataManager& data = DataManager::getInstance();
    IDataStream* stream = data.getData(mPageFileName);
    parseText(stream ? PageText(stream) : std::string(kMissingPage));
    mParagraph = nullptr;
    updateContent();
    if (stream) {
        data.freeData(stream);
    }
}

// The markup has to open a paragraph of its own: loadPage, clear and an earlier addText all leave
// mParagraph null.
void HyperTextBox::addText(const std::string& markup) {
    parseText(markup);
    mParagraph = nullptr;
}

void HyperTextBox::clear() {
    mParagraph = nullptr;
    if (!mStackPanel) {
        return;
    }
    // Gathered first, because destroying children while counting through the panel would shift the
    // rest and skip some.
    VectorWidgetPtr paragraphs;
    for (size_t i = 0; i < mStackPanel->getChildCount(); ++i) {
        paragraphs.push_back(mStackPanel->getChildAt(i));
    }
    WidgetManager::getInstance().destroyWidgets(paragraphs);
}

void HyperTextBox::updateContent() {
    if (isBroken()) {
        return;
    }
    // The stack gets only the height, for the gaps between paragraphs; each paragraph got the
    // whole spacer when it was made.
    mStackPanel->setSpacer(IntSize(0, mSpacer.height));
    mScrollViewPanel->updateContent();
}

size_t HyperTextBox::getParagraphCount() const {
    return mStackPanel ? mStackPanel->getChildCount() : 0;
}

// Blank lines count as paragraphs too. An index out of range throws, and so does every index on a
// box without a stack panel, whose count is 0.
void HyperTextBox::removeItemAt(size_t index) {
    MYGUI_ASSERT_RANGE(index, getParagraphCount(), "HyperTextBox::removeItemAt");
    Widget* paragraph = mStackPanel->getChildAt(index);
    if (paragraph == mParagraph) {
        mParagraph = nullptr;
    }
    WidgetManager::getInstance().destroyWidget(paragraph);
}

// Each run ends at the next opening bracket. With a p tag, "Hi " and a b tag, runStart is 3 after
// the first tag and the next bracket is at 6, so "Hi " is added before bold is switched on. Text
// after the last tag therefore forms no run.
void HyperTextBox::parseText(const std::string& text) {
    if (isBroken()) {
        return;
    }
    size_t runStart = 0;
    for (size_t p = text.find('<'); p != std::string::npos; p = text.find('<', p + 1)) {
        if (runStart < p && mParagraph) {
            addRun(mParagraph, text.substr(runStart, p - runStart));
        }
        const size_t q = text.find('>', p);
        if (q == std::string::npos) {
            // No tag can follow: what came before is shown once, the rest
            // not at all.
            return;
        }
        parseTag(text.substr(p, q - p + 1));
        runStart = q + 1;
        p = q;
    }
}

void HyperTextBox::parseTag(const std::string& tag) {
    const std::pair<const char*, bool*> switches[] = {
        {"h1", &mHeader1}, {"h2", &mHeader2}, {"h3", &mHeader3}, {"b", &mBold},
        {"i", &mItalic},   {"s", &mStrike},   {"u", &mUnderline}};
    for (const auto& [name, flag] : switches) {
        // The whole tag has to match, so the br tag is not taken for b. A style is a flag and not
        // a count: one closing tag ends it however often it was opened.
        if (tag == std::string("<") + name + ">" || tag == std::string("</") + name + ">") {
            *flag = tag[1] != '/';
            return;
        }
    }
    std::string value;
    if (StartsWith(tag, "<color")) {
        mColour = true;
        // Opaque black stands when the tag gives no value. Closing a colour does not bring back an
        // outer one.
        mCurrentColour = Colour(0, 0, 0, 1);
        if (Attributes(tag, 6).Last("value=", value)) {
            mCurrentColour = Colour::parse(value);
        }
    } else if (tag == "</color>") {
        mColour = false;
    } else if (StartsWith(tag, "<url")) {
        mLink = true;
        // Last leaves its output alone when it finds nothing, so without this a url tag with no
        // value would keep the previous target.
        mCurrentLink.clear();
        Attributes(tag, 4).Last("value=", mCurrentLink);
    } else if (tag == "</url>") {
        mLink = false;
        mCurrentLink.clear();
    } else if (StartsWith(tag, "<p")) {
        openParagraph(tag);
    } else if (tag == "</p>") {
        mParagraph = nullptr;
    } else if (StartsWith(tag, "<img")) {
        mImage = true;
        // Zero means not given; addImage then takes the size from the image set.
        mImageWidth = mImageHeight = 0;
        const Attributes attributes(tag, 4);
        if (attributes.Last("width=", value)) {
            mImageWidth = utility::parseValue<int>(value);
        }
        if (attributes.Last("height=", value)) {
            mImageHeight = utility::parseValue<int>(value);
        }
    } else if (tag == "</img>") {
        mImage = false;
    } else if (tag == "<br/>" && !mParagraph) {
        addBlankLine();
    } else if (tag == "<t/>" && mParagraph) {
        mParagraph->createWidget<Widget>("Default", IntCoord(0, 0, 4 * mSpacer.width, 0),
                                         AlignOf(10));
    }
}

WrapPanel* HyperTextBox::makeParagraph() {
    auto* paragraph = mStackPanel->createWidget<WrapPanel>(mParagraphSkin, IntCoord(), AlignOf(10));
    paragraph->setContentAlign(AlignOf(18));
    // A later setSpacer does not reach paragraphs that exist already.
    paragraph->setSpacer(mSpacer);
    return paragraph;
}

void HyperTextBox::openParagraph(const std::string& tag) {
    mParagraph = makeParagraph();
    // -1 marks an attribute as not given, since AlignmentOf yields 8, 10 or 12. Without "align"
    // the paragraph keeps what makeParagraph set; of repeated attributes the last one counts.
    int align = -1;
    int floatAlign = -1;
    std::string id;
    bool hasId = false;
    std::string value;
    const Attributes attributes(tag, 2);
    for (const std::string& piece : attributes.Pieces()) {
        if (Attributes::ValueOf(piece, "align=", value)) {
            align = AlignmentOf(value);
        } else if (Attributes::ValueOf(piece, "id=", value)) {
            id = value;
            hasId = true;
        } else if (Attributes::ValueOf(piece, "float=", value)) {
            floatAlign = AlignmentOf(value);
        }
    }
    if (align >= 0) {
        mParagraph->setContentAlign(AlignOf(align));
    }
    if (floatAlign >= 0) {
        mParagraph->setFloatMode(true);
        mParagraph->setFloatAlign(AlignOf(floatAlign));
    }
    if (hasId) {
        mParagraph->setId(id);
    }
}

void HyperTextBox::addBlankLine() {
    WrapPanel* line = makeParagraph();
    line->createWidget<Widget>("Default", IntCoord(0, 0, 0, mBlankLineHeight), AlignOf(10));
}

// Bold and italic go before headings: a bold word in a heading gets the bold font, not the
// heading's. Links pass false and ignore headings altogether.
std::string HyperTextBox::styleFont(bool headings) const {
    if (mBold) {
        return mItalic ? mBoldItalicFont : mBoldFont;
    }
    if (mItalic) {
        return mItalicFont;
    }
    if (headings) {
        if (mHeader1) {
            return mHeader1Font;
        }
        if (mHeader2) {
            return mHeader2Font;
        }
        if (mHeader3) {
            return mHeader3Font;
        }
    }
    return {};
}

// Image is tested before link, so an image inside a url tag becomes a clickable image. An image
// name or a link stays one piece, while plain text becomes one widget for each word, which lets
// the paragraph break lines between them.
void HyperTextBox::addRun(WrapPanel* paragraph, const std::string& text) {
    if (mImage) {
        addImage(paragraph, text);
    } else if (mLink) {
        addLink(paragraph, text);
    } else {
        for (const std::string& word : SplitAtBlanks(text)) {
            addWord(paragraph, word);
        }
    }
}

void HyperTextBox::addImage(WrapPanel* paragraph, const std::string& name) {
    IResource* resource = ResourceManager::getInstance().getByName(name, false);
    auto* images = resource ? resource->castType<ResourceImageSet>(false) : nullptr;
    // One missing dimension replaces both: width='32' alone still gives the width and height of
    // the set's first group.
    if (mImageWidth == 0 || mImageHeight == 0) {
        if (images) {
            EnumeratorGroupImage groups = images->getEnumerator();
            if (groups.next()) {
                mImageWidth = groups.current().size.width;
                mImageHeight = groups.current().size.height;
            }
        }
    }
    auto* image = paragraph->createWidget<ImageBox>(
        mImageSkin, IntCoord(0, 0, mImageWidth, mImageHeight), AlignOf(10));
    // A name of another kind of resource would throw out of the page: the
    // box stays empty.
    if (images) {
        image->setItemResourcePtr(images);
    }
    if (mLink) {
        image->setPointer(mLinkPointer);
        makeLink(image);
    }
}

void HyperTextBox::addLink(WrapPanel* paragraph, const std::string& text) {
    auto* box = paragraph->createWidget<TextBox>(mTextSkin, IntCoord(0, 0, 16, 16), AlignOf(10));
    box->setCaption(text);
    box->setPointer(mLinkPointer);
    const std::string font = styleFont(false);
    if (!font.empty()) {
        box->setFontName(font);
    }
    // This line has to stay the box's first child, because the focus handlers show and hide child
    // 0. It takes no mouse focus, or moving onto it would take the focus from the box.
    Widget* hover = box->createWidget<Widget>(mLineSkin, IntCoord(0, 15, 16, 1), AlignOf(22));
    hover->setColour(Colour::Black);
    hover->setVisible(false);
    hover->setNeedMouseFocus(false);
    box->eventMouseSetFocus += newDelegate(this, &HyperTextBox::onLinkSetFocus);
    box->eventMouseLostFocus += newDelegate(this, &HyperTextBox::onLinkLostFocus);
    makeLink(box);
}

void HyperTextBox::addWord(WrapPanel* paragraph, const std::string& word) {
    auto* box = paragraph->createWidget<TextBox>(mTextSkin, IntCoord(0, 0, 16, 16), AlignOf(10));
    box->setCaption(word);
    const std::string font = styleFont(true);
    if (!font.empty()) {
        box->setFontName(font);
    }
    if (mColour) {
        box->setTextColour(mCurrentColour);
    }
    // The word box starts 16 high, so the underline at top 15 with height 1 lies on its last row;
    // the alignments carry both lines along when the box is resized.
    if (mStrike) {
        addLine(box, 0, AlignOf(6));
    }
    if (mUnderline) {
        addLine(box, 15, AlignOf(22));
    }
}

Widget* HyperTextBox::addLine(Widget* word, int top, Align align) {
    Widget* line = word->createWidget<Widget>(mLineSkin, IntCoord(0, top, 16, 1), align);
    line->setColour(Colour::Black);
    line->setNeedMouseFocus(false);
    if (mColour) {
        line->setColour(mCurrentColour);
    }
    return line;
}

// The target is stored with the element because mCurrentLink changes at the next url tag, long
// before a click.
void HyperTextBox::makeLink(Widget* element) {
    element->eventMouseButtonClick += newDelegate(this, &HyperTextBox::onLinkClick);
    element->setUserString("URL", mCurrentLink);
}

void HyperTextBox::onLinkClick(Widget* sender) {
    eventLinkClick(this, sender->getUserString("URL"));
}

void HyperTextBox::onLinkSetFocus(Widget* sender, Widget*) {
    if (sender->getChildCount() > 0) {
        sender->getChildAt(0)->setVisible(true);
    }
}

void HyperTextBox::onLinkLostFocus(Widget* sender, Widget*) {
    if (sender->getChildCount() > 0) {
        sender->getChildAt(0)->setVisible(false);
    }
}

} // namespace MyGUI
