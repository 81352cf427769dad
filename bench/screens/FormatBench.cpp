// A formatted text box ("FORMAT") rebuilt over a message log of 500 lines
// (each broken to the box's width into two or three display lines) against the
// same 500 lines printed once each, on the memory device with its call log
// off, in the game font the content build makes; the ratio compares one
// rebuild with one printing of the log.
#include "bench/PairedTiming.h"
#include "bench/screens/TextBenchScene.h"
#include "game/app/shared/BriefingState.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/fonts/TextDrawing.h"
#include "game/screens/widgets/ScrFormat.h"
#include "game/screens/widgets/ScreenWidgetFactory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLogLines = 500;

std::vector<std::string> MessageLog() {
    std::vector<std::string> log;
    for (int32_t i = 0; i < kLogLines; ++i) {
        std::string line = "12:" + std::to_string(10 + i % 50) + " 1st Brigade reports: ";
        line += "enemy infantry seen in the woods north of the mill, moving toward the bridge "
                "in column (message " +
                std::to_string(i) + ")";
        log.push_back(line);
    }
    return log;
}

void BM_FormatRebuildAgainstPrintingTheLogOnce(benchmark::State& state) {
    TextBenchScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no memory device");
        return;
    }
    GameFont& font = scene.font;
    VariableStore store;
    App.variables = &store;
    TempTextLines = MessageLog();

    std::vector<std::unique_ptr<ScrScreen>> screens;
    ScreenRowReader reader(screens);
    reader.ReadRow("NEW,Bench,,,,0,0,0,1024,768,0,0,,,", "bench.csv", 1);
    reader.ReadRow("FORMAT,log,,,,0,10,10,400,300,0,0,,,log:temparraybuff,,,", "bench.csv", 2);
    ScrScreen& screen = *screens.back();
    screen.baseStyle.font = &font;
    auto& box = static_cast<CScrFormat&>(*screen.widgets.back());
    TextStyle style;
    style.font = &font;

    QV.device->BeginScene();
    TimeAgainstBaseline(
        state, "rebuild", "print_once", [&] { box.Update(); },
        [&] {
            for (const std::string& line : TempTextLines) {
                POINT at{};
                PrintText(style, line, at, 0.5f, nullptr, nullptr, true);
            }
        });
    QV.device->EndScene();
    state.counters["display_lines"] = static_cast<double>(box.lines.size());
    TempTextLines.clear();
    screens.clear();
    App.variables = nullptr;
}
BENCHMARK(BM_FormatRebuildAgainstPrintingTheLogOnce)->Unit(benchmark::kMillisecond);

} // namespace
