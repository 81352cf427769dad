// A screen, a tool-tip and the message panel drawn on the OpenGL device into
// a 64 x 64 target and read back by pixel regions: the background picture,
// a text whose variable shows in the variable colour, a hot text button,
// the tool-tip box and the panel's box; through the screen manager, a splash
// stretched over the screen with its version text, and a closing screen
// drawn frame by frame until it is gone.
#include "game/app/shared/BriefingState.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/BattleMap.h"
#include "game/map/SpriteTables.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/fonts/MessagePanel.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/CScrText.h"
#include "game/screens/widgets/ScrButtons.h"
#include "game/screens/widgets/ScrEdits.h"
#include "game/screens/widgets/ScrFormat.h"
#include "game/screens/widgets/ScrLists.h"
#include "game/screens/widgets/ScrScroll.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"
#include "tests/game/map/GlSpriteFixture.h"

#include <filesystem>

namespace {

using spritetest::kBlue;
using spritetest::kGreen;
using spritetest::kRed;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;
// 2D depths lie between the camera's near and far planes (10 and 100000).
constexpr float kDepth = 20.0f;
constexpr float kBackDepth = 40.0f;

class GlScreenDrawTest : public spritetest::GlSpriteFixture {
protected:
    void SetUp() override {
        GlSpriteFixture::SetUp();
        RuleDefines.clear();
        App.variables = &store;
        App.inBattleFrame = true;
        App.width = App.height = 64;
        const std::string fonts = GameFolder + "Base/Graphics/Fonts/";
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(std::string(VUX_CONTENT_BUILD_DIR) +
                                       "/Base/Graphics/Fonts/game.pft",
                                   fonts + "game.pft");
        WriteTable("gamefonts.csv", {"1,Default,game.pft,1"});
        Write("Logistics\\defines.ini", "[Defines]\nDefaultFont=Default\nTTGColor=255\n");
        WriteDds("Graphics\\Screens\\back.dds", 64, 64, [](int32_t, int32_t) { return kBlue; });
        table = std::make_unique<GameFonts>();
        QV.graphics.SetClip(0, 0, 63, 63);
        camera.SetActive();
    }
    void TearDown() override {
        screens.clear();
        sprite.reset();
        table.reset();
        TheMessagePanel = MessagePanel{};
        QV.graphics.SetClip(0, 0, 0, 0);
        RuleDefines.clear();
        GlSpriteFixture::TearDown();
    }
    // Draws 2D work into a black screen and reads it back.
    template <class Draw> std::vector<uint32_t> Drawn2D(Draw draw) {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        QV.device->BeginScene();
        draw();
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }
    // Pixels near the colour inside the rectangle (right and bottom excluded).
    static int32_t CountIn(const std::vector<uint32_t>& pixels, RECT r, uint32_t colour) {
        int32_t count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x)
                count += Close(At(pixels, x, y), colour, 40);
        }
        return count;
    }
    ScrScreen& Build(const std::vector<std::string>& rows) {
        ScreenRowReader reader(screens);
        reader.ReadRow("NEW,shot,back.dds,,,0,0,0,64,64,0,0,,,", "gl.csv", 1);
        for (const std::string& row : rows)
            reader.ReadRow(row, "gl.csv", 2);
        ScrScreen& screen = *screens.back();
        for (const auto& widget : screen.widgets)
            widget->Update();
        return screen;
    }

    VariableStore store;
    std::unique_ptr<GameFonts> table;
    std::unique_ptr<GfxSprite> sprite;
    std::vector<std::unique_ptr<ScrScreen>> screens;
};

TEST_F(GlScreenDrawTest, BackgroundTextWithAVariableAndAHotButton) {
    store.SetText("$score", "77");
    ScrScreen& screen = Build({"TEXT,t,ab $score,Default-L-255-255-255,,0,2,4,60,10,0,0,,,",
                               "BUTTON,b,Go,Default-L-255-255-0,,0,2,30,40,10,0,0,,,pause"});
    screen.variableStyle.green = screen.variableStyle.blue = 0;
    CScrObj& background = *screen.widgets[0];
    sprite = std::make_unique<GfxSprite>();
    ASSERT_TRUE(background.LoadGraphic(sprite.get(), "back.dds"));
    auto& text = static_cast<CScrText&>(*screen.widgets[1]);
    ASSERT_EQ(text.displayText, "ab 77");
    CScrObj& button = *screen.widgets[2];
    button.hot = true;
    ASSERT_TRUE(button.IsOn(0));
    const std::vector<uint32_t> pixels = Drawn2D([&] {
        const RECT none{};
        background.DrawSprite(kBackDepth, sprite.get(), &none);
        text.DrawContents(kDepth, 0, text.textStyle.get(), &screen.variableStyle);
        button.DrawContents(kDepth, 0, nullptr, nullptr);
    });
    EXPECT_GT(CountIn(pixels, {0, 45, 64, 64}, kBlue), 18 * 64 * 9 / 10) << "the background";
    const int32_t valueX = 2 + static_cast<int32_t>(QV.fontEngine.GetStringWidth("ab "));
    EXPECT_GT(CountIn(pixels, {2, 4, valueX, 12}, kWhite), 5) << "the text in its own colour";
    EXPECT_EQ(CountIn(pixels, {2, 4, valueX - 1, 12}, kRed), 0);
    EXPECT_GT(CountIn(pixels, {valueX, 4, valueX + 16, 12}, kRed), 5) << "the value in red";
    EXPECT_GT(CountIn(pixels, {2, 30, 20, 38}, kYellow), 5) << "the hot caption";
}

// A bar covers its share of the row; an empty bar shows nothing, not the
// picture at its own width.
TEST_F(GlScreenDrawTest, ProgressBarsHalfFullAndEmpty) {
    WriteDds("Graphics\\Screens\\bar.dds", 64, 64, [](int32_t, int32_t) { return kGreen; });
    store.SetNumber("#half", 50);
    store.SetNumber("#none", 0);
    ScrScreen& screen = Build({"PROGBAR,h,bar.dds,,,0,0,10,40,8,0,0,,,0-#half-100",
                               "PROGBAR,e,bar.dds,,,0,0,30,40,8,0,0,,,0-#none-100"});
    sprite = std::make_unique<GfxSprite>();
    ASSERT_TRUE(screen.widgets[1]->LoadGraphic(sprite.get(), "bar.dds"));
    const std::vector<uint32_t> pixels = Drawn2D([&] {
        for (size_t bar = 1; bar <= 2; ++bar)
            screen.widgets[bar]->DrawSprite(kDepth, sprite.get(), nullptr);
    });
    EXPECT_EQ(CountIn(pixels, {0, 10, 20, 18}, kGreen), 20 * 8) << "the half bar";
    EXPECT_EQ(CountIn(pixels, {20, 10, 64, 18}, kGreen), 0) << "nothing past its share";
    EXPECT_EQ(CountIn(pixels, {0, 30, 64, 38}, kGreen), 0) << "the empty bar";
}

TEST_F(GlScreenDrawTest, ToolTipBoxAndMessagePanel) {
    MessageColours = {Quorvane::QVGraphics::MakeColor(255, 0, 0), 0, 0};
    AddMessage("", "hi");
    SetPendingToolTip("tip", *table, RECT{20, 50, 40, 60});
    const std::vector<uint32_t> pixels = Drawn2D([&] {
        float depth = kBackDepth;
        DrawMessagePanel({}, depth, 1);
        DrawToolTip(kDepth);
    });
    // The panel: from the corner down to y 15 + 7 + 2 measured; the tip box
    // ends a pixel under the text, which ends two pixels above y 50.
    EXPECT_EQ(CountIn(pixels, {1, 1, 10, 5}, kRed), 36) << "the panel's box inside its edges";
    EXPECT_GT(CountIn(pixels, {20, 41, 30, 48}, kGreen), 25) << "the tool-tip box";
    EXPECT_GT(CountIn(pixels, {20, 41, 30, 48}, 0xFF000000), 5) << "its text in front of it";
    EXPECT_EQ(CountIn(pixels, {45, 20, 64, 35}, kGreen) + CountIn(pixels, {45, 20, 64, 35}, kRed),
              0)
        << "nothing elsewhere";
}

// A formatted line starting with an 8 x 8 green sprite, then white text that
// a font tag turns red.
TEST_F(GlScreenDrawTest, FormattedTextWithAnInlineSpriteAndAFontChange) {
    WriteDds("Graphics\\Misc\\Mark.dds", 8, 8, [](int32_t, int32_t) { return kGreen; });
    WriteTable("gfx.csv", {"Mark,Mark.dds,8,8,0,0,0,1,1,0,0"});
    LoadGraphics();
    TempTextLines = {"<SPRITE=Mark,0,0>ab <FONT=Default,L,255,0,0>cd"};
    ScrScreen& screen =
        Build({"FORMAT,f,,Default-L-255-255-255,,0,0,10,64,40,0,0,,,box:temparraybuff,,,"});
    TempTextLines.clear();
    auto& box = static_cast<CScrFormat&>(*screen.widgets[1]);
    ASSERT_EQ(box.lines.size(), 1u);
    const std::vector<uint32_t> pixels =
        Drawn2D([&] { box.DrawContents(kDepth, 0, box.textStyle.get(), nullptr); });
    EXPECT_EQ(CountIn(pixels, {0, 10, 8, 18}, kGreen), 64) << "the sprite at the line's start";
    const int32_t red = 8 + static_cast<int32_t>(QV.fontEngine.GetStringWidth("ab "));
    EXPECT_GT(CountIn(pixels, {8, 10, red, 20}, kWhite), 5) << "the text after the sprite";
    EXPECT_EQ(CountIn(pixels, {8, 10, red, 20}, kRed), 0);
    EXPECT_GT(CountIn(pixels, {red, 10, red + 16, 20}, kRed), 5) << "red after the font tag";
    EXPECT_EQ(CountIn(pixels, {0, 24, 64, 64}, kWhite) + CountIn(pixels, {0, 24, 64, 64}, kRed), 0)
        << "nothing under the line";
}

// The manager's screens come from a table whose background picture is a
// 16 x 16 blue square; the version text is black ("Default-C-0-0-0").
class GlScreenManagerTest : public GlScreenDrawTest {
protected:
    void SetUp() override {
        GlScreenDrawTest::SetUp();
        Write("Logistics\\defines.ini", "[Defines]\nDefaultFont=Default\nSplashScreen=Splash\n"
                                        "VersionFont=Default\n");
        RuleDefines.clear();
        WriteDds("Graphics\\Screens\\square.dds", 16, 16, [](int32_t, int32_t) { return kBlue; });
        table.reset();
        manager.fonts = std::make_unique<GameFonts>();
    }
    void TearDown() override {
        manager.UnloadScreens();
        GlScreenDrawTest::TearDown();
    }
    // A frame over a green screen, so that a frame drawing nothing shows.
    std::vector<uint32_t> Frame(int32_t elapsed) {
        QV.device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
        QV.device->BeginScene();
        float depth = kBackDepth;
        manager.DrawLoadingFrame(nullptr, depth, elapsed, false, {0, 0});
        QV.RenderAlphaPolys(1);
        QV.device->EndScene();
        return Pixels();
    }

    ScreenManager manager;
};

// The splash's background sits far left of the screen (x -480), so only the
// stretch brings its picture to the right half; the version text is centred
// 480 pixels right of it, ten pixels above the bottom edge.
TEST_F(GlScreenManagerTest, TheSplashIsStretchedUnderItsVersionText) {
    manager.ReadScreenTable("Keyword,Name\nNEW,Splash1,square.dds,,,0,-480,0,16,16,0,0,,,\n",
                            "mscreens.csv");
    manager.ShowSplash();
    ASSERT_NE(manager.Current(), nullptr);
    const std::vector<uint32_t> pixels = Frame(1);
    EXPECT_GT(CountIn(pixels, {0, 0, 64, 50}, kBlue), 64 * 50 * 95 / 100) << "stretched";
    EXPECT_GT(CountIn(pixels, {40, 20, 64, 40}, kBlue), 24 * 20 - 1) << "past the picture's size";
    EXPECT_GT(CountIn(pixels, {8, 50, 56, 64}, 0xFF000000), 10) << "the version text";
    EXPECT_EQ(CountIn(pixels, {0, 0, 64, 50}, 0xFF000000), 0) << "nothing else in black";
    EXPECT_EQ(CountIn(pixels, {0, 0, 64, 64}, kGreen), 0) << "nothing left uncovered";
}

// Each frame of six ticks takes the fade ten levels down; the screen is drawn
// until its level reaches nothing, and the frame after shows nothing.
TEST_F(GlScreenManagerTest, AClosingScreenIsDrawnUntilItsFadeEnds) {
    manager.ReadScreenTable("Keyword,Name\nNEW,Shot,back.dds,,,0,0,0,64,64,0,0,,,\n",
                            "mscreens.csv");
    manager.OpenScreen("shot", -1);
    ASSERT_NE(manager.Current(), nullptr);
    manager.BeginFadeOut();
    int32_t frames = 0;
    for (int16_t level = 245; level >= 0; level = static_cast<int16_t>(level - 10)) {
        ASSERT_NE(manager.Current(), nullptr) << "popped early, before level " << level;
        const std::vector<uint32_t> pixels = Frame(6);
        ++frames;
        EXPECT_GT(CountIn(pixels, {0, 0, 64, 64}, kBlue), 64 * 64 * 95 / 100) << "frame " << frames;
        if (manager.Current()) {
            EXPECT_EQ(manager.Current()->fadeLevel, level) << "frame " << frames;
        }
    }
    ASSERT_NE(manager.Current(), nullptr);
    EXPECT_GT(CountIn(Frame(6), {0, 0, 64, 64}, kBlue), 64 * 64 * 95 / 100) << "the last level";
    EXPECT_EQ(manager.Current(), nullptr) << "popped once the level reached nothing";
    EXPECT_EQ(CountIn(Frame(6), {0, 0, 64, 64}, kGreen), 64 * 64) << "gone";
    EXPECT_EQ(frames, 25);
}

TEST_F(GlScreenDrawTest, CheckListWithItsThumbAndAnEditCaret) {
    WriteDds("Graphics\\Screens\\thumb.dds", 8, 8, [](int32_t, int32_t) { return kGreen; });
    store.StartList("&gl", "").items = {
        {1, "ab", "", "", ""}, {1, "cd", "", "", ""}, {1, "ef", "", "", ""}};
    store.SetText("$edit", "xy");
    ScrScreen& screen =
        Build({"CHECKLIST,l,,,,0,12,2,30,30,0,0,,,&gl:$gl", "SCROLL,u,,,,-1,50,2,6,6,0,0,,,&gl",
               "SCROLL,d,,,,1,50,40,6,6,0,0,,,&gl", "THUMB,t,thumb.dds,,,0,0,0,6,6,0,0,,,&gl",
               "EDIT,e,$edit,,,0,2,48,40,10,0,0,,,"});
    screen.highStyle.green = screen.highStyle.blue = 0;
    auto& list = static_cast<CScrChkList&>(*screen.widgets[1]);
    ASSERT_EQ(list.texts.size(), 3u);
    list.flags[0] = 1;
    list.selection = 1;
    list.value = 1;
    auto& thumb = static_cast<CScrThumb&>(*screen.widgets[4]);
    sprite = std::make_unique<GfxSprite>();
    ASSERT_TRUE(thumb.LoadGraphic(sprite.get(), "thumb.dds"));
    ASSERT_TRUE(thumb.IsOn(0));
    ASSERT_EQ(thumb.rect.top, 9 + 12) << "half way down its track";
    auto& edit = static_cast<CScrEdit&>(*screen.widgets[5]);
    edit.BeginEdit();
    const int32_t h = LineHeight(screen.baseStyle);
    const std::vector<uint32_t> pixels = Drawn2D([&] {
        const RECT none{};
        thumb.DrawSprite(kDepth, sprite.get(), &none);
        list.DrawContents(kDepth, 0, &screen.baseStyle, nullptr);
        edit.DrawContents(kDepth, 0, &screen.baseStyle, nullptr);
    });
    EXPECT_GT(CountIn(pixels, {12, 2, 30, 2 + h}, kRed), 5) << "the selected top row in red";
    EXPECT_EQ(CountIn(pixels, {12, 2 + h, 30, 2 + 2 * h}, kRed), 0);
    EXPECT_GT(CountIn(pixels, {12, 2 + h, 30, 2 + 2 * h}, kWhite), 5) << "the next row in white";
    EXPECT_EQ(CountIn(pixels, {0, 0, 10, 2 + 2 * h}, kRed), 0) << "the selected row has no tick";
    list.flags = {0, 1, 0};
    const std::vector<uint32_t> ticked =
        Drawn2D([&] { list.DrawContents(kDepth, 0, &screen.baseStyle, nullptr); });
    EXPECT_GT(CountIn(ticked, {2, 2, 10, 2 + h}, kRed), 4) << "the tick beside its row";
    EXPECT_GT(CountIn(pixels, {50, 21, 56, 27}, kGreen), 30) << "the thumb in its track";
    EXPECT_EQ(CountIn(pixels, {50, 9, 56, 20}, kGreen), 0);
    const int32_t caretX = 2 + static_cast<int32_t>(QV.fontEngine.GetStringWidth("xy"));
    EXPECT_GT(CountIn(pixels, {2, 48, caretX, 58}, kWhite), 5) << "the text";
    EXPECT_GT(CountIn(pixels, {caretX, 48, caretX + 8, 58}, kWhite), 2) << "the caret after it";
}

} // namespace
