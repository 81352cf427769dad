// The GUI and the console on the OpenGL device (SDL's offscreen driver): a
// titled window with a list, then the open console, each written as a
// screenshot and checked by its pixels.
#include "engine/render/QVFont.h"
#include "tests/engine/core/gui/GuiFixture.h"
#include "tests/engine/core/hub/OnGlDevice.h"
#include "tests/support/ScreenshotPixels.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -2 || d > 2) {
            return false;
        }
    }
    return true;
}

class GuiScreenshotTest : public OnGlDevice<GuiTest> {
protected:
    void TearDown() override {
        QV.console.CloseConsole();
        QV.console = Quorvane::QVConsole{};
        OnGlDevice<GuiTest>::TearDown();
    }

    std::vector<uint32_t> Screenshot(const std::string& prefix) {
        return ScreenshotPixels(shots.path(), prefix, kWidth, kHeight);
    }

    // The pixels of that colour inside [left, right) x [top, bottom).
    static int Count(const std::vector<uint32_t>& pixels, uint32_t colour, long left, long top,
                     long right, long bottom) {
        int count = 0;
        for (long y = std::max(0L, top); y < std::min<long>(kHeight, bottom); ++y) {
            for (long x = std::max(0L, left); x < std::min<long>(kWidth, right); ++x) {
                count += Near(pixels[static_cast<size_t>(y * kWidth + x)], colour) ? 1 : 0;
            }
        }
        return count;
    }

    TempDir shots;
};

TEST_F(GuiScreenshotTest, AWindowWithAListAndThenTheOpenConsole) {
    window->SetPosition(40, 40);
    window->SetSize(360, 260);
    window->SetTitleBar("Files", 0, 0, 0);
    Quorvane::QVGUIList* list =
        QV.gui.ListCreate("Names", "ListBack.tga", "ListTrack.tga", "ListThumb.tga", "ListUp.tga",
                          "ListUpSelected.tga", "ListDown.tga", "ListDownSelected.tga", 20, 60, 300,
                          180, 16, 16, 8, 8, 0);
    list->SetFont("prototype.pft", 0.5f);
    list->SetUnselectedColor(255, 255, 0);
    for (const char* item : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf",
                             "Hotel", "India", "Juliet", "Kilo", "Lima", "Mike"}) {
        list->AddItem(item);
    }
    DrawnFrame(); // the rows are made and drawn in the frame that lays the list out
    const std::vector<uint32_t> gui = Screenshot("gui");
    ASSERT_EQ(list->rows.size(), 12u); // 180 / 15
    // Every visible item shows in yellow inside its row, none outside the text
    // area of the list.
    for (const Quorvane::QVGUIText* row : list->rows) {
        EXPECT_GT(Count(gui, kYellow, row->left, row->top, row->left + row->width,
                        row->top + row->height),
                  40)
            << row->text;
    }
    EXPECT_EQ(Count(gui, kYellow, 0, 0, kWidth, 100 - 2), 0);
    EXPECT_EQ(Count(gui, kYellow, 0, 100 + 2 + 12 * 17, kWidth, kHeight), 0);
    // The title in white on the bar, the window's background below the bar.
    const Quorvane::QVGUIText* title = window->titleText;
    EXPECT_GT(Count(gui, kWhite, title->left, title->top, title->left + title->width,
                    title->top + title->height),
              20);

    QV.log.AddString("Hello from the log");
    QV.console.SetPath(QV.gui.path);
    QV.console.Initialize(20, 0.5f, "prototype.pft", "ConsoleBack.tga", "ConsoleLine.tga");
    scripted::Key(SDL_SCANCODE_GRAVE, true);
    QV.input.ReadDevices();
    scripted::Key(SDL_SCANCODE_GRAVE, false);
    QV.console.Update(1.0f);
    QV.input.ReadDevices();
    QV.console.Update(100.0f); // fully down
    for (const SDL_Scancode key : {SDL_SCANCODE_H, SDL_SCANCODE_E}) {
        scripted::Key(key, true);
        scripted::Key(key, false);
    }
    QV.input.ReadDevices();
    QV.console.Update(0.0f);
    QV.console.blinkTime = 0.0f;
    QV.NewFrame();
    QV.gui.Render(1.0f); // nothing while the console is open
    QV.input.ReadDevices();
    QV.console.Update(0.0f);
    QV.RenderFrame();
    const std::vector<uint32_t> console = Screenshot("console");
    ASSERT_EQ(QV.console.top, 0.0f);
    ASSERT_EQ(QV.console.commandLine, "he");
    // The newest log line right above the prompt, the typed ">he" white and
    // the rest of the suggested "help" red; the list is covered.
    const long promptY = kHeight - 2 * 20;
    QV.fontEngine.SetFont(QV.console.font);
    QV.fontEngine.SetScale(0.5f);
    const long logWidth = QV.fontEngine.GetStringWidth("Hello from the log");
    const long typed = QV.fontEngine.GetStringWidth(">he");
    const long suggested = QV.fontEngine.GetStringWidth(">help");
    EXPECT_GT(Count(console, kWhite, 0, promptY - 20, logWidth, promptY - 20 + 15), 200);
    EXPECT_EQ(Count(console, kWhite, logWidth + 2, promptY - 20, kWidth, promptY), 0);
    EXPECT_GT(Count(console, kWhite, 0, promptY, typed, promptY + 15), 60);
    EXPECT_GT(Count(console, kRed, typed, promptY, suggested, promptY + 15), 60);
    EXPECT_EQ(Count(console, kYellow, 0, 0, kWidth, kHeight), 0);
}

} // namespace
