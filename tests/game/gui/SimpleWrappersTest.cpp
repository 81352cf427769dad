// The wrappers of buttons, texts, images, progress bars, edit boxes and
// sliders: which kind each widget class gets, the toggle and radio states,
// captions and textures from variables, the compass angle, the bar and
// slider positions (never negative) and the edit box as a text log.
#include "engine/scene/QVCamera.h"
#include "game/gui/CMGButt.h"
#include "game/gui/CMGCheckList.h"
#include "game/gui/CMGEdit.h"
#include "game/gui/CMGImage.h"
#include "game/gui/CMGProg.h"
#include "game/gui/CMGScroll.h"
#include "game/gui/CMGText.h"
#include "game/map/BattleMap.h"
#include "tests/game/gui/BindingFixture.h"

#include <MyGUI_Button.h>
#include <MyGUI_EditBox.h>
#include <MyGUI_ImageBox.h>
#include <MyGUI_ProgressBar.h>
#include <MyGUI_RotatingSkin.h>
#include <MyGUI_ScrollBar.h>

#include <numbers>

using Texts = std::vector<std::string>;
using Strings = std::vector<std::pair<std::string, std::string>>;

namespace {

// Tests the wrappers of single widgets against real MyGUI widgets. The usual path is to set
// variables, open a panel whose user strings name them, and compare the state the wrapper gave its
// widget. Later changes reach a wrapper by three routes, kept apart here: FrameUpdate for widgets
// with "QKVUpdate", OnVarChanged for those naming a dependency, and RefreshVar for the edit box
// bound to that very variable. Clicks test the way back into the variables.
class SimpleWrappersTest : public BindingTest {
protected:
    // The compass test points the global map at a camera on its own stack. Clearing the pointer
    // here keeps the base teardown and later tests from reaching a destroyed object.
    void TearDown() override {
        TheMap.camera = nullptr;
        BindingTest::TearDown();
    }
    // The wrapper bound to the named widget of the open layout; null for none.
    static CMGObj* WrapperOf(const std::string& name) {
        // The match is by widget address within the front layout, so that layout must be open. The
        // wrapper stays owned by the layout, and the returned pointer ends with it.
        MyGUI::Widget* widget = Find(name);
        for (const auto& wrapper : Manager().layouts.front()->wrappers) {
            if (wrapper->Widget() == widget) {
                return wrapper.get();
            }
        }
        return nullptr;
    }
    static std::string KindOf(const std::string& name) {
        // The first cast that succeeds names the kind. "other" means that a wrapper exists but is
        // none of these classes, which differs from "none", where the widget has no wrapper.
        const CMGObj* wrapper = WrapperOf(name);
        return !wrapper                                     ? "none"
               : dynamic_cast<const CMGButt*>(wrapper)      ? "button"
               : dynamic_cast<const CMGText*>(wrapper)      ? "text"
               : dynamic_cast<const CMGEdit*>(wrapper)      ? "edit"
               : dynamic_cast<const CMGScroll*>(wrapper)    ? "scroll"
               : dynamic_cast<const CMGImage*>(wrapper)     ? "image"
               : dynamic_cast<const CMGProg*>(wrapper)      ? "progress"
               : dynamic_cast<const CMGCheckList*>(wrapper) ? "checklist"
                                                            : "other";
    }
    static bool Selected(const std::string& name) {
        return Find(name)->castType<MyGUI::Button>()->getStateSelected();
    }
    // Buttons and edit boxes derive from TextBox in MyGUI, so one cast serves all three.
    static std::string Caption(const std::string& name) {
        return Find(name)->castType<MyGUI::TextBox>()->getCaption().asUTF8();
    }
};

std::string Property(const std::string& key, const std::string& value) {
    // Key and value go into the XML unescaped, so they must not hold quotes, "&" or "<".
    return "<Property key=\"" + key + "\" value=\"" + value + "\"/>";
}

} // namespace

// The widget class decides, not the skin: a check box with a "CheckList" string is still a button,
// and a window counts as a text. A plain Widget gets no wrapper.
TEST_F(SimpleWrappersTest, EachWidgetClassGetsItsKind) {
    const struct {
        std::string type;
        std::string skin;
        Strings strings;
        std::string kind;
    } cases[] = {
        {"Button", "Button", {}, "button"},
        {"Button", "CheckBox", {{"CheckList", "ModCheckList"}}, "button"},
        {"Window", "Window", {}, "text"},
        {"TextBox", "TextBox", {}, "text"},
        {"EditBox", "EditBox", {}, "edit"},
        {"ComboBox", "ComboBox", {}, "other"},
        {"ScrollBar", "ScrollBarH", {}, "scroll"},
        {"ImageBox", "ImageBox", {}, "image"},
        {"ProgressBar", "ProgressBar", {}, "progress"},
        {"Widget", "VuxPanel", {}, "none"},
    };
    std::string widgets;
    int n = 0;
    for (const auto& c : cases) {
        widgets += WidgetXml(c.type, c.skin, "0 0 60 20", "W" + std::to_string(n++), c.strings);
    }
    Open(PanelXml({}, widgets));
    // The counter starts again so that the second loop visits the same names in the same order as
    // the first.
    n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(KindOf("W" + std::to_string(n++)), c.kind) << c.type << " on " << c.skin;
    }
}

// Without further strings a value other than 0 selects the button. "RadioBase" asks for equality
// instead, so 2 matches 2 and 3 does not. "QKVCheckCond" overrules the value in both directions:
// with "#on" at 1, a value of 0 is shown selected and 7 is not.
TEST_F(SimpleWrappersTest, TogglesAndRadioButtonsShowTheirVariables) {
    const struct {
        int32_t value;
        Strings strings;
        bool selected;
    } cases[] = {
        {0, {}, false},
        {5, {}, true},
        {2, {{"RadioBase", "2"}}, true},
        {3, {{"RadioBase", "2"}}, false},
        {0, {{"QKVCheckCond", "#on == 1"}}, true},
        {7, {{"QKVCheckCond", "#on == 0"}}, false},
    };
    variables.SetNumber("#on", 1);
    std::string widgets;
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "#t" + std::to_string(n);
        // Each button has a variable of its own, set before the panel opens, because the state is
        // taken from it at opening.
        variables.SetNumber(name, c.value);
        Strings strings = c.strings;
        strings.emplace_back("OnCheck", name);
        widgets += WidgetXml("Button", "Button", std::to_string(n * 25) + " 0 20 20",
                             "B" + std::to_string(n), strings);
        ++n;
    }
    widgets += WidgetXml("Button", "Button", "0 60 20 20", "Plain", {{"OnCheck", "t0"}},
                         Property("StateSelected", "true"));
    // "#t1" holds 5 from the second case, so this button is selected through its right-check
    // variable alone.
    widgets += WidgetXml("Button", "Button", "0 30 20 20", "Right", {{"OnRightCheck", "#t1"}});
    Open(PanelXml({}, widgets, "100 100 300 200"));
    n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Selected("B" + std::to_string(n)), c.selected) << "case " << n;
        ++n;
    }
    EXPECT_TRUE(Selected("Plain")) << "no '#': the state is left alone";
    EXPECT_TRUE(Selected("Right")) << "the right check stands in for an empty one";

    // A click on a plain toggle turns 0 into 1, and the button shows the new state without a frame
    // update.
    Click(Find("B0"));
    EXPECT_EQ(variables.GetNumber("#t0"), 1);
    EXPECT_TRUE(Selected("B0"));
}

// The three buttons share "#mode" and also depend on it, so a click on one makes the others look
// at the variable again. Only the button that goes from selected to unselected issues its command;
// the services record it as text, which is what the test compares.
TEST_F(SimpleWrappersTest, RadioButtonLosingTheChoiceRunsItsUnclickOnce) {
    variables.SetNumber("#mode", 1);
    std::string widgets;
    for (int n = 1; n <= 3; ++n) {
        const std::string number = std::to_string(n);
        widgets +=
            WidgetXml("Button", "Button", "0 " + std::to_string(n * 30) + " 50 20", "R" + number,
                      {{"OnCheck", "#mode"},
                       {"RadioBase", number},
                       {"QKVDepends1", "#mode"},
                       {"OnUnClick", "setvar:#lost" + number}});
    }
    Open(PanelXml({}, widgets, "100 100 200 200"));
    EXPECT_TRUE(Selected("R1"));

    Click(Find("R2"));
    EXPECT_EQ(variables.GetNumber("#mode"), 2);
    EXPECT_EQ(services.commands, (Texts{"setvar:#lost1"})) << "R3 was not chosen: nothing";
    EXPECT_FALSE(Selected("R1"));
    EXPECT_TRUE(Selected("R2"));
    EXPECT_FALSE(Selected("R3"));

    // Cleared so that the next check sees only what the click on R3 caused: R2 loses the choice
    // this time, and R1, already unselected, stays silent.
    services.commands.clear();
    Click(Find("R3"));
    EXPECT_EQ(services.commands, (Texts{"setvar:#lost2"}));
    EXPECT_TRUE(Selected("R3"));
}

TEST_F(SimpleWrappersTest, CaptionsStillHoldingALanguageTagAreLogged) {
    for (const char* type : {"Button", "TextBox", "EditBox"}) {
        // The tag contains the widget type, so a log line from an earlier pass cannot satisfy the
        // check of a later one.
        const std::string tag = std::string("#{IDS_NO_") + type + "}";
        Open(PanelXml({}, WidgetXml(type, type, "0 0 60 20", "W", {}, Property("Caption", tag))),
             type);
        EXPECT_NE(LogText().find("Language Tag not found: " + tag + "\n"), std::string::npos)
            << type;
    }
}

// "Player" updates every frame and "Unit" depends on "#sel". Both variables are changed before one
// FrameUpdate, so the difference between the captions shows which route each widget listens to.
TEST_F(SimpleWrappersTest, TextsFollowTheirVariable) {
    variables.SetText("$unit", "Lannes");
    Open(PanelXml({}, WidgetXml("TextBox", "TextBox", "0 0 60 20", "Player",
                                {{"VuxVar", "$playername"}, {"QKVUpdate", "1"}}) +
                          WidgetXml("TextBox", "TextBox", "0 30 60 20", "Unit",
                                    {{"VuxVar", "$unit"}, {"QKVDepends1", "#sel"}})));
    EXPECT_EQ(Caption("Player"), "$playername") << "computed: no unit gives the name itself";
    EXPECT_EQ(Caption("Unit"), "Lannes");

    SLayout& layout = *Manager().layouts.front();
    layout.FrameUpdate();
    EXPECT_EQ(Caption("Player"), "") << "updates read the stored variable only";
    variables.SetText("$playername", "Ney");
    variables.SetText("$unit", "Murat");
    layout.FrameUpdate();
    EXPECT_EQ(Caption("Player"), "Ney");
    EXPECT_EQ(Caption("Unit"), "Lannes") << "not per frame";
    // Only the name is reported; "#sel" needs no value for its dependants to read their own
    // variables again.
    layout.OnVarChanged("#sel", {});
    EXPECT_EQ(Caption("Unit"), "Murat");
}

// Both boxes have the same caption and width and differ only in the "WordWrap" string. The
// unwrapped box gives the height of one line, so the check for at least three lines does not
// depend on the font's size.
TEST_F(SimpleWrappersTest, ATextAskingForWordWrapBreaksAtItsWidth) {
    const std::string words = "Two small armies meet at a crossroads below the ridge.";
    Open(PanelXml({}, WidgetXml("TextBox", "TextBox", "0 0 120 200", "Wrapped",
                                {{"WordWrap", "true"}}, Property("Caption", words)) +
                          WidgetXml("TextBox", "TextBox", "0 0 120 200", "OneLine", {},
                                    Property("Caption", words))));
    const auto height = [this](const std::string& name) {
        return Find(name)->castType<MyGUI::TextBox>()->getTextSize().height;
    };
    EXPECT_GT(height("OneLine"), 0);
    EXPECT_GE(height("Wrapped"), 3 * height("OneLine"));
    EXPECT_LE(Find("Wrapped")->castType<MyGUI::TextBox>()->getTextSize().width, 120);
}

// The texture name is read at opening and again when the dependency is reported, so the second
// picture appears only after OnVarChanged.
TEST_F(SimpleWrappersTest, ImagesShowTheTextureTheirVariableNames) {
    variables.SetText("$pic", "VUXKT_Skin.tga");
    Open(PanelXml({}, WidgetXml("ImageBox", "ImageBox", "0 0 32 32", "Pic",
                                {{"VuxVar", "$pic"}, {"QKVDepends1", "#sel"}})));
    EXPECT_EQ(Find("Pic")->_getTextureName(), "VUXKT_Skin.tga");
    variables.SetText("$pic", "VuxCompass.tga");
    Manager().layouts.front()->OnVarChanged("#sel", {});
    EXPECT_EQ(Find("Pic")->_getTextureName(), "VuxCompass.tga");
}

// The angle is 90 degrees less the camera's heading, in radians: 90 gives 0, 270 gives -180
// degrees or -pi, and 0 gives a quarter turn. Three images share the compass strings, but only the
// first has both a rotating skin and no picture variable.
TEST_F(SimpleWrappersTest, CompassTurnsWithTheCameraOnlyOnARotatingSkin) {
    EXPECT_FLOAT_EQ(CompassAngle(90.0f), 0.0f);
    EXPECT_FLOAT_EQ(CompassAngle(270.0f), -std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(CompassAngle(0.0f), std::numbers::pi_v<float> / 2);

    variables.SetText("$pic", "VUXKT_Skin.tga");
    const Strings compass = {{"QKVSpecial", "Compass"}, {"QKVUpdate", "1"}};
    // The same strings plus a picture variable: the picture wins, so the image shows that texture
    // and has no compass even though its skin could rotate.
    Strings named = compass;
    named.emplace_back("VuxVar", "$pic");
    SLayout& layout =
        Open(PanelXml({}, WidgetXml("ImageBox", "VuxCompass", "0 0 64 64", "Turning", compass) +
                              WidgetXml("ImageBox", "ImageBox", "0 0 64 64", "Flat", compass) +
                              WidgetXml("ImageBox", "VuxCompass", "0 0 64 64", "Named", named)));
    MyGUI::RotatingSkin* skin = dynamic_cast<CMGImage*>(WrapperOf("Turning"))->Compass();
    // The pointer is used from here on, so the test stops if the wrapper found no rotating skin.
    ASSERT_NE(skin, nullptr);
    // The picture turns about its middle, half of the 64 by 64 widget; any other centre would make
    // it swing while turning.
    EXPECT_EQ(skin->getCenter(), MyGUI::IntPoint(32, 32));
    EXPECT_EQ(dynamic_cast<CMGImage*>(WrapperOf("Flat"))->Compass(), nullptr);
    EXPECT_EQ(dynamic_cast<CMGImage*>(WrapperOf("Named"))->Compass(), nullptr);
    EXPECT_EQ(Find("Named")->_getTextureName(), "VUXKT_Skin.tga");

    layout.FrameUpdate();
    EXPECT_FLOAT_EQ(skin->getAngle(), 0.0f) << "no camera: unturned";
    Quorvane::QVCamera camera;
    // Only the rotation about y is set, and that is the heading the compass reads: 90 - 270 = -180
    // degrees.
    camera.rotation.y = 270.0f;
    TheMap.camera = &camera;
    // Two more frames follow the first so that a message written on each update would show up more
    // than once in the log.
    layout.FrameUpdate();
    layout.FrameUpdate();
    EXPECT_FLOAT_EQ(skin->getAngle(), -std::numbers::pi_v<float>);
    const std::string log = LogText();
    EXPECT_NE(log.find("compass 'Flat' has no rotating skin"), std::string::npos);
    EXPECT_NE(log.find("compass 'Named' shows the picture of '$pic'"), std::string::npos);
    // The first and last places of the message are the same only if it was written once.
    EXPECT_EQ(log.find("compass 'Flat'"), log.rfind("compass 'Flat'")) << "logged once";
}

// "Named" gives no "OnProgMax", so its range comes from the variable of the same name with "MAX"
// added: 30 of 60. "Capped" names its own maximum of 0, which leaves no room for the 30. For
// "Negative", -5 must become 0 before it reaches MyGUI, whose positions are unsigned and would
// turn it into a huge number.
TEST_F(SimpleWrappersTest, ProgressBarsTakeTheirRangeAndNeverGoNegative) {
    variables.SetNumber("#prog", 30);
    variables.SetNumber("#progMAX", 60);
    variables.SetNumber("#cap", 0);
    variables.SetNumber("#neg", -5);
    variables.SetNumber("#negMAX", 10);
    SLayout& layout =
        Open(PanelXml({}, WidgetXml("ProgressBar", "ProgressBar", "0 0 100 16", "Named",
                                    {{"OnProg", "#prog"}, {"QKVUpdate", "1"}}) +
                              WidgetXml("ProgressBar", "ProgressBar", "0 20 100 16", "Capped",
                                        {{"OnProg", "#prog"}, {"OnProgMax", "#cap"}}) +
                              WidgetXml("ProgressBar", "ProgressBar", "0 40 100 16", "Negative",
                                        {{"OnProg", "#neg"}})));
    const auto bar = [](const std::string& name) {
        return Find(name)->castType<MyGUI::ProgressBar>();
    };
    EXPECT_EQ(bar("Named")->getProgressRange(), 60u);
    EXPECT_EQ(bar("Named")->getProgressPosition(), 30u);
    EXPECT_EQ(bar("Capped")->getProgressRange(), 0u);
    EXPECT_EQ(bar("Capped")->getProgressPosition(), 0u) << "the library clamps to the range";
    EXPECT_EQ(bar("Negative")->getProgressPosition(), 0u);

    // Range and position change together, and both are read again on the frame: 45 would still fit
    // the old range of 60, so the range is checked as well.
    variables.SetNumber("#prog", 45);
    variables.SetNumber("#progMAX", 90);
    layout.FrameUpdate();
    EXPECT_EQ(bar("Named")->getProgressRange(), 90u);
    EXPECT_EQ(bar("Named")->getProgressPosition(), 45u);
}

// The position is the value less the base: 4 - 1 = 3. An empty base counts as 0, so 4 stays 4.
// Results below 0, such as 0 - 2, become 0, since the scroll position is unsigned. A range of 10
// allows positions 0 to 9, so none of the expected ones is cut.
TEST_F(SimpleWrappersTest, SlidersStartAtTheVariableLessTheIndexBase) {
    const struct {
        int32_t value;
        std::string base;
        size_t position;
    } cases[] = {{1, "1", 0}, {4, "1", 3}, {4, "", 4}, {0, "2", 0}, {-3, "", 0}};
    std::string widgets;
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "#s" + std::to_string(n);
        variables.SetNumber(name, c.value);
        widgets += WidgetXml("ScrollBar", "ScrollBarH", "0 0 100 16", "S" + std::to_string(n++),
                             {{"OnSlider", name}, {"IndexBase", c.base}}, Property("Range", "10"));
    }
    Open(PanelXml({}, widgets));
    n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Find("S" + std::to_string(n))->castType<MyGUI::ScrollBar>()->getScrollPosition(),
                  c.position)
            << "case " << n;
        ++n;
    }
}

// An edit box bound to "$chat" also takes lines offered to the list "&$chat", each ended by a line
// break. Without a text the ID is the line, as with "first"; with one the text is used, so "third"
// appears and "second" does not.
TEST_F(SimpleWrappersTest, EditBoxesShowTheirVariableAndLogOfferedLines) {
    variables.SetText("$chat", "");
    variables.SetText("$name", "Davout");
    SLayout& layout = Open(PanelXml(
        {}, WidgetXml("EditBox", "EditBox", "0 0 100 60", "Log", {{"OnEdit", "$chat"}}) +
                WidgetXml("EditBox", "EditBox", "0 70 100 20", "Name", {{"OnEdit", "$name"}})));
    auto* log = Find("Log")->castType<MyGUI::EditBox>();
    EXPECT_EQ(Caption("Name"), "Davout");

    const std::string text = "third";
    layout.AddListItem("&$chat", "first", nullptr);
    layout.AddListItem("&$chat", "second", &text);
    // The list name must match in full: "&$chat2" begins with the box's name but leaves it
    // untouched.
    layout.AddListItem("&$chat2", "elsewhere", nullptr);
    EXPECT_EQ(log->getOnlyText().asUTF8(), "first\nsecond\nthird\n");
    EXPECT_TRUE(log->getEditMultiLine());
    EXPECT_EQ(Caption("Name"), "Davout");

    variables.SetText("$name", "Soult");
    // A shorter name, another case and a longer name are all refused, so the caption changes only
    // for the exact variable.
    for (const char* other : {"$nam", "$NAME", "$name2"}) {
        layout.RefreshVar(other);
        EXPECT_EQ(Caption("Name"), "Davout") << other;
    }
    layout.RefreshVar("$name");
    EXPECT_EQ(Caption("Name"), "Soult");
}

// The draw condition governs two things at different times. It decides whether a dependency report
// refreshes the text, and it decides visibility, which is applied in FrameUpdate. The caption can
// therefore be new while the box is still hidden.
TEST_F(SimpleWrappersTest, HiddenEditBoxRefreshesOnlyOnceItsDrawConditionHolds) {
    variables.SetNumber("#show", 0);
    variables.SetText("$watch", "old");
    SLayout& layout = Open(PanelXml(
        {},
        WidgetXml("EditBox", "EditBox", "0 0 100 20", "Watch",
                  {{"OnEdit", "$watch"}, {"QKVDepends1", "#sel"}, {"QKVDrawCond", "#show == 1"}})));
    EXPECT_FALSE(Find("Watch")->getVisible());
    variables.SetText("$watch", "new");
    layout.OnVarChanged("#sel", {});
    EXPECT_EQ(Caption("Watch"), "old") << "hidden: not refreshed";

    variables.SetNumber("#show", 1);
    // Reported before "#sel", so that the condition's variable is already known to have changed
    // when the refresh is asked for.
    layout.OnVarChanged("#show", {});
    layout.OnVarChanged("#sel", {});
    EXPECT_EQ(Caption("Watch"), "new");
    EXPECT_FALSE(Find("Watch")->getVisible()) << "only the frame update shows it";
    layout.FrameUpdate();
    EXPECT_TRUE(Find("Watch")->getVisible());
}
