// A page of small tag markup: paragraphs with an alignment and an optional
// floating first element, headings, bold, italic, strike-through, underline,
// colour, images and links. Every word and image is a widget of its own in a
// paragraph panel; a scroll view panel holds a stack of the paragraphs. The
// caption names a page file read through the GUI's data manager.
#pragma once

#include <MyGUI_Colour.h>
#include <MyGUI_UString.h>
#include <MyGUI_Widget.h>

#include <string>

namespace MyGUI {

class ScrollViewPanel;
class StackPanel;
class WrapPanel;

class HyperTextBox : public Widget {
    MYGUI_RTTI_DERIVED(HyperTextBox)

public:
    using EventHandle_Link = delegates::MultiDelegate<HyperTextBox*, const std::string&>;

    // Clears the box and builds the page from the file the caption names.
    void loadPage(const UString& caption);
    // Appends the markup's paragraphs and closes the open one; no relayout.
    void addText(const std::string& markup);
    void clear();
    // Lays the page out: the stack's spacer, then the scroll view.
    void updateContent();
    void setSpacer(const IntSize& value) { mSpacer = value; }
    size_t getParagraphCount() const;
    void removeItemAt(size_t index);
    const std::string& getPageFileName() const { return mPageFileName; }
    // True when the skin lacks the scroll view or stack panel; the box then
    // shows nothing, and layouts holding it are refused.
    bool isBroken() const { return !mStackPanel || !mScrollViewPanel; }
    StackPanel* getStackPanel() const { return mStackPanel; }

    EventHandle_Link eventLinkClick;

protected:
    void initialiseOverride() override;
    void shutdownOverride() override;
    void setPropertyOverride(const std::string& key, const std::string& value) override;

private:
    void parseText(const std::string& text);
    void parseTag(const std::string& tag);
    void addRun(WrapPanel* paragraph, const std::string& text);
    void addImage(WrapPanel* paragraph, const std::string& name);
    void addLink(WrapPanel* paragraph, const std::string& text);
    void addWord(WrapPanel* paragraph, const std::string& word);
    void openParagraph(const std::string& tag);
    void addBlankLine();
    WrapPanel* makeParagraph();
    // The font of the styles that apply, or empty for the skin's own.
    std::string styleFont(bool headings) const;
    Widget* addLine(Widget* word, int top, Align align);
    void makeLink(Widget* element);
    void onLinkClick(Widget* sender);
    void onLinkSetFocus(Widget* sender, Widget* old);
    void onLinkLostFocus(Widget* sender, Widget* next);

    bool mBold = false;
    bool mItalic = false;
    bool mStrike = false;
    bool mUnderline = false;
    bool mImage = false;
    bool mHeader1 = false;
    bool mHeader2 = false;
    bool mHeader3 = false;
    bool mColour = false;
    bool mLink = false;
    Colour mCurrentColour = Colour::White;
    int mImageWidth = 0;
    int mImageHeight = 0;
    IntSize mSpacer;
    std::string mPageFileName;
    std::string mCaption;
    std::string mTextSkin = "TextBox";
    std::string mParagraphSkin = "Default";
    std::string mImageSkin = "ImageBox";
    std::string mLineSkin = "WhiteSkin";
    std::string mCurrentLink;
    std::string mLinkPointer = "link";
    std::string mHeader1Font = "Default";
    std::string mHeader2Font = "Default";
    std::string mHeader3Font = "Default";
    std::string mDefaultFont = "Default";
    std::string mBoldFont = "Default";
    std::string mItalicFont = "Default";
    std::string mBoldItalicFont = "Default";
    StackPanel* mStackPanel = nullptr;
    ScrollViewPanel* mScrollViewPanel = nullptr;
    WrapPanel* mParagraph = nullptr;
    int mBlankLineHeight = 20;
};

} // namespace MyGUI
