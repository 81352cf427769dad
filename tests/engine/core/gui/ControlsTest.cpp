/*
 * Checks that checkboxes and sliders follow the hub variables bound to them by name. The fixture
 * hands the hub the addresses of four namespace-scope variables and resets their values before
 * each test; a test then binds a control, runs frames and compares. A checkbox takes its state
 * from the variable when it is painted, so Render has to come before GetCheckbox. A dragged slider
 * also writes its variable.
 */
#include "engine/render/QVMaterial.h"
#include "tests/engine/core/gui/GuiFixture.h"

#include <cstdio>

namespace {

int32_t tickInt = 0;
float tickFloat = 0.0f;
char tickText[Quorvane::QVEngineVariable::kStringSize] = {};
int32_t level = 0;

class ControlsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The hub's variables live as long as the process: registered once.
        if (!QV.vars.Find("guitickint")) {
            QV.vars.Register("guitickint", Quorvane::QV_VARIABLE_INTEGER, &tickInt, "");
            QV.vars.Register("guitickfloat", Quorvane::QV_VARIABLE_FLOAT, &tickFloat, "");
            QV.vars.Register("guiticktext", Quorvane::QV_VARIABLE_STRING, tickText, "");
            QV.vars.Register("guilevel", Quorvane::QV_VARIABLE_INTEGER, &level, "");
        }
        tickInt = 1;
        tickFloat = 0.5f;
        std::snprintf(tickText, sizeof tickText, "1");
        level = 0;
    }
};

TEST_F(ControlsTest, CheckboxesShowWhetherTheirVariableIsNonZeroAfterPainting) {
    // Just the integer 1 counts as ticked: the float 0.5, the text "1" and a name without a
    // variable all give 0.
    const struct {
        const char* name;
        const char* variable;
        int32_t ticked;
    } cases[] = {{"ByInt", "guitickint", 1},
                 {"ByFloat", "guitickfloat", 0},
                 {"ByText", "guiticktext", 0},
                 {"Missing", "nosuchvariable", 0}};
    for (const auto& c : cases) {
        Quorvane::QVGUICheckbox* box =
            QV.gui.CheckboxCreate(c.name, "ListUp.tga", "ListDown.tga", 0, 0, 16, 16, 8, 0);
        ASSERT_NE(box, nullptr);
        box->SetVariable(c.variable);
        EXPECT_EQ(QV.gui.GetCheckbox(c.name), 0) << c.name; // not painted yet
    }
    QV.gui.Render(1.0f);
    for (const auto& c : cases) {
        EXPECT_EQ(QV.gui.GetCheckbox(c.name), c.ticked) << c.name;
        // The material shows the ticked or the off picture.
        const auto* box = static_cast<Quorvane::QVGUICheckbox*>(window->FindElement(c.name));
        ASSERT_NE(box->offTexture, nullptr);
        EXPECT_EQ(box->material->textures[0], c.ticked ? box->texture : box->offTexture) << c.name;
        EXPECT_EQ(box->material->renderMethod, 8);
    }
}

TEST_F(ControlsTest, DraggingTheSliderButtonSetsItsVariable) {
    Quorvane::QVGUISlider* slider = QV.gui.SliderCreate("Volume", "ListTrack.tga", "ListThumb.tga",
                                                        100, 300, 200, 10, 20, 10, 8, 0);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->buttonBitmap->renderMethod, 10);
    slider->SetRange(0.0f, 10.0f);
    slider->SetVariable("guilevel");
    // With level at 0 the button starts at x 100, so the press at 105 grabs it 5 pixels in.
    MouseFrame(105, 305, false);
    MouseFrame(105, 305, true);
    MouseFrame(251, 305, true); // 146 of the 200-pixel line: 73 %
    // 73 % of the range 0 to 10 is 7.3, which the integer variable holds as 7. Seven tenths of the
    // line then put the button at 100 + 140 = 240, not at the 246 it was dragged to.
    EXPECT_EQ(level, 7);
    MouseFrame(251, 305, false);
    EXPECT_EQ(slider->buttonBitmap->x, 240); // placed back from the stored value
    level = 10;
    QV.gui.Render(1.0f);
    EXPECT_EQ(slider->buttonBitmap->x, 300);
}

} // namespace
