// A page box on the game's "HyperTextBox" skin (spacer 4 x 2) at (100, 100)
// in an open layout window, added after the window's binding, with its link
// clicks recorded and the words of its paragraphs read back.
#pragma once

#include "game/gui/HyperTextBox.h"
#include "game/gui/StackPanel.h"
#include "game/gui/WrapPanel.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_TextBox.h>

class HyperTest : public BindingTest {
protected:
    MyGUI::HyperTextBox* MakeBox(int width = 300, int height = 200) {
        const std::string size = std::to_string(width) + " " + std::to_string(height);
        SLayout& window = Open(PanelXml({}, {}, "100 100 " + size));
        box = window.FirstRoot()->createWidget<MyGUI::HyperTextBox>(
            "HyperTextBox", MyGUI::IntCoord(0, 0, width, height), MyGUI::Align::Default);
        box->eventLinkClick += MyGUI::newDelegate(this, &HyperTest::Linked);
        return box;
    }
    // Replaces the page with the markup and lays it out.
    void Show(const std::string& markup) const {
        box->clear();
        box->addText(markup);
        box->updateContent();
    }
    MyGUI::Widget* Paragraph(size_t index) const { return box->getStackPanel()->getChildAt(index); }
    MyGUI::TextBox* Word(size_t paragraph, size_t index) const {
        return Paragraph(paragraph)->getChildAt(index)->castType<MyGUI::TextBox>(false);
    }
    // Per paragraph, the captions of its text boxes joined by "|".
    std::vector<std::string> Words() const { return WordsOf(box); }
    static std::vector<std::string> WordsOf(MyGUI::HyperTextBox* page) {
        std::vector<std::string> paragraphs;
        for (size_t p = 0; p < page->getParagraphCount(); ++p) {
            MyGUI::Widget* paragraph = page->getStackPanel()->getChildAt(p);
            std::string words;
            for (size_t i = 0; i < paragraph->getChildCount(); ++i) {
                if (auto* text = paragraph->getChildAt(i)->castType<MyGUI::TextBox>(false)) {
                    words += (words.empty() ? "" : "|") + text->getCaption().asUTF8();
                }
            }
            paragraphs.push_back(words);
        }
        return paragraphs;
    }

    MyGUI::HyperTextBox* box = nullptr;
    std::vector<std::string> links;

private:
    void Linked(MyGUI::HyperTextBox*, const std::string& link) { links.push_back(link); }
};
