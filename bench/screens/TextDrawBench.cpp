// Rows of 80 characters printed with PrintTextClipped (the cut walked
// character by character, the limit past the row's end) against the same
// rows printed whole with PrintText, on the memory device with its call log
// off, in the game font the content build makes; the ratio compares the
// times per frame of 40 rows.
#include "bench/PairedTiming.h"
#include "bench/screens/TextBenchScene.h"
#include "game/screens/fonts/TextDrawing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRows = 40;

std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < kRows; ++row) {
        std::string text;
        for (int32_t i = 0; i < 80; ++i)
            text += static_cast<char>(' ' + (row * 7 + i * 13) % 95);
        rows.push_back(text);
    }
    return rows;
}

void BM_PrintTextClippedAgainstPrintText(benchmark::State& state) {
    TextBenchScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no memory device");
        return;
    }
    GameFont& font = scene.font;
    TextStyle style;
    style.font = &font;
    const std::vector<std::string> rows = Rows();
    QV.device->BeginScene();
    TimeAgainstBaseline(
        state, "clipped", "whole",
        [&] {
            POINT at{};
            for (int32_t row = 0; row < kRows; ++row) {
                style.y = row * 8;
                PrintTextClipped(style, at, 0.5f, rows[static_cast<size_t>(row)], 100000);
            }
        },
        [&] {
            POINT at{};
            for (int32_t row = 0; row < kRows; ++row) {
                style.y = row * 8;
                PrintText(style, rows[static_cast<size_t>(row)], at, 0.5f, nullptr, nullptr, true);
            }
        });
    QV.device->EndScene();
}
BENCHMARK(BM_PrintTextClippedAgainstPrintText)->Unit(benchmark::kMillisecond);

} // namespace
