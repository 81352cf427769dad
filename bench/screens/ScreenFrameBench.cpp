// The cost of a custom screen in a whole loading frame: a screen of 60
// widgets (the background picture, 30 texts and 29 text buttons) drawn by
// the screen manager's DrawLoadingFrame, against the same engine frame
// (opened, cleared to black, rendered and presented) without a screen, timed
// in turn in the same run on the memory device (its call log off) with the
// demo content's fonts and splash picture.
#include "bench/GuiStarted.h"
#include "bench/PairedTiming.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/screens/ScreenManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string SixtyWidgetTable() {
    std::string table = "Keyword,Name\nNEW,Bench,SPLASH_QKV_LOGO.DDS,,,0,0,0,1024,768,0,0,,,\n";
    for (int32_t i = 0; i < 30; ++i) {
        const std::string y = std::to_string(20 + i * 24);
        table += "TEXT,t" + std::to_string(i) + ",Line " + std::to_string(i) +
                 " of the orders,Default-L-255-255-255,,0,40," + y + ",400,20,0,0,,,\n";
        if (i < 29)
            table += "BUTTON,b" + std::to_string(i) + ",Button " + std::to_string(i) +
                     ",Default-C-255-255-0,,0,600," + y + ",200,20,0,0,,,close\n";
    }
    return table;
}

void BlackFrame() {
    QV.SetD3DPipeline(1);
    QV.NewFrame();
    QV.graphics.SetColor(Quorvane::QVGraphics::MakeColor(0, 0, 0));
    if (QV.activeViewport)
        QV.activeViewport->Clear();
    QV.RenderFrame();
    QV.Flip();
}

void BM_SixtyWidgetScreenAgainstBareFrame(benchmark::State& state) {
    HeadlessGui gui("memory");
    if (!GuiStarted(gui, state))
        return;
    VariableStore store;
    App.variables = &store;
    App.width = 1024;
    App.height = 768;
    ScanContentSources(false, true);
    RuleDefines.clear();
    {
        ScreenManager manager;
        manager.fonts = std::make_unique<GameFonts>();
        manager.ReadScreenTable(SixtyWidgetTable(), "bench.csv");
        manager.OpenScreen("Bench", -1);
        if (!manager.Current() || manager.Current()->widgets.size() != 60) {
            state.SkipWithError("the screen did not open with 60 widgets");
        } else {
            TimeAgainstBaseline(
                state, "screen", "bare",
                [&] {
                    float depth = 50.0f;
                    manager.DrawLoadingFrame(nullptr, depth, 1, true, {0, 0});
                },
                BlackFrame);
        }
        manager.UnloadScreens();
    }
    RuleDefines.clear();
    ContentSources.clear();
    App.variables = nullptr;
}
BENCHMARK(BM_SixtyWidgetScreenAgainstBareFrame)->Unit(benchmark::kMillisecond);

} // namespace
