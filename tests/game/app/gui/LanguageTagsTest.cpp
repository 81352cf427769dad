// Language tags, the language list and choice, and the message boxes.
#include "game/app/shared/LanguageTags.h"
#include "game/app/gui/Message.h"
#include "game/app/gui/MsgBoxMgr.h"
#include "tests/game/app/gui/GuiFixture.h"

#include <MyGUI_LanguageManager.h>
#include <MyGUI_ResourceManager.h>
#include <MyGUI_TextBox.h>

namespace {

class LanguageTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The files must be in place before the load below, which reads the language list and
        // through it the tags. French stands before Basque here, so that sorting by name can be
        // told from file order.
        WriteGameFile("Base/Layout/Languages.xml",
                      "<?xml version=\"1.0\"?><MyGUI type=\"Language\"><Language>"
                      "<Info name=\"French\"><Source>French.xml</Source></Info>"
                      "<Info name=\"Basque\"><Source>Basque.xml</Source></Info>"
                      "</Language></MyGUI>");
        WriteGameFile("Base/Layout/French.xml",
                      "<?xml version=\"1.0\"?><MyGUI><Tag name=\"IDS_MAINMENU_QUIT\">Quitter</Tag>"
                      "</MyGUI>");
        WriteGameFile("Base/Layout/Basque.xml",
                      "<?xml version=\"1.0\"?><MyGUI><Tag name=\"IDS_MAINMENU_QUIT\">Irten</Tag>"
                      "</MyGUI>");
        // The GUI has to be running first, because MyGUI's resource manager belongs to it.
        StartGui();
        MyGUI::ResourceManager::getInstance().load("Languages.xml");
    }
    static std::string Current() {
        return MyGUI::LanguageManager::getInstance().getCurrentLanguage();
    }
};

// The text is taken by value since TranslateTags rewrites it in place. The function returns the
// rewritten text and passes the success flag out through complete, where the caller wants it.
std::string Translated(std::string text, bool logMissing, bool* complete = nullptr) {
    const bool result = TranslateTags(text, logMissing);
    if (complete) {
        *complete = result;
    }
    return text;
}

} // namespace

TEST_F(LanguageTest, LanguagesAreListedByNameAndChosenByPosition) {
    std::vector<std::string> values;
    std::vector<std::string> texts;
    ListLanguages(values, texts);
    // The values are positions in the sorted list as text. English is not in the file written
    // above but is listed all the same, between the two added languages.
    EXPECT_EQ(values, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Basque", "English", "French"}));

    // The option holds a position in the sorted list: 2 is French. Adding a language can therefore
    // change what a stored number selects.
    variables.SetNumber("#optlanguage", 2);
    ApplyLanguage();
    EXPECT_EQ(Current(), "French");
    EXPECT_EQ(Translated("#{IDS_MAINMENU_QUIT}", true), "Quitter");
    // The list has positions 0 to 2, so 3 is just past its end and -1 before its start. Both leave
    // the current language as it was.
    for (const int32_t outside : {3, -1}) {
        variables.SetNumber("#optlanguage", outside);
        ApplyLanguage();
        EXPECT_EQ(Current(), "French") << outside;
    }
    variables.SetNumber("#optlanguage", 1);
    ApplyLanguage();
    EXPECT_EQ(Current(), "English");
}

TEST_F(LanguageTest, MissingTagsAreLoggedOnlyWhenAskedAndNamedIds) {
    bool complete = true;
    // A DUPE_ tag replaces the whole text, including the words around it, and still counts as
    // complete.
    EXPECT_EQ(Translated("Then #{DUPE_7} and more", false, &complete), "(repeated entry)");
    EXPECT_TRUE(complete);

    // The return value reports a missing tag whether or not logging was asked for.
    Translated("#{IDS_NOT_THERE}", false, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(LogText().find("Language Tag not found"), std::string::npos);
    // Logging is asked for here, but the name lacks the IDS_ prefix, so the log stays clean. Only
    // the next call meets both conditions.
    Translated("#{NOT_THERE}", true, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(LogText().find("Language Tag not found"), std::string::npos);
    Translated("#{IDS_NOT_THERE}", true, &complete);
    EXPECT_NE(LogText().find("Language Tag not found: #{IDS_NOT_THERE}"), std::string::npos);

    // This variant has no logging switch and logs a missing tag even without the prefix.
    TranslateTagsToUString("#{OTHER_MISSING}");
    EXPECT_NE(LogText().find("Language Tag not found: #{OTHER_MISSING}"), std::string::npos);
    EXPECT_EQ(TranslateTagsToUString("a #{DUPE_1} b").asUTF8(), "(repeated entry)");
}

TEST_F(LanguageTest, ScenarioIntroTags) {
    EXPECT_EQ(ScenarioIntroTag(1), "Attack");
    EXPECT_EQ(ScenarioIntroTag(5), "Scenario");
    const std::string before = LogText();
    // A number past the known ones gives an empty text and, unlike a missing tag, adds nothing to
    // the log.
    EXPECT_EQ(ScenarioIntroTag(6), "");
    EXPECT_EQ(LogText(), before);
}

TEST_F(GuiTest, OneMessageBoxAtATimeAndOnlyConfirmingRunsItsCommands) {
    // The box's layout carries a command of its own, so that the test can tell which button runs
    // it. It is written before the start, like any file the GUI should find.
    WriteGameFile("Base/Layout/MessageBox3.layout",
                  "<?xml version=\"1.0\"?><MyGUI type=\"Layout\" version=\"3.2.0\">"
                  "<Widget type=\"Window\" skin=\"Window\" position=\"362 309 300 150\" "
                  "layer=\"Modal\" name=\"MessageBox\">"
                  "<UserString key=\"OnClick\" value=\"pause\"/>"
                  "<Widget type=\"TextBox\" skin=\"TextBox\" position=\"12 8 276 60\" "
                  "name=\"Text\"/></Widget></MyGUI>");
    StartGui();
    variables.SetText("$msgtxt", "#{IDS_MAINMENU_QUIT}?");
    OpenMessageBox();
    variables.SetText("$msgtxt", "Second");
    // The first box is still open, so this request opens nothing and its text goes only to the
    // log.
    OpenMessageBox();
    tools::MsgBoxMgr& boxes = tools::MsgBoxMgr::getInstance();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    MyGUI::Message* box = boxes.Boxes().front();
    auto* text = box->getMainWidget()->findWidget("Text")->castType<MyGUI::TextBox>();
    EXPECT_EQ(text->getCaption().asUTF8(), "Quit?");
    EXPECT_NE(LogText().find("Second"), std::string::npos) << "the dropped text is logged";
    EXPECT_EQ(box->Buttons().size(), 1u);
    EXPECT_FLOAT_EQ(box->getMainWidget()->getAlpha(), 0.0f) << "the box fades in";

    // The box has just an OK button. Pressing one it does not have returns false and leaves it
    // open, so the next press still finds it.
    EXPECT_FALSE(box->PressButton(MessageBoxCancel));
    // Confirming runs the command and closes the box. The pointer is not used again until OpenBox
    // returns a new one.
    EXPECT_TRUE(box->PressButton(MessageBoxOk));
    EXPECT_EQ(services.commands, std::vector<std::string>{"pause"});
    EXPECT_TRUE(boxes.Boxes().empty());

    // The button values are flags, and combining two of them gives a box with two buttons.
    box = boxes.OpenBox({}, "Sure?", MessageBoxOk | MessageBoxCancel);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Buttons().size(), 2u);
    box->PressButton(MessageBoxCancel);
    // The one command counted is still the pause of the first box.
    EXPECT_EQ(services.commands.size(), 1u) << "another button runs nothing";
    EXPECT_TRUE(boxes.Boxes().empty());
}
